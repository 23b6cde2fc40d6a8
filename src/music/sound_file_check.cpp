#include "music/sound_file_check.h"

#include "core/ascii_case.h"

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
                throw SoundContentError("MIDI file has fewer tracks than its header says");
            for (std::size_t i = 0; i < 4; ++i) {
                if (smf_[pos + i] >= 0x80)
                    throw SoundContentError("MIDI chunk name is not ASCII");
            }
            const std::size_t length = BigEndian32(smf_, pos + 4);
            const std::size_t body = pos + 8;
            if (length > smf_.size() - body)
                throw SoundContentError("MIDI chunk runs past the end of the file");
            if (HasAt(smf_, pos, "MTrk")) {
                pos = ReadTrack(body, length);
                ++found;
            } else {
                pos = body + length;
            }
        }
        // A song that ends at tick 0 has length 0: the device keeps it silent.
        if (end_tick_ == 0)
            return 0;
        const std::int32_t length_ms = TicksToMs();
        CheckEventDensity(length_ms);
        return length_ms;
    }

private:
    void ReadHeader()
    {
        if (!HasAt(smf_, 0, "MThd") || smf_.size() < 14)
            throw SoundContentError("MIDI file does not begin with a whole MThd header");
        if (BigEndian32(smf_, 4) != 6)
            throw SoundContentError(
                "MIDI header length is " + std::to_string(BigEndian32(smf_, 4)) + ", not 6");
        if (BigEndian16(smf_, 8) > 2)
            throw SoundContentError(
                "MIDI format " + std::to_string(BigEndian16(smf_, 8)) + " is none of 0, 1, 2");
        track_count_ = BigEndian16(smf_, 10);
        if (track_count_ == 0)
            throw SoundContentError("MIDI header says 0 tracks");
        // The synthesizer takes the count's low byte as a signed char.
        if (track_count_ > 127)
            throw SoundContentError(
                "MIDI header says " + std::to_string(track_count_) + " tracks, more than 127");
        division_ = BigEndian16(smf_, 12);
        if (division_ & 0x8000)
            throw SoundContentError("MIDI file counts time in SMPTE frames, which cannot be played");
        if (division_ == 0)
            throw SoundContentError("MIDI header says 0 ticks per quarter note");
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
                    throw SoundContentError("MIDI event has no status byte");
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
            if (sent && !end_of_track)
                event_ticks_.push_back(tick);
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
                throw SoundContentError("MIDI meta event has " + std::to_string(size) + " data bytes, not "
                    + std::to_string(wanted));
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
            throw SoundContentError("MIDI file has a system event that cannot be played");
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
        throw SoundContentError("MIDI variable-length number is longer than 4 bytes");
    }

    int Next()
    {
        if (pos_ >= smf_.size())
            throw SoundContentError("MIDI event is cut off by the end of the file");
        return smf_[pos_++];
    }

    void Skip(std::size_t size)
    {
        if (size > smf_.size() - pos_)
            throw SoundContentError("MIDI event is cut off by the end of the file");
        pos_ += size;
    }

    // Microseconds from the start of the song to `tick`; ticks must be asked
    // for in rising order. Tempo changes of every track apply to the whole song.
    class Clock {
    public:
        Clock(const std::vector<TempoChange>& tempos, std::uint32_t division)
            : tempos_(tempos)
            , division_(division)
        {
        }

        double MicrosecondsAt(std::uint64_t tick)
        {
            while (next_ < tempos_.size() && tempos_[next_].tick < tick) {
                Advance(tempos_[next_].tick);
                if (tempos_[next_].microseconds_per_quarter > 0) // the synthesizer ignores a tempo of 0
                    tempo_ = tempos_[next_].microseconds_per_quarter;
                ++next_;
            }
            Advance(tick);
            return microseconds_;
        }

    private:
        void Advance(std::uint64_t tick)
        {
            microseconds_ += static_cast<double>(tick - at_) * tempo_ / division_;
            at_ = tick;
        }

        const std::vector<TempoChange>& tempos_;
        std::uint32_t division_;
        std::size_t next_ = 0;
        std::uint64_t at_ = 0;
        std::uint32_t tempo_ = 500'000; // 120 beats a minute until the song says otherwise
        double microseconds_ = 0;
    };

    std::int32_t TicksToMs()
    {
        std::stable_sort(tempos_.begin(), tempos_.end(),
            [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
        const double ms = std::ceil(Clock(tempos_, division_).MicrosecondsAt(end_tick_) / 1000);
        return static_cast<std::int32_t>(
            std::clamp(ms, 1.0, double { std::numeric_limits<std::int32_t>::max() }));
    }

    // The synthesizer must render the song in real time, repeated without end
    // (see kMaxMidiEventsPerWindow).
    void CheckEventDensity(std::int32_t length_ms)
    {
        if (event_ticks_.empty())
            return;
        if (length_ms < kMinMidiSongMs)
            throw SoundContentError("MIDI song is too short (" + std::to_string(length_ms) + " ms, less than "
                + std::to_string(kMinMidiSongMs) + " ms)");
        std::sort(event_ticks_.begin(), event_ticks_.end());
        Clock clock(tempos_, division_);
        std::uint64_t window = 0;
        std::size_t in_window = 0;
        for (const std::uint64_t tick : event_ticks_) {
            const auto at = static_cast<std::uint64_t>(clock.MicrosecondsAt(tick) / 1000 / kMidiWindowMs);
            if (at != window) {
                window = at;
                in_window = 0;
            }
            if (++in_window > kMaxMidiEventsPerWindow)
                throw SoundContentError("MIDI events are too dense to be played in real time (more than "
                    + std::to_string(kMaxMidiEventsPerWindow) + " in " + std::to_string(kMidiWindowMs)
                    + " ms)");
        }
    }

    Bytes smf_;
    std::size_t pos_ = 0;
    std::uint32_t track_count_ = 0;
    std::uint32_t division_ = 0;
    int running_status_ = 0; // carried over from track to track, as the synthesizer does
    std::uint64_t end_tick_ = 0;
    std::vector<TempoChange> tempos_;
    std::vector<std::uint64_t> event_ticks_; // of the events the synthesizer plays, End of Track aside
};

// A RIFF MIDI file ("RMID") carries standard MIDI data in its "data" chunk.
SoundContent UnwrapRmid(Bytes bytes)
{
    if (!HasAt(bytes, 8, "RMID"))
        throw SoundContentError("RIFF file is not RMID (MIDI)");
    std::size_t pos = 12;
    while (bytes.size() - pos >= 8) {
        const std::size_t length = LittleEndian32(bytes, pos + 4);
        const std::size_t body = pos + 8;
        if (length > bytes.size() - body)
            break;
        if (HasAt(bytes, pos, "data"))
            return { body, length, {}, {} };
        pos = body + length + (length & 1); // chunks are padded to even sizes
        if (pos > bytes.size())
            break;
    }
    throw SoundContentError("RMID file has no MIDI data chunk");
}

SoundContent CheckMidi(SoundBytes& file)
{
    if (file.Size() > kMaxMidiFileBytes)
        throw SoundContentError(
            "MIDI file is larger than " + std::to_string(kMaxMidiFileBytes / 1024 / 1024) + " MB");
    std::vector<std::uint8_t> whole = file.Read(0, static_cast<std::size_t>(file.Size()));
    const Bytes bytes(whole);
    SoundContent content { 0, bytes.size(), {}, {} };
    if (HasAt(bytes, 0, "RIFF"))
        content = UnwrapRmid(bytes);
    content.length_ms = MidiReader(bytes.subspan(content.offset, content.size)).LengthMs();
    if (content.offset == 0 && content.size == whole.size())
        content.midi = std::move(whole);
    else
        content.midi.assign(whole.begin() + static_cast<std::ptrdiff_t>(content.offset),
            whole.begin() + static_cast<std::ptrdiff_t>(content.offset + content.size));
    return content;
}

void Expect(bool matches, const char* what)
{
    if (!matches)
        throw SoundContentError(std::string("the content is not ") + what);
}

// `header` names where the numbers come from ("WAV fmt chunk").
void CheckChannelsAndRate(const char* header, std::uint32_t channels, std::uint32_t rate)
{
    if (channels == 0 || channels > kMaxChannels)
        throw SoundContentError(std::string(header) + " says " + std::to_string(channels) + " channels; 1 to "
            + std::to_string(kMaxChannels) + " can be played");
    if (rate < kMinSampleRate || rate > kMaxSampleRate)
        throw SoundContentError(std::string(header) + " says a sample rate of " + std::to_string(rate)
            + " Hz; " + std::to_string(kMinSampleRate) + " to " + std::to_string(kMaxSampleRate)
            + " Hz can be played");
}

std::uint32_t LittleEndian16(Bytes bytes, std::size_t at)
{
    return std::uint32_t { bytes[at] } | std::uint32_t { bytes[at + 1] } << 8;
}

// The mixer's WAV decoder reads these sample formats (format tag, bits).
// 64-bit floats are left out: its converter for them reads past its buffer.
void CheckWavFormat(Bytes fmt)
{
    std::uint32_t tag = LittleEndian16(fmt, 0);
    if (tag == 0xFFFE) { // WAVE_FORMAT_EXTENSIBLE: the sub-format's tag counts
        if (fmt.size() < 40)
            throw SoundContentError("WAV extensible fmt chunk is shorter than 40 bytes");
        tag = LittleEndian16(fmt, 24);
    }
    const std::uint32_t bits = LittleEndian16(fmt, 14);
    const bool playable = (tag == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32))
        || (tag == 3 && bits == 32) || ((tag == 6 || tag == 7) && bits == 8);
    if (!playable)
        throw SoundContentError("WAV sample format " + std::to_string(tag) + " of " + std::to_string(bits)
            + " bits cannot be played");
    // The decoder keeps the channel count in a byte and divides by it.
    CheckChannelsAndRate("WAV fmt chunk", LittleEndian16(fmt, 2), LittleEndian32(fmt, 4));
}

