// The MIDI reader reads a song as the synthesizer will and refuses what it
// would refuse or hang on while the song repeats.

#include "music/midi_check.h"
#include "music/sound_refusal.h"
#include "support/sound_bytes.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using testing::BigEndian16;
using testing::BigEndian32;
using testing::Chunk;
using testing::Header;
using testing::LittleEndian32;
using testing::Track;
using testing::WrapInRmid;
using namespace std::string_literals;

const fs::path kSounds = fs::path(PAVO_TESTS_DIR) / "fixtures" / "sounds";

std::string Fixture(const char* name)
{
    std::ifstream in(kSounds / name, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

MidiSong Check(const std::string& bytes)
{
    return CheckMidiSong({ bytes.begin(), bytes.end() });
}

const std::string kEndOfTrack = "\x00\xFF\x2F\x00"s;
// A quarter note at division 96, then the end: 500 ms at the default tempo.
const std::string kQuarterNote = "\x00\x90\x3C\x64"s + "\x60\x80\x3C\x40"s + kEndOfTrack;
const std::string kTempo250ms = "\x00\xFF\x51\x03\x03\xD0\x90"s; // 250000 us a quarter
const std::string kTempo1s = "\x00\xFF\x51\x03\x0F\x42\x40"s; // 1000000 us a quarter

// `notes` note-on events at tick 0 (running status), then `end` (the delta
// and End of Track).
std::string NotesAtTick0(int notes, const std::string& end)
{
    std::string events = "\x00\x90\x3C\x64"s;
    for (int i = 1; i < notes; ++i)
        events += "\x00\x3C\x64"s;
    return events + end;
}
const std::string kEndAfter1s = "\x81\x40\xFF\x2F\x00"s; // 192 ticks at division 96

// Seventeen note-on events 2^28 - 1 ticks apart (running status), then the
// end.
std::string Beyond32Bits()
{
    std::string events = "\xFF\xFF\xFF\x7F\x90\x3C\x64"s;
    for (int i = 1; i < 17; ++i)
        events += "\xFF\xFF\xFF\x7F\x3C\x64"s;
    return events + kEndOfTrack;
}

// `tracks` tracks of `notes` notes at tick 0; the first ends after 1 s.
std::string ManyTracks(unsigned tracks, int notes)
{
    std::string file = Header(1, tracks, 96) + Track(NotesAtTick0(notes, kEndAfter1s));
    for (unsigned i = 1; i < tracks; ++i)
        file += Track(NotesAtTick0(notes, kEndOfTrack));
    return file;
}

struct Refused {
    const char* what;
    std::string bytes;
};

void PrintTo(const Refused& c, std::ostream* out)
{
    *out << c.what;
}

class BrokenSong : public ::testing::TestWithParam<Refused> { };

TEST_P(BrokenSong, IsRefusedWithAReason)
{
    try {
        Check(GetParam().bytes);
        FAIL() << "accepted";
    } catch (const SoundContentError& error) {
        EXPECT_STRNE(error.what(), "");
    }
}

std::vector<Refused> BrokenMidi()
{
    // Played with repetition, the synthesizer would spin on each of these.
    std::string too_many_tracks = Header(1, 128, 96);
    for (int i = 0; i < 128; ++i)
        too_many_tracks += Track(kQuarterNote);
    const std::vector<std::pair<const char*, std::string>> files = {
        { "header length 5", "MThd"s + BigEndian32(5) + "\x00\x00\x00\x01\x60"s + Track(kQuarterNote) },
        { "header cut short", "MThd"s + BigEndian32(6) + "\x00\x00"s },
        { "format 3", Header(3, 1, 96) + Track(kQuarterNote) },
        { "SMPTE timing", Header(0, 1, 0xE728) + Track(kQuarterNote) },
        { "division 0", Header(0, 1, 0) + Track(kQuarterNote) },
        { "track runs past the end", Header(0, 1, 96) + "MTrk"s + BigEndian32(100) + kQuarterNote },
        { "fewer tracks than the header", Header(1, 2, 96) + Track(kQuarterNote) },
        { "no track chunk", Header(0, 1, 96) + Chunk("XFIH", "abcd") },
        { "other chunk runs past the end",
            Header(0, 1, 96) + "XFIH"s + BigEndian32(50) + Track(kQuarterNote) },
        { "chunk name not ASCII", Header(0, 1, 96) + Chunk("\x80TRK", "") + Track(kQuarterNote) },
        { "data byte without status", Header(0, 1, 96) + Track("\x00\x3C\x64"s + kQuarterNote) },
        { "tempo of two bytes", Header(0, 1, 96) + Track("\x00\xFF\x51\x02\x07\xA1"s + kQuarterNote) },
        { "end of track with data", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x60\xFF\x2F\x01\x00"s) },
        { "sysex escape F7", Header(0, 1, 96) + Track("\x00\xF7\x01\xF7"s + kQuarterNote) },
        { "song position F2", Header(0, 1, 96) + Track("\x00\xF2\x00\x00"s + kQuarterNote) },
        { "delta of 5 bytes", Header(0, 1, 96) + Track("\x81\x81\x81\x81\x01\x90\x3C\x64"s + kEndOfTrack) },
        { "event cut by the end of the file", Header(0, 1, 96) + Track("\x00\x90\x3C"s) },
        { "meta data cut by the end", Header(0, 1, 96) + Track("\x00\xFF\x01\x20text"s) },
        { "too many tracks", too_many_tracks },
        { "RMID without data", "RIFF"s + LittleEndian32(12) + "RMID" + "LIST" + LittleEndian32(0) },
        { "RMID data runs past the end",
            "RIFF"s + LittleEndian32(4) + "RMIDdata" + LittleEndian32(90) + "MThd" },
        { "RMID with broken MIDI", WrapInRmid(Header(0, 1, 96) + "MTrk"s + BigEndian32(100)) },
        // The synthesizer cannot render these in real time, repeated.
        { "1000 note pairs in a song of 1 ms",
            Header(0, 1, 32767) + Track(NotesAtTick0(2000, "\x01\xFF\x2F\x00"s)) },
        { "101 events in a song of 5 ms, played 10 times in 100 ms",
            Header(0, 1, 96) + Track(NotesAtTick0(101, "\x01\xFF\x2F\x00"s)) },
        { "1001 events in the first 100 ms", Header(0, 1, 96) + Track(NotesAtTick0(1001, kEndAfter1s)) },
        { "1001 events in a later 100 ms",
            Header(0, 1, 96) + Track("\x60\x90\x3C\x64"s + NotesAtTick0(1000, kEndAfter1s)) },
        { "1016 events in 100 ms, split over 127 tracks", ManyTracks(127, 8) },
        { "1001 events in 100 ms, split over tracks",
            Header(1, 2, 96) + Track(NotesAtTick0(500, kEndAfter1s))
                + Track(NotesAtTick0(501, kEndOfTrack)) },
    };
    std::vector<Refused> cases;
    for (const auto& [what, bytes] : files)
        cases.push_back({ what, bytes });
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Cases, BrokenSong, ::testing::ValuesIn(BrokenMidi()));

// The reason says what is wrong with the file, with the numbers it read.
TEST(BrokenSong, TheReasonSaysWhatIsWrong)
{
    const std::pair<std::string, const char*> cases[] = {
        { Header(3, 1, 96) + Track(kQuarterNote), "MIDI format 3 is none of 0, 1, 2" },
        { Header(1, 2, 96) + Track(kQuarterNote), "MIDI file has fewer tracks than its header says" },
        { Header(0, 1, 96) + Track("\x00\xFF\x51\x02\x07\xA1"s + kQuarterNote),
            "MIDI meta event has 2 data bytes, not 3" },
        { Header(0, 1, 96) + Track(NotesAtTick0(1001, kEndAfter1s)),
            "MIDI events are too dense to be played in real time (more than 1000 in 100 ms)" },
    };
    for (const auto& [bytes, reason] : cases) {
        try {
            Check(bytes);
            ADD_FAILURE() << reason << ": accepted";
        } catch (const SoundContentError& error) {
            EXPECT_STREQ(error.what(), reason);
        }
    }
}

struct Song {
    const char* what;
    std::string bytes;
    std::int32_t length_ms;
};

void PrintTo(const Song& c, std::ostream* out)
{
    *out << c.what;
}

class SongLength : public ::testing::TestWithParam<Song> { };

TEST_P(SongLength, FollowsTheTempo)
{
    const MidiSong song = Check(GetParam().bytes);
    EXPECT_EQ(song.length_ms, GetParam().length_ms);
    EXPECT_EQ(song.smf.size(), GetParam().bytes.size());
}

std::vector<Song> MidiLengthFollowsTheTempo()
{
    const std::vector<std::tuple<const char*, std::string, std::int32_t>> files = {
        { "default tempo", Header(0, 1, 96) + Track(kQuarterNote), 500 },
        { "tempo at the start", Header(0, 1, 96) + Track(kTempo250ms + kQuarterNote), 250 },
        { "tempo change halfway",
            Header(0, 1, 96)
                + Track(
                    "\x00\x90\x3C\x64\x60\x80\x3C\x40"s + kTempo250ms + "\x60\x90\x3C\x64"s + kEndOfTrack),
            750 },
        { "tempo in the first track of format 1",
            Header(1, 2, 96) + Track(kTempo1s + kEndOfTrack) + Track(kQuarterNote), 1000 },
        { "longest track counts", Header(1, 2, 96) + Track(kQuarterNote) + Track("\x81\x40\xFF\x2F\x00"s),
            1000 },
        { "division 480", Header(0, 1, 480) + Track("\x00\x90\x3C\x64\x83\x60\x80\x3C\x40"s + kEndOfTrack),
            500 },
        { "running status",
            Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x30\x3C\x00\x30\x40\x64"s + kEndOfTrack), 500 },
        { "other chunks are skipped", Header(0, 1, 96) + Chunk("XFIH", "abc") + Track(kQuarterNote), 500 },
        { "track without end of track", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x60\x80\x3C\x40"s), 500 },
        { "tempo 0 is ignored", Header(0, 1, 96) + Track("\x00\xFF\x51\x03\x00\x00\x00"s + kQuarterNote),
            500 },
        // The real-time limits, just met.
        { "song of 100 ms", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x13\x80\x3C\x40\x01\xFF\x2F\x00"s),
            105 },
        { "1000 events in the first 100 ms", Header(0, 1, 96) + Track(NotesAtTick0(1000, kEndAfter1s)),
            1000 },
        { "1000 events in each of two 100 ms",
            Header(0, 1, 96) + Track(NotesAtTick0(1000, "\x14"s + NotesAtTick0(1000, kEndAfter1s).substr(1))),
            1105 },
        { "a song of no events but its end may be short", Header(0, 1, 96) + Track("\x01\xFF\x2F\x00"s), 6 },
        // Tempo changes of every track, in tick order; at one tick, in track order.
        { "tempo changes at one tick, the later track's holds",
            Header(1, 2, 96) + Track(kTempo250ms + kEndOfTrack) + Track(kTempo1s + kQuarterNote), 1000 },
        { "tempo changes at one tick, the earlier track's given first",
            Header(1, 2, 96) + Track(kTempo1s + kEndOfTrack) + Track(kTempo250ms + kQuarterNote), 250 },
        { "tempo change halfway in another track",
            Header(1, 2, 96) + Track(kQuarterNote) + Track("\x30"s + kTempo250ms.substr(1) + kEndOfTrack),
            375 },
        // 17 deltas of 2^28 - 1 ticks at 1 us a quarter of 32767 ticks: past
        // 2^32 ticks, 139.3 ms (a count of 32 bits would make it 8 ms).
        { "ticks beyond 2^32", Header(0, 1, 0x7FFF) + Track("\x00\xFF\x51\x03\x00\x00\x01"s + Beyond32Bits()),
            140 },
        { "127 tracks of 7 events at tick 0", ManyTracks(127, 7), 1000 },
        // Short songs repeat: each pass of at least 10 ms counts in the window.
        { "one note in a song of 50 ms",
            Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x0A\x80\x3C\x40"s + kEndOfTrack), 53 },
        { "one short note", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x01\x80\x3C\x40"s + kEndOfTrack), 6 },
        { "100 events in a song of 5 ms, played 10 times in 100 ms",
            Header(0, 1, 96) + Track(NotesAtTick0(100, "\x01\xFF\x2F\x00"s)), 6 },
    };
    std::vector<Song> cases;
    for (const auto& [what, bytes, ms] : files)
        cases.push_back({ what, bytes, ms });
    return cases;
}
INSTANTIATE_TEST_SUITE_P(Cases, SongLength, ::testing::ValuesIn(MidiLengthFollowsTheTempo()));

// Songs that play as silence: of no length, or without a note that sounds.
TEST(SilentSong, HasNoLengthOrNoNote)
{
    const std::tuple<const char*, std::string, std::int32_t, bool> songs[] = {
        { "no tracks", Header(0, 0, 96), 0, false },
        { "ending at once", Header(0, 1, 96) + Track(kEndOfTrack), 0, false },
        { "an empty track", Header(0, 1, 96) + Track(""), 0, false },
        { "notes at tick 0", Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x00\x80\x3C\x40"s), 0, true },
        { "5000 notes at tick 0", Header(0, 1, 96) + Track(NotesAtTick0(5000, kEndOfTrack)), 0, true },
        { "controllers for a second", Header(0, 1, 96) + Track("\x00\xB0\x07\x64"s + kEndAfter1s), 1000,
            false },
        { "notes of velocity 0", Header(0, 1, 96) + Track("\x00\x90\x3C\x00"s + kEndAfter1s), 1000, false },
        { "a note", Header(0, 1, 96) + Track(kQuarterNote), 500, true },
    };
    for (const auto& [what, bytes, length_ms, has_notes] : songs) {
        SCOPED_TRACE(what);
        const MidiSong song = Check(bytes);
        EXPECT_EQ(song.length_ms, length_ms);
        EXPECT_EQ(song.has_notes, has_notes);
    }
}

TEST(RiffMidi, IsUnwrappedToItsStandardMidiData)
{
    const std::string smf = Fixture("tone_500ms.mid");
    const std::string info = "INFO"s + LittleEndian32(3) + "abc\0"s; // an odd chunk, padded
    for (const std::string& chunks_before : { ""s, info }) {
        SCOPED_TRACE(chunks_before.size());
        const MidiSong song = Check(WrapInRmid(smf, chunks_before));
        EXPECT_EQ(std::string(song.smf.begin(), song.smf.end()), smf);
        EXPECT_EQ(song.length_ms, 500);
        EXPECT_TRUE(song.has_notes);
    }
}

TEST(MidiSizeLimit, ASongOfTheLimitIsRead)
{
    // A text event fills the file up to the size wanted.
    const auto song = [](std::size_t size) {
        const std::size_t fixed = 14 + 8 + 3 + 4 + kQuarterNote.size();
        const std::size_t text = size - fixed;
        const std::string length
            = { static_cast<char>(0x80 | (text >> 21 & 0x7F)), static_cast<char>(0x80 | (text >> 14 & 0x7F)),
                  static_cast<char>(0x80 | (text >> 7 & 0x7F)), static_cast<char>(text & 0x7F) };
        const std::string bytes
            = Header(0, 1, 96) + Track("\x00\xFF\x01"s + length + std::string(text, 't') + kQuarterNote);
        EXPECT_EQ(bytes.size(), size);
        return bytes;
    };
    EXPECT_EQ(Check(song(kMaxMidiFileBytes)).length_ms, 500);
}

} // namespace
} // namespace pavo
