#include "music/sound_file.h"

#include "core/ascii_case.h"
#include "core/story_files.h"
#include "music/file_bytes.h"
#include "music/sampled_sound.h"
#include "music/sound_bytes_reading.h"
#include "music/sound_refusal.h"
#include "music/wav_layout.h"

#include <sndfile.h>
#include <span>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace pavo {

namespace {

namespace fs = std::filesystem;
using namespace sound_bytes;

// Closes the descriptor unless it was handed on.
class Descriptor {
public:
    explicit Descriptor(int fd)
        : fd_(fd)
    {
    }
    ~Descriptor()
    {
        if (fd_ >= 0)
            close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }
    int Release() { return std::exchange(fd_, -1); }

private:
    int fd_;
};

// How to make a file the player plays out of one it does not.
std::string Conversion(const fs::path& file)
{
    const std::string name = file.filename().string();
    fs::path ogg = file.filename();
    ogg.replace_extension(".ogg");
    return "convert it, e.g. ffmpeg -i \"" + name + "\" \"" + ogg.string()
        + "\" (or sox for WAV and FLAC), and name the new file in the cue";
}

// Kinds of file stories hold that no decoder the player trusts reads, by
// the name's extension.
std::string ForeignFormatOfName(const fs::path& file)
{
    const std::string extension = AsciiLowered(file.extension().string());
    if (extension == ".wma" || extension == ".asf")
        return "Windows Media Audio";
    if (extension == ".ra" || extension == ".rm" || extension == ".ram" || extension == ".rmvb")
        return "RealAudio";
    if (extension == ".m4a" || extension == ".aac" || extension == ".mp4")
        return "MPEG-4 audio (AAC)";
    for (const char* video : { ".avi", ".wmv", ".mpg", ".mpeg", ".mov", ".mkv", ".webm", ".flv" }) {
        if (extension == video)
            return "a video file (" + extension.substr(1) + ")";
    }
    return {};
}

// The same kinds by their first bytes, for a file named as a sound that
// holds one.
std::string ForeignFormatOfContent(const std::string& head)
{
    const Bytes bytes(reinterpret_cast<const std::uint8_t*>(head.data()), head.size());
    if (HasAt(bytes, 0, "\x30\x26\xB2\x75\x8E\x66\xCF\x11"))
        return "Windows Media Audio (ASF)";
    if (HasAt(bytes, 0, ".RMF") || HasAt(bytes, 0, ".ra\xFD"))
        return "RealAudio";
    if (HasAt(bytes, 4, "ftyp"))
        return "MPEG-4 audio or video";
    if (HasAt(bytes, 0, "RIFF") && HasAt(bytes, 8, "AVI "))
        return "a video file (AVI)";
    if (HasAt(bytes, 0, "\x1A\x45\xDF\xA3"))
        return "a video file (Matroska or WebM)";
    if (HasAt(bytes, 0, std::string_view("\x00\x00\x01\xBA", 4))
        || HasAt(bytes, 0, std::string_view("\x00\x00\x01\xB3", 4)))
        return "a video file (MPEG)";
    return {};
}

[[noreturn]] void RefuseForeign(const fs::path& file, const std::string& format)
{
    throw SoundContentError(
        format + " is not played: no decoder the player trusts reads it; " + Conversion(file));
}

// libsndfile's container for a sound named with `format`'s extension.
bool ContainerFits(SoundFormat format, int container, bool mpeg_in_wav)
{
    switch (format) {
    case SoundFormat::Wav:
        return mpeg_in_wav ? container == SF_FORMAT_MPEG
                           : container == SF_FORMAT_WAV || container == SF_FORMAT_WAVEX;
    case SoundFormat::Mp3:
        return container == SF_FORMAT_MPEG;
    case SoundFormat::Ogg:
        return container == SF_FORMAT_OGG;
    case SoundFormat::Flac:
        return container == SF_FORMAT_FLAC;
    case SoundFormat::Midi:
        break;
    }
    return false;
}

const char* FormatName(SoundFormat format)
{
    switch (format) {
    case SoundFormat::Wav:
        return "WAV";
    case SoundFormat::Mp3:
        return "MP3";
    case SoundFormat::Ogg:
        return "Ogg";
    case SoundFormat::Flac:
        return "FLAC";
    case SoundFormat::Midi:
        return "MIDI";
    }
    return "";
}

void OpenSampled(const fs::path& file, Descriptor& fd, std::uint64_t size, OpenedSound& opened)
{
    const std::string head = ReadAt(fd.get(), 0, 16);
    if (const std::string foreign = ForeignFormatOfContent(head); !foreign.empty())
        RefuseForeign(file, foreign);
    FileView view { {}, 0, size };
    std::optional<WavLayout> wav;
    if (opened.format == SoundFormat::Wav) {
        wav = ReadWavLayout(fd.get(), size);
        view = WavView(*wav);
    }
    std::unique_ptr<SampledSound> sound;
    try {
        sound = std::make_unique<SampledSound>(fd.Release(), std::move(view));
    } catch (const UnrecognisedSound&) {
        throw SoundContentError(std::string("the content is not ") + FormatName(opened.format));
    } catch (const SoundContentError& error) {
        if (wav && !HoldsMpeg(*wav)) {
            const std::string codec = WavCodecName(wav->tag);
            char tag[8];
            std::snprintf(tag, sizeof tag, "0x%04X", wav->tag);
            if (!codec.empty())
                RefuseForeign(file, "WAV of format " + std::string(tag) + " (" + codec + ")");
            throw SoundContentError("WAV of format " + std::string(tag) + ": " + error.what());
        }
        throw SoundContentError(std::string("the decoder refuses it: ") + error.what());
    }
    if (!ContainerFits(opened.format, sound->Container(), wav && HoldsMpeg(*wav)))
        throw SoundContentError(std::string("the content is not ") + FormatName(opened.format));
    const int channels = sound->Channels();
    const int rate = sound->Rate();
    if (channels < 1 || channels > kMaxChannels)
        throw SoundContentError("the sound has " + std::to_string(channels) + " channels; 1 to "
            + std::to_string(kMaxChannels) + " can be played");
    if (rate < kMinSampleRate || rate > kMaxSampleRate)
        throw SoundContentError("the sound's sample rate is " + std::to_string(rate) + " Hz; "
            + std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate) + " Hz can be played");
    // The first frame must decode now, so that a file that gives no sound is
    // refused at its cue, never while it plays.
    float frame[kMaxChannels];
    if (sound->Read(frame, 1) == 0) {
        if (const std::string why = sound->Error(); !why.empty())
            throw SoundContentError("the decoder finds no sound in it: " + why);
        opened.silence = "the file holds no samples";
    } else if (!sound->Rewind()) {
        throw SoundContentError("the decoder cannot go back to the start of the sound");
    }
    opened.samples = std::move(sound);
}