// The decoder reads "INFO" fields wherever their names appear in the chunk,
// trusts their lengths and copies them as C strings.
void CheckWavList(Bytes list)
{
    if (list.size() < 4)
        throw SoundContentError("WAV LIST chunk is shorter than 4 bytes");
    if (!HasAt(list, 0, "INFO"))
        return;
    for (std::size_t i = 4; i + 4 < list.size();) {
        if (!HasAt(list, i, "INAM") && !HasAt(list, i, "IART") && !HasAt(list, i, "IALB")
            && !HasAt(list, i, "BCPR")) {
            ++i;
            continue;
        }
        if (list.size() - i < 9 || list.back() != 0)
            throw SoundContentError(
                "WAV LIST chunk has an INFO field but is cut short or does not end in a 0 byte");
        const std::size_t length = LittleEndian32(list, i + 4);
        if (length > list.size()) {
            i += 4; // the decoder skips the name only
            continue;
        }
        if (length > list.size() - i - 8)
            throw SoundContentError("WAV LIST chunk has an INFO field longer than the rest of the chunk");
        i += 8 + length;
    }
}

// The decoder reads the loop count and every loop the count names.
void CheckWavSampler(Bytes smpl)
{
    if (smpl.size() < 36 || (smpl.size() - 36) / 24 < LittleEndian32(smpl, 28))
        throw SoundContentError("WAV smpl chunk is shorter than its loops need");
}

