#include "music/midi_check.h"

#include "music/sound_bytes_reading.h"
#include "music/sound_refusal.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace pavo {

using namespace sound_bytes;

namespace {

// Where the standard MIDI data the synthesizer gets lies in a MIDI file read
// whole.
struct SongBytes {
    std::size_t offset = 0;
    std::size_t size = 0;
};

// How long a song plays, and whether it sounds a note at all.
struct SongLength {
    std::int32_t length_ms = 0;
    bool has_notes = false;
};

// One event of a track, as the synthesizer reads it.
struct TrackEvent {
    std::uint64_t tick = 0;
    // The synthesizer keeps it as a timed event (End of Track included).
    bool sent = false;
    bool end_of_track = false;
    bool tempo_change = false;
    std::uint32_t tempo = 0; // microseconds a quarter note
    bool note_on = false; // a Note On of a velocity above 0
};

// Reads one track's events in order. Like the synthesizer, events are read
// until End of Track or the chunk's length, an event may not run past the end
// of the file, and the running status carries over from the track before.
class TrackReader {
public:
    TrackReader(Bytes smf, std::size_t body, std::size_t length, int running_status)
        : smf_(smf)
        , body_(body)
        , length_(length)
        , pos_(body)
        , running_status_(running_status)
    {
    }

    // The next event, or false at the track's end.
    [[gnu::always_inline]] bool Next(TrackEvent& event)
    {
        if (end_of_track_ || pos_ - body_ >= length_)
            return false;
        return ReadChannelEventInPlace(event) || ReadEvent(event);
    }

    // Where the next chunk starts, once the track is read.
    std::size_t ChunkEnd() const { return std::max(pos_, body_ + length_); }
    int running_status() const { return running_status_; }

private:
    // Any event, the rare ones included.
    bool ReadEvent(TrackEvent& event)
    {
        tick_ += ReadVariableLength();
        int status = NextByte();
        if ((status & 0x80) == 0) {
            if ((running_status_ & 0x80) == 0)
                throw SoundContentError("MIDI event has no status byte");
            --pos_; // the data byte belongs to the running status' event
            status = running_status_;
        }
        running_status_ = status;
        event = { tick_, true, false, false, 0, false };
        if (status == 0xF0) {
            const std::size_t size = ReadVariableLength();
            Skip(size);
            event.sent = size > 0;
        } else if (status == 0xFF) {
            ReadMeta(event);
            end_of_track_ = event.end_of_track;
        } else {
            event.note_on = ReadChannelMessage(status);
        }
        return true;
    }

    // Most events are channel messages after a short delta: read in place,
    // byte by byte as below, where the file holds the longest of them (a
    // delta of 4 bytes, the status, 2 data bytes), so that none is cut off.
    // False, with nothing read, for any other event.
    [[gnu::always_inline]] bool ReadChannelEventInPlace(TrackEvent& event)
    {
        constexpr std::size_t kLongest = 7;
        if (smf_.size() - pos_ < kLongest)
            return false;
        const std::uint8_t* const bytes = smf_.data() + pos_;
        std::size_t at = 0;
        std::size_t delta = 0;
        for (;;) {
            const int byte = bytes[at++];
            delta = (delta << 7) | static_cast<std::size_t>(byte & 0x7F);
            if ((byte & 0x80) == 0)
                break;
            if (at == 4)
                return false;
        }
        int status = bytes[at];
        if ((status & 0x80) != 0)
            ++at;
        else if ((running_status_ & 0x80) != 0)
            status = running_status_;
        else
            return false;
        if (status >= 0xF0)
            return false;
        const int kind = status & 0xF0;
        const bool note_on = kind == 0x90 && bytes[at + 1] != 0;
        at += kind == 0xC0 || kind == 0xD0 ? 1 : 2;
        tick_ += delta;
        running_status_ = status;
        pos_ += at;
        event = { tick_, true, false, false, 0, note_on };
        return true;
    }

    void ReadMeta(TrackEvent& event)
    {
        const int type = NextByte();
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
            event.end_of_track = true;
            return;
        case 0x51:
            expect_size(3);
            event.tempo_change = true;
            event.tempo = std::uint32_t { smf_[data] } << 16 | BigEndian16(smf_, data + 1);
            return;
        case 0x54:
            expect_size(5);
            event.sent = false;
            return;
        case 0x58:
            expect_size(4);
            event.sent = false;
            return;
        case 0x59:
            expect_size(2);
            event.sent = false;
            return;
        case 0x01: // text and lyrics are passed on as events
        case 0x05:
            return;
        default:
            event.sent = false;
            return;
        }
    }

