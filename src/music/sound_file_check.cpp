#include "music/sound_file_check.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace pavo {

namespace {

using Bytes = std::span<const std::uint8_t>;

bool HasAt(Bytes bytes, std::size_t at, std::string_view magic)
{
    if (at > bytes.size() || bytes.size() - at < magic.size())
        return false;
    return std::equal(magic.begin(), magic.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
        [](char m, std::uint8_t b) { return static_cast<std::uint8_t>(m) == b; });
}

std::uint32_t BigEndian32(Bytes bytes, std::size_t at)
{
    return std::uint32_t { bytes[at] } << 24 | std::uint32_t { bytes[at + 1] } << 16
        | std::uint32_t { bytes[at + 2] } << 8 | std::uint32_t { bytes[at + 3] };
}

std::uint32_t BigEndian16(Bytes bytes, std::size_t at)
{
    return std::uint32_t { bytes[at] } << 8 | std::uint32_t { bytes[at + 1] };
}

std::uint32_t LittleEndian32(Bytes bytes, std::size_t at)
{
    return std::uint32_t { bytes[at] } | std::uint32_t { bytes[at + 1] } << 8
        | std::uint32_t { bytes[at + 2] } << 16 | std::uint32_t { bytes[at + 3] } << 24;
}

// An MPEG audio frame header: sync bits, no reserved version, layer,
// bitrate or sample rate.
bool IsMpegFrameHeader(Bytes bytes)
{
    if (bytes.size() < 4 || bytes[0] != 0xFF || (bytes[1] & 0xE0) != 0xE0)
        return false;
    const int version = (bytes[1] >> 3) & 3;
    const int layer = (bytes[1] >> 1) & 3;
    const int bitrate = bytes[2] >> 4;
    const int sample_rate = (bytes[2] >> 2) & 3;
    return version != 1 && layer != 0 && bitrate != 15 && sample_rate != 3;
}

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microseconds_per_quarter;
};

// Reads standard MIDI data the way the synthesizer (FluidSynth) will, so that
// everything it would refuse while playing is refused here, before playing.
class MidiReader {
public:
    explicit MidiReader(Bytes smf)
        : smf_(smf)
    {
    }

    std::int32_t LengthMs()
    {
        ReadHeader();
        std::size_t pos = 14;
        for (std::uint32_t found = 0; found < track_count_;) {
            if (smf_.size() - pos < 8)
                throw SoundContentError("MIDI のトラックがヘッダーの数より少なくなっています");
            for (std::size_t i = 0; i < 4; ++i) {
                if (smf_[pos + i] >= 0x80)
                    throw SoundContentError("MIDI のチャンク名が壊れています");
            }
            const std::size_t length = BigEndian32(smf_, pos + 4);
            const std::size_t body = pos + 8;
            if (length > smf_.size() - body)
                throw SoundContentError("MIDI のチャンクがファイルの終わりを越えています");
            if (HasAt(smf_, pos, "MTrk")) {
                pos = ReadTrack(body, length);
                ++found;
            } else {
                pos = body + length;
            }
        }
        // A song that ends at tick 0 has length 0: the device keeps it silent.
        return end_tick_ == 0 ? 0 : TicksToMs();
    }

private:
    void ReadHeader()
    {
        if (!HasAt(smf_, 0, "MThd") || smf_.size() < 14)
            throw SoundContentError("MIDI ヘッダーがありません");
        if (BigEndian32(smf_, 4) != 6)
            throw SoundContentError("MIDI ヘッダーの長さが正しくありません");
        if (BigEndian16(smf_, 8) > 2)
            throw SoundContentError("MIDI の形式が 0, 1, 2 のどれでもありません");
        track_count_ = BigEndian16(smf_, 10);
        if (track_count_ == 0)
            throw SoundContentError("MIDI にトラックがありません");
        // The synthesizer takes the count's low byte as a signed char.
        if (track_count_ > 127)
            throw SoundContentError("MIDI のトラックが多すぎます");
        division_ = BigEndian16(smf_, 12);
        if (division_ & 0x8000)
            throw SoundContentError("SMPTE 時間の MIDI は再生できません");
        if (division_ == 0)
            throw SoundContentError("MIDI の分解能が 0 です");
    }