// Walks the chunks the way the mixer's WAV decoder does: chunks follow each
// other without padding, and one of length 0 (or the end of the file) ends
// the walk. A sound whose data chunk is empty has length 0.
SoundContent CheckWav(SoundBytes& file)
{
    const std::uint64_t size = file.Size();
    const std::vector<std::uint8_t> head = file.Read(0, 12);
    Expect(HasAt(head, 0, "RIFF") && HasAt(head, 8, "WAVE"), "WAV");
    bool has_format = false;
    std::optional<std::uint64_t> data_size;
    for (std::uint64_t pos = 12; size - pos >= 8;) {
        const std::vector<std::uint8_t> header = file.Read(pos, 8);
        const std::uint32_t length = LittleEndian32(header, 4);
        const std::uint64_t body = pos + 8;
        const std::uint64_t in_file = std::min<std::uint64_t>(length, size - body);
        const auto whole_body = [&](const char* name) {
            if (length > kMaxWavMetadataChunkBytes)
                throw SoundContentError(std::string("WAV ") + name + " chunk is larger than "
                    + std::to_string(kMaxWavMetadataChunkBytes) + " bytes");
            if (in_file < length)
                throw SoundContentError(std::string("WAV ") + name + " chunk runs past the end of the file");
            return file.Read(body, length);
        };
        if (HasAt(header, 0, "data")) {
            data_size = in_file;
            if (length == 0)
                break;
        } else if (length == 0) {
            break;
        } else if (HasAt(header, 0, "fmt ")) {
            if (length < 16)
                throw SoundContentError(
                    "WAV fmt chunk is " + std::to_string(length) + " bytes, shorter than 16");
            if (in_file < std::min<std::uint64_t>(length, 40))
                throw SoundContentError("WAV fmt chunk is cut off by the end of the file");
            CheckWavFormat(file.Read(body, length >= 40 ? 40 : 16));
            has_format = true;
        } else if (HasAt(header, 0, "LIST")) {
            CheckWavList(whole_body("LIST"));
        } else if (HasAt(header, 0, "smpl")) {
            CheckWavSampler(whole_body("smpl"));
        } else if (HasAt(header, 0, "id3 ")) {
            whole_body("id3");
        }
        if (length >= size - body)
            break;
        pos = body + length;
    }
    if (!has_format)
        throw SoundContentError("WAV file has no fmt chunk");
    if (!data_size)
        throw SoundContentError("WAV file has no data chunk");
    return { 0, static_cast<std::size_t>(size),
        *data_size == 0 ? std::optional<std::int32_t>(0) : std::nullopt, {} };
}