    // Whether it is a Note On that sounds.
    bool ReadChannelMessage(int status)
    {
        NextByte();
        switch (status & 0xF0) {
        case 0x90:
            return NextByte() != 0;
        case 0x80:
        case 0xA0:
        case 0xB0:
        case 0xE0:
            NextByte();
            return false;
        case 0xC0:
        case 0xD0:
            return false;
        default: // F1-FE except FF, including the F7 sysex escape
            throw SoundContentError("MIDI file has a system event that cannot be played");
        }
    }

    std::size_t ReadVariableLength()
    {
        std::size_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const int byte = NextByte();
            value = (value << 7) | static_cast<std::size_t>(byte & 0x7F);
            if ((byte & 0x80) == 0)
                return value;
        }
        throw SoundContentError("MIDI variable-length number is longer than 4 bytes");
    }

    int NextByte()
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

    Bytes smf_;
    std::size_t body_;
    std::size_t length_;
    std::size_t pos_;
    int running_status_;
    std::uint64_t tick_ = 0;
    bool end_of_track_ = false;
};

// Microseconds from the start of the song, advanced to ticks in rising order;
// a tempo change applies from its tick on.
class SongClock {
public:
    explicit SongClock(std::uint32_t division)
        : division_(division)
    {
    }

    double Advance(std::uint64_t tick)
    {
        microseconds_ += static_cast<double>(tick - at_) * tempo_ / division_;
        at_ = tick;
        return microseconds_;
    }

    void ChangeTempo(std::uint32_t microseconds_per_quarter)
    {
        if (microseconds_per_quarter > 0) // the synthesizer ignores a tempo of 0
            tempo_ = microseconds_per_quarter;
    }

private:
    std::uint32_t division_;
    std::uint64_t at_ = 0;
    std::uint32_t tempo_ = 500'000; // 120 beats a minute until the song says otherwise
    double microseconds_ = 0;
};

// Reads standard MIDI data the way the synthesizer (FluidSynth) will, so that
// everything it would refuse while playing is refused here, before playing.
// Two passes over the bytes, neither keeping anything per event: the first
// reads every track and refuses broken data; the second merges the tracks'
// events in tick order (equal ticks in track order), for the tempo map the
// song's length follows and the event density.
class MidiReader {
public:
    explicit MidiReader(Bytes smf)
        : smf_(smf)
    {
    }

    SongLength Length()
    {
        ReadHeader();
        // A song of no tracks, or one that ends at tick 0, has length 0: the
        // device keeps it silent.
        if (track_count_ == 0)
            return {};
        ReadTracks();
        if (end_tick_ == 0)
            return { 0, has_notes_ };
        const Merged merged = MergeTracks();
        const double ms = std::ceil(merged.length_microseconds / 1000);
        const auto length_ms = static_cast<std::int32_t>(
            std::clamp(ms, 1.0, double { std::numeric_limits<std::int32_t>::max() }));
        // The synthesizer must render the song in real time, repeated without
        // end (see kMaxMidiEventsPerWindow): a song shorter than the window
        // repeats within it, each pass lasting at least kMinPassMs.
        if (merged.too_dense
            || (length_ms < kMidiWindowMs && RepeatedEvents(length_ms) > kMaxMidiEventsPerWindow))
            throw SoundContentError("MIDI events are too dense to be played in real time (more than "
                + std::to_string(kMaxMidiEventsPerWindow) + " in " + std::to_string(kMidiWindowMs) + " ms)");
        return { length_ms, has_notes_ };
    }

private:
    // The song's events as often as a song of `length_ms` plays in a window.
    std::uint64_t RepeatedEvents(std::int32_t length_ms) const
    {
        const std::int32_t pass_ms = std::max(length_ms, kMinPassMs);
        return events_ * static_cast<std::uint64_t>((kMidiWindowMs + pass_ms - 1) / pass_ms);
    }

    // Where a track's events are, and the running status it starts with.
    struct TrackStart {
        std::size_t body;
        std::size_t length;
        int running_status;
    };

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

    // The first pass: every track read, in file order.
    void ReadTracks()
    {
        std::size_t pos = 14;
        int running_status = 0; // carried over from track to track, as the synthesizer does
        while (tracks_.size() < track_count_) {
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
            if (!HasAt(smf_, pos, "MTrk")) {
                pos = body + length;
                continue;
            }
            tracks_.push_back({ body, length, running_status });
            TrackReader track(smf_, body, length, running_status);
            TrackEvent event;
            while (track.Next(event)) {
                if (event.sent)
                    end_tick_ = std::max(end_tick_, event.tick);
                if (event.sent && !event.end_of_track)
                    ++events_;
                has_notes_ = has_notes_ || event.note_on;
            }
            running_status = track.running_status();
            pos = track.ChunkEnd();
        }
    }