    // Returns where the next chunk starts. Like the synthesizer, events are
    // read until End of Track or the chunk's length, and an event may not
    // run past the end of the file.
    std::size_t ReadTrack(std::size_t body, std::size_t length)
    {
        pos_ = body;
        std::uint64_t tick = 0;
        std::uint64_t last_event_tick = 0;
        bool end_of_track = false;
        while (!end_of_track && pos_ - body < length) {
            tick += ReadVariableLength();
            int status = Next();
            if ((status & 0x80) == 0) {
                if ((running_status_ & 0x80) == 0)
                    throw SoundContentError("MIDI のステータスバイトがありません");
                --pos_; // the data byte belongs to the running status' event
                status = running_status_;
            }
            running_status_ = status;
            bool sent = true; // whether the synthesizer keeps this event as a timed one
            if (status == 0xF0) {
                const std::size_t size = ReadVariableLength();
                Skip(size);
                sent = size > 0;
            } else if (status == 0xFF) {
                sent = ReadMeta(tick, end_of_track);
            } else {
                ReadChannelMessage(status);
            }
            if (sent)
                last_event_tick = tick;
        }
        end_tick_ = std::max(end_tick_, last_event_tick);
        return std::max(pos_, body + length);
    }

    bool ReadMeta(std::uint64_t tick, bool& end_of_track)
    {
        const int type = Next();
        const std::size_t size = ReadVariableLength();
        const std::size_t data = pos_;
        Skip(size);
        const auto expect_size = [size](std::size_t wanted) {
            if (size != wanted)
                throw SoundContentError("MIDI のメタイベントの長さが正しくありません");
        };
        switch (type) {
        case 0x2F:
            expect_size(0);
            end_of_track = true;
            return true;
        case 0x51:
            expect_size(3);
            tempos_.push_back({ tick, std::uint32_t { smf_[data] } << 16 | BigEndian16(smf_, data + 1) });
            return true;
        case 0x54:
            expect_size(5);
            return false;
        case 0x58:
            expect_size(4);
            return false;
        case 0x59:
            expect_size(2);
            return false;
        case 0x01: // text and lyrics are passed on as events
        case 0x05:
            return true;
        default:
            return false;
        }
    }

    void ReadChannelMessage(int status)
    {
        Next();
        switch (status & 0xF0) {
        case 0x80:
        case 0x90:
        case 0xA0:
        case 0xB0:
        case 0xE0:
            Next();
            break;
        case 0xC0:
        case 0xD0:
            break;
        default: // F1-FE except FF, including the F7 sysex escape
            throw SoundContentError("MIDI に再生できないイベントがあります");
        }
    }