void OpenMidi(Descriptor& fd, std::uint64_t size, OpenedSound& opened)
{
    if (size > kMaxMidiFileBytes)
        throw SoundContentError(
            "MIDI file is larger than " + std::to_string(kMaxMidiFileBytes / 1024 / 1024) + " MB");
    const std::string bytes = ReadAt(fd.get(), 0, static_cast<std::size_t>(size));
    opened.midi = CheckMidiSong({ bytes.begin(), bytes.end() });
    if (opened.midi.length_ms == 0)
        opened.silence = "the song ends where it starts";
    else if (!opened.midi.has_notes)
        opened.silence = "the song plays no note";
}

} // namespace

std::optional<SoundFormat> SoundFormatOfName(const fs::path& file)
{
    const std::string extension = AsciiLowered(file.extension().string());
    if (extension == ".wav")
        return SoundFormat::Wav;
    if (extension == ".mid" || extension == ".midi" || extension == ".rmi")
        return SoundFormat::Midi;
    if (extension == ".mp3")
        return SoundFormat::Mp3;
    if (extension == ".ogg")
        return SoundFormat::Ogg;
    if (extension == ".flac")
        return SoundFormat::Flac;
    return std::nullopt;
}

OpenedSound OpenSound(const fs::path& file)
{
    const std::optional<SoundFormat> format = SoundFormatOfName(file);
    if (!format) {
        const std::string foreign = ForeignFormatOfName(file);
        throw SoundRefused(file,
            { SoundRefusal::Kind::Unsupported,
                foreign.empty() ? "the file name's extension is none of .wav .mid .midi .rmi .mp3 .ogg .flac"
                                : foreign + " is not played: no decoder the player trusts reads it; "
                        + Conversion(file) });
    }
    std::string why;
    Descriptor fd(OpenRegularFile(file, why));
    if (fd.get() < 0) {
        if (why == "is missing")
            throw SoundRefused(file, { SoundRefusal::Kind::Missing, "the file is missing" });
        if (why == "is a folder" || why == "is not a regular file")
            throw SoundRefused(file, { SoundRefusal::Kind::NotAFile, "the name is not a file" });
        throw SoundRefused(file, { SoundRefusal::Kind::Unreadable, "the file " + why });
    }
    struct stat status { };
    if (fstat(fd.get(), &status) != 0)
        throw SoundRefused(file, { SoundRefusal::Kind::Unreadable, "the file cannot be read" });
    const auto size = static_cast<std::uint64_t>(status.st_size);
    OpenedSound opened;
    opened.format = *format;
    try {
        if (size == 0)
            throw SoundContentError("the file is empty");
        if (*format == SoundFormat::Midi)
            OpenMidi(fd, size, opened);
        else
            OpenSampled(file, fd, size, opened);
    } catch (const SoundContentError& error) {
        throw SoundRefused(file, { SoundRefusal::Kind::Content, error.what() });
    }
    return opened;
}

} // namespace pavo