    // A track's next event that the density counts (sent, End of Track aside).
    struct Cursor {
        TrackReader reader;
        TrackEvent event;

        bool Advance()
        {
            while (reader.Next(event)) {
                if (event.sent && !event.end_of_track)
                    return true;
            }
            return false;
        }
    };

    struct Merged {
        double length_microseconds = 0;
        bool too_dense = false;
    };

    // The second pass: the tracks' events merged in tick order, equal ticks
    // in track order, through a tournament of the tracks by their next event:
    // each event costs a match per level, time linear in the events for the
    // few tracks a file may have (at most 127). Two clocks: the song's length
    // follows the tempo changes alone, the events' times every event.
    Merged MergeTracks()
    {
        std::vector<Cursor> cursors; // the tracks that hold events, in track order
        cursors.reserve(tracks_.size());
        for (const TrackStart& t : tracks_) {
            Cursor cursor { TrackReader(smf_, t.body, t.length, t.running_status), {} };
            if (cursor.Advance())
                cursors.push_back(cursor);
        }
        // Leaves are the tracks (a track played out has the largest tick,
        // which no event reaches), every other node the winner of its two
        // children: the earlier event, on a tie the earlier track.
        constexpr std::uint64_t kPlayedOut = std::numeric_limits<std::uint64_t>::max();
        std::size_t leaves = 1;
        while (leaves < cursors.size())
            leaves *= 2;
        std::vector<std::uint64_t> next_tick(leaves, kPlayedOut);
        std::vector<std::size_t> winner(2 * leaves);
        for (std::size_t track = 0; track < leaves; ++track) {
            winner[leaves + track] = track;
            if (track < cursors.size())
                next_tick[track] = cursors[track].event.tick;
        }
        const auto play = [&](std::size_t node) {
            const std::size_t left = winner[2 * node];
            const std::size_t right = winner[2 * node + 1];
            winner[node] = next_tick[right] < next_tick[left] ? right : left;
        };
        for (std::size_t node = leaves - 1; node >= 1; --node)
            play(node);

        Merged merged;
        SongClock length_clock(division_);
        SongClock event_clock(division_);
        std::uint64_t tick = 0; // of the event before
        std::uint64_t window = 0;
        std::size_t in_window = 0;
        for (std::size_t track = winner[1]; next_tick[track] != kPlayedOut; track = winner[1]) {
            Cursor& cursor = cursors[track];
            const TrackEvent& event = cursor.event;
            if (event.tempo_change && event.tick < end_tick_) {
                length_clock.Advance(event.tick);
                length_clock.ChangeTempo(event.tempo);
            }
            if (!merged.too_dense) {
                // Events at one tick share its time, and its window.
                if (event.tick != tick) {
                    tick = event.tick;
                    const double microseconds = event_clock.Advance(tick);
                    const auto at = static_cast<std::uint64_t>(microseconds / 1000 / kMidiWindowMs);
                    if (at != window) {
                        window = at;
                        in_window = 0;
                    }
                }
                merged.too_dense = ++in_window > kMaxMidiEventsPerWindow;
            }
            // The tick is reached: a tempo change there applies after it.
            if (event.tempo_change)
                event_clock.ChangeTempo(event.tempo);
            next_tick[track] = cursor.Advance() ? cursor.event.tick : kPlayedOut;
            for (std::size_t node = (leaves + track) / 2; node >= 1; node /= 2)
                play(node);
        }
        merged.length_microseconds = length_clock.Advance(end_tick_);
        return merged;
    }

    Bytes smf_;
    std::uint32_t track_count_ = 0;
    std::uint32_t division_ = 0;
    std::vector<TrackStart> tracks_;
    std::uint64_t end_tick_ = 0; // of the last event the synthesizer keeps, End of Track included
    std::uint64_t events_ = 0; // sent, besides End of Track
    bool has_notes_ = false;
};

// A RIFF MIDI file ("RMID") carries standard MIDI data in its "data" chunk.
SongBytes UnwrapRmid(Bytes bytes)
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
            return { body, length };
        pos = body + length + (length & 1); // chunks are padded to even sizes
        if (pos > bytes.size())
            break;
    }
    throw SoundContentError("RMID file has no MIDI data chunk");
}

} // namespace

MidiSong CheckMidiSong(std::vector<std::uint8_t> file)
{
    SongBytes song { 0, file.size() };
    if (HasAt(file, 0, "RIFF"))
        song = UnwrapRmid(file);
    const SongLength length = MidiReader(Bytes(file).subspan(song.offset, song.size)).Length();
    // The song is the one copy of the bytes: an RMID's wrapping is cut off in place.
    file.resize(song.offset + song.size);
    file.erase(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(song.offset));
    return { std::move(file), length.length_ms, length.has_notes };
}

} // namespace pavo
