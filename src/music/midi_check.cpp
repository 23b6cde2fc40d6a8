#include "music/sound_bytes_reading.h"
#include "music/sound_format_checks.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

struct TempoChange {
    std::uint64_t tick;
    std::uint32_t microseconds_per_quarter;
};

std::uint64_t TickOf(std::uint64_t tick)
{
    return tick;
}

std::uint64_t TickOf(const TempoChange& change)
{
    return change.tick;
}

// Values kept track by track, each track's in rising tick order (a track's
// times only grow); `ends` holds where each track's run ends. Calls `visit`
// with every value in rising tick order over the whole song, equal ticks in
// track order: a merge of the runs, linear in the values for the few tracks
// a file may have (at most 127), where a sort of them all was not.
template <typename Value, typename Visit>
void VisitInTickOrder(const std::vector<Value>& values, const std::vector<std::size_t>& ends, Visit visit)
{
    struct Cursor {
        std::size_t at;
        std::size_t end;
    };
    std::vector<Cursor> cursors;
    std::size_t begin = 0;
    for (const std::size_t end : ends) {
        if (begin < end)
            cursors.push_back({ begin, end });
        begin = end;
    }
    // A heap of the tracks by their next value; the earlier track first on a tie.
    const auto later = [&values](const Cursor& a, const Cursor& b) {
        const std::uint64_t ta = TickOf(values[a.at]);
        const std::uint64_t tb = TickOf(values[b.at]);
        return ta != tb ? ta > tb : a.end > b.end;
    };
    std::make_heap(cursors.begin(), cursors.end(), later);
    while (!cursors.empty()) {
        std::pop_heap(cursors.begin(), cursors.end(), later);
        Cursor& next = cursors.back();
        visit(values[next.at]);
        if (++next.at == next.end)
            cursors.pop_back();
        else
            std::push_heap(cursors.begin(), cursors.end(), later);
    }
}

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
        event_track_ends_.push_back(event_ticks_.size());
        tempo_track_ends_.push_back(tempos_.size());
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
        std::vector<TempoChange> song_tempos;
        song_tempos.reserve(tempos_.size());
        VisitInTickOrder(
            tempos_, tempo_track_ends_, [&song_tempos](const TempoChange& t) { song_tempos.push_back(t); });
        tempos_ = std::move(song_tempos);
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
        Clock clock(tempos_, division_);
        std::uint64_t window = 0;
        std::size_t in_window = 0;
        VisitInTickOrder(event_ticks_, event_track_ends_, [&](std::uint64_t tick) {
            const auto at = static_cast<std::uint64_t>(clock.MicrosecondsAt(tick) / 1000 / kMidiWindowMs);
            if (at != window) {
                window = at;
                in_window = 0;
            }
            if (++in_window > kMaxMidiEventsPerWindow)
                throw SoundContentError("MIDI events are too dense to be played in real time (more than "
                    + std::to_string(kMaxMidiEventsPerWindow) + " in " + std::to_string(kMidiWindowMs)
                    + " ms)");
        });
    }

    Bytes smf_;
    std::size_t pos_ = 0;
    std::uint32_t track_count_ = 0;
    std::uint32_t division_ = 0;
    int running_status_ = 0; // carried over from track to track, as the synthesizer does
    std::uint64_t end_tick_ = 0;
    std::vector<TempoChange> tempos_;
    std::vector<std::uint64_t> event_ticks_; // of the events the synthesizer plays, End of Track aside
    // Where each track's events and tempo changes end in the two lists.
    std::vector<std::size_t> event_track_ends_;
    std::vector<std::size_t> tempo_track_ends_;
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

} // namespace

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
    // The song is the one copy of the bytes: an RMID's wrapping is cut off in place.
    whole.resize(content.offset + content.size);
    whole.erase(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(content.offset));
    content.midi = std::move(whole);
    return content;
}

} // namespace pavo