// The size of the ID3v2 tag at the start of `bytes` (header and footer
// included), or nothing when there is none.
std::optional<std::uint64_t> Id3TagSize(Bytes bytes)
{
    if (bytes.size() < 10 || !HasAt(bytes, 0, "ID3"))
        return std::nullopt;
    std::uint64_t size = 0;
    for (std::size_t i = 6; i < 10; ++i) {
        if (bytes[i] & 0x80)
            throw SoundContentError("MP3 ID3 tag size has a byte with its top bit set");
        size = size << 7 | bytes[i];
    }
    const bool footer = (bytes[5] & 0x10) != 0;
    return 10 + size + (footer ? 10 : 0);
}

// The MP3 decoder skips ID3 tags and looks for frames after them. A file of
// tags alone (an ID3v1 tag may close it) holds a sound of length 0.
SoundContent CheckMp3(SoundBytes& file)
{
    const std::uint64_t size = file.Size();
    const std::vector<std::uint8_t> head = file.Read(0, 10);
    Expect(HasAt(head, 0, "ID3") || IsMpegFrameHeader(head), "MP3");
    std::uint64_t pos = 0;
    while (pos < size) {
        const std::optional<std::uint64_t> tag = Id3TagSize(file.Read(pos, 10));
        if (!tag)
            break;
        if (*tag > size - pos)
            throw SoundContentError("MP3 ID3 tag runs past the end of the file");
        pos += *tag;
    }
    // Some writers pad the tag with zeros it does not count.
    for (bool zeros = pos > 0; zeros && pos < size;) {
        const std::vector<std::uint8_t> piece = file.Read(pos, 64 * 1024);
        const auto nonzero = std::find_if(piece.begin(), piece.end(), [](std::uint8_t b) { return b != 0; });
        zeros = nonzero == piece.end() && !piece.empty();
        pos += static_cast<std::uint64_t>(nonzero - piece.begin());
    }
    const std::uint64_t rest = size - pos;
    if (rest == 0 || (rest == 128 && HasAt(file.Read(pos, 3), 0, "TAG")))
        return { 0, static_cast<std::size_t>(size), 0, {} };
    if (!IsMpegFrameHeader(file.Read(pos, 4)))
        throw SoundContentError("MP3 file has no MPEG audio frame after its tags");
    return { 0, static_cast<std::size_t>(size), {}, {} };
}