    std::size_t ReadVariableLength()
    {
        std::size_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int byte = Next();
            value = (value << 7) | static_cast<std::size_t>(byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        throw SoundContentError("MIDI の可変長数値が 4 バイトを越えています");
    }

    int Next()
    {
        if (pos_ >= smf_.size())
            throw SoundContentError("MIDI のイベントがファイルの終わりで切れています");
        return smf_[pos_++];
    }

    void Skip(std::size_t size)
    {
        if (size > smf_.size() - pos_)
            throw SoundContentError("MIDI のイベントがファイルの終わりで切れています");
        pos_ += size;
    }

    std::int32_t TicksToMs()
    {
        // Tempo changes of every track apply to the whole song.
        std::stable_sort(tempos_.begin(), tempos_.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        double microseconds = 0;
        std::uint64_t at = 0;
        std::uint32_t tempo = 500'000; // 120 beats a minute until the song says otherwise
        for (const TempoChange& change : tempos_) {
            if (change.tick >= end_tick_)
                break;
            microseconds += static_cast<double>(change.tick - at) * tempo / division_;
            at = change.tick;
            if (change.microseconds_per_quarter > 0) // the synthesizer ignores a tempo of 0
                tempo = change.microseconds_per_quarter;
        }
        microseconds += static_cast<double>(end_tick_ - at) * tempo / division_;
        const double ms = std::ceil(microseconds / 1000);
        return static_cast<std::int32_t>(
            std::clamp(ms, 1.0, double { std::numeric_limits<std::int32_t>::max() }));
    }

    Bytes smf_;
    std::size_t pos_ = 0;
    std::uint32_t track_count_ = 0;
    std::uint32_t division_ = 0;
    int running_status_ = 0; // carried over from track to track, as the synthesizer does
    std::uint64_t end_tick_ = 0;
    std::vector<TempoChange> tempos_;
};

// A RIFF MIDI file ("RMID") carries standard MIDI data in its "data" chunk.
SoundContent UnwrapRmid(Bytes bytes)
{
    if (!HasAt(bytes, 8, "RMID"))
        throw SoundContentError("RIFF ファイルが MIDI ではありません");
    std::size_t pos = 12;
    while (bytes.size() - pos >= 8) {
        const std::size_t length = LittleEndian32(bytes, pos + 4);
        const std::size_t body = pos + 8;
        if (length > bytes.size() - body)
            break;
        if (HasAt(bytes, pos, "data"))
            return { body, length, {} };
        pos = body + length + (length & 1); // chunks are padded to even sizes
        if (pos > bytes.size())
            break;
    }
    throw SoundContentError("RMID ファイルに MIDI データがありません");
}

SoundContent CheckMidi(Bytes bytes)
{
    SoundContent content { 0, bytes.size(), {} };
    if (HasAt(bytes, 0, "RIFF"))
        content = UnwrapRmid(bytes);
    content.length_ms = MidiReader(bytes.subspan(content.offset, content.size)).LengthMs();
    return content;
}

// A WAV file whose data chunk is empty holds a sound of length 0.
std::optional<std::int32_t> WavLengthIfEmpty(Bytes bytes)
{
    for (std::size_t pos = 12; pos + 8 <= bytes.size();) {
        const std::uint32_t size = LittleEndian32(bytes, pos + 4);
        if (HasAt(bytes, pos, "data"))
            return size == 0 ? std::optional<std::int32_t>(0) : std::nullopt;
        pos += 8 + static_cast<std::size_t>(size) + (size & 1);
    }
    return std::nullopt;
}

void Expect(bool matches, const char* what)
{
    if (!matches)
        throw SoundContentError(std::string("中身が ") + what + " ではありません");
}

} // namespace

std::optional<SoundFormat> SoundFormatOfName(const std::filesystem::path& file)
{
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
        [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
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

SoundContent CheckSoundContent(SoundFormat format, std::span<const std::uint8_t> bytes)
{
    if (bytes.empty())
        throw SoundContentError("ファイルが空です");
    switch (format) {
    case SoundFormat::Wav:
        Expect(HasAt(bytes, 0, "RIFF") && HasAt(bytes, 8, "WAVE"), "WAV");
        return { 0, bytes.size(), WavLengthIfEmpty(bytes) };
    case SoundFormat::Midi:
        return CheckMidi(bytes);
    case SoundFormat::Mp3:
        Expect(HasAt(bytes, 0, "ID3") || IsMpegFrameHeader(bytes), "MP3");
        break;
    case SoundFormat::Ogg:
        Expect(HasAt(bytes, 0, "OggS"), "Ogg");
        break;
    case SoundFormat::Flac:
        Expect(HasAt(bytes, 0, "fLaC"), "FLAC");
        break;
    }
    return { 0, bytes.size(), {} };
}

} // namespace pavo