// The first Ogg page must begin a Vorbis stream: its identification header
// gives the channels and sample rate the decoder divides by.
SoundContent CheckOgg(SoundBytes& file)
{
    const std::vector<std::uint8_t> page = file.Read(0, 27 + 255 + 30);
    const Bytes bytes(page);
    Expect(HasAt(bytes, 0, "OggS"), "Ogg");
    if (bytes.size() < 27 || bytes[4] != 0 || bytes.size() < 27u + bytes[26])
        throw SoundContentError("Ogg first page header is broken");
    const std::size_t packet = 27u + bytes[26];
    if (!HasAt(bytes, packet, "\x01vorbis") || bytes.size() - packet < 30)
        throw SoundContentError("Ogg stream is not Vorbis");
    const Bytes header = bytes.subspan(packet, 30);
    if (LittleEndian32(header, 7) != 0)
        throw SoundContentError("Vorbis version is not 0");
    CheckChannelsAndRate("Vorbis header", header[11], LittleEndian32(header, 12));
    const int small_block = header[28] & 0x0F;
    const int large_block = header[28] >> 4;
    if (small_block < 6 || large_block > 13 || small_block > large_block || (header[29] & 1) == 0)
        throw SoundContentError("Vorbis header has broken block sizes or framing bit");
    return { 0, static_cast<std::size_t>(file.Size()), {}, {} };
}

// FLAC begins with its STREAMINFO block: block sizes, sample rate, channels.
SoundContent CheckFlac(SoundBytes& file)
{
    const std::vector<std::uint8_t> head = file.Read(0, 8 + 34);
    const Bytes bytes(head);
    Expect(HasAt(bytes, 0, "fLaC"), "FLAC");
    if (bytes.size() < 42 || (bytes[4] & 0x7F) != 0 || (BigEndian32(bytes, 4) & 0xFFFFFF) != 34)
        throw SoundContentError("FLAC file does not begin with a STREAMINFO block");
    const Bytes info = bytes.subspan(8);
    const std::uint32_t min_block = BigEndian16(info, 0);
    const std::uint32_t max_block = BigEndian16(info, 2);
    if (min_block < 16 || max_block < min_block)
        throw SoundContentError("FLAC STREAMINFO says blocks of " + std::to_string(min_block) + " to "
            + std::to_string(max_block)
            + " samples; the smallest must be at least 16 and no larger than the largest");
    const std::uint32_t rate = BigEndian32(info, 10) >> 12;
    const std::uint32_t channels = ((info[12] >> 1) & 7) + 1;
    CheckChannelsAndRate("FLAC STREAMINFO", channels, rate);
    return { 0, static_cast<std::size_t>(file.Size()), {}, {} };
}

} // namespace

std::vector<std::uint8_t> SoundBytesInMemory::Read(std::uint64_t offset, std::size_t count)
{
    if (offset >= bytes_.size())
        return {};
    const std::size_t from = static_cast<std::size_t>(offset);
    const std::size_t to = from + std::min(count, bytes_.size() - from);
    return { bytes_.begin() + static_cast<std::ptrdiff_t>(from),
        bytes_.begin() + static_cast<std::ptrdiff_t>(to) };
}

std::optional<SoundFormat> SoundFormatOfName(const std::filesystem::path& file)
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

SoundContent CheckSoundContent(SoundFormat format, SoundBytes& file)
{
    if (file.Size() == 0)
        throw SoundContentError("the file is empty");
    switch (format) {
    case SoundFormat::Wav:
        return CheckWav(file);
    case SoundFormat::Midi:
        return CheckMidi(file);
    case SoundFormat::Mp3:
        return CheckMp3(file);
    case SoundFormat::Ogg:
        return CheckOgg(file);
    case SoundFormat::Flac:
        return CheckFlac(file);
    }
    throw SoundContentError("the file is of a kind that cannot be played");
}

SoundContent CheckSoundContent(SoundFormat format, std::span<const std::uint8_t> bytes)
{
    SoundBytesInMemory file(bytes);
    return CheckSoundContent(format, file);
}

} // namespace pavo
