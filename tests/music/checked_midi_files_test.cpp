#include "music/checked_midi_files.h"
#include "music/file_sound_bytes.h"
#include "support/sound_bytes.h"
#include "support/story_folder.h"
#include "support/worker_gate.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using testing::Header;
using testing::StoryFolder;
using testing::Track;
using testing::WrapInRmid;
using namespace std::string_literals;

const std::string kEndOfTrack = "\x00\xFF\x2F\x00"s;
// A quarter note at division 96: 500 ms at the default tempo.
const std::string kQuarterNote = "\x00\x90\x3C\x64"s + "\x60\x80\x3C\x40"s + kEndOfTrack;
const std::string kSong = Header(0, 1, 96) + Track(kQuarterNote);
const std::string kTempo250ms = "\x00\xFF\x51\x03\x03\xD0\x90"s;
const std::string kTempo1s = "\x00\xFF\x51\x03\x0F\x42\x40"s;

// A song that begins with a text event of `size` bytes, then a quarter note
// lasting `ticks` (at most 127).
std::string LargeSong(std::size_t size, char ticks)
{
    const std::size_t text = size;
    const std::string length
        = { static_cast<char>(0x80 | (text >> 21 & 0x7F)), static_cast<char>(0x80 | (text >> 14 & 0x7F)),
              static_cast<char>(0x80 | (text >> 7 & 0x7F)), static_cast<char>(text & 0x7F) };
    return Header(0, 1, 96)
        + Track("\x00\xFF\x01"s + length + std::string(text, 't') + "\x00\x90\x3C\x64"s + ticks
            + "\x80\x3C\x40"s + kEndOfTrack);
}

// What a check of `bytes` made now says: the length, or why it refuses them.
struct Verdict {
    std::optional<std::int32_t> length_ms;
    std::string refusal;
    bool operator==(const Verdict&) const = default;
};

void PrintTo(const Verdict& v, std::ostream* out)
{
    *out << (v.length_ms ? std::to_string(*v.length_ms) + " ms" : "refused: " + v.refusal);
}

Verdict FreshCheck(const std::string& bytes)
{
    try {
        return { CheckSoundContent(SoundFormat::Midi,
                     std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
                     .length_ms,
            "" };
    } catch (const SoundContentError& error) {
        return { std::nullopt, error.what() };
    }
}

struct Folder {
    StoryFolder story;
    fs::path file = story.path / "data" / "song.mid";
    CheckedMidiFiles checked;

    void Write(const std::string& bytes, const fs::path& where = {}) const
    {
        std::ofstream(where.empty() ? file : where, std::ios::binary | std::ios::trunc) << bytes;
    }

    // A cue of `where` (the song by default): the file read through a stream, as the device reads it.
    Verdict Cue(const fs::path& where = {})
    {
        FileSoundBytes bytes(where.empty() ? file : where);
        try {
            const CheckedMidi midi = checked.Check(where.empty() ? file : where, bytes);
            const std::string song(midi.Song().begin(), midi.Song().end());
            const std::string read(midi.file->bytes().begin(), midi.file->bytes().end());
            EXPECT_EQ(read.substr(midi.song.offset, midi.song.size), song);
            cued = read;
            return { midi.song.length_ms, "" };
        } catch (const SoundContentError& error) {
            return { std::nullopt, error.what() };
        }
    }

    std::string cued; // the bytes the last accepted cue handed over
};

struct ChangeCase {
    const char* name;
    std::string ahead; // the file when it is checked ahead
    std::string cued; // the file when the cue opens it
    std::size_t checks; // made in all, ahead and at the cue
};

void PrintTo(const ChangeCase& c, std::ostream* out)
{
    *out << c.name;
}

class CheckedAhead : public ::testing::TestWithParam<ChangeCase> { };

// The cue takes the verdict made ahead only for the very bytes it reads; a
// file changed in between is judged (and played) as it is at the cue.
TEST_P(CheckedAhead, TheCueJudgesTheFileAsItIsThen)
{
    Folder f;
    f.Write(GetParam().ahead);
    f.checked.CheckAhead(f.file);
    f.checked.Wait();
    EXPECT_EQ(f.checked.checks(), 1u);
    f.Write(GetParam().cued);
    const Verdict expected = FreshCheck(GetParam().cued);
    EXPECT_EQ(f.Cue(), expected);
    EXPECT_EQ(f.checked.checks(), GetParam().checks);
    if (expected.length_ms) {
        EXPECT_EQ(f.cued, GetParam().cued);
    }
}

// The worker busy with other work when the cue comes: the cue checks the
// file itself, and the worker does not check it again afterwards.
TEST(CheckedMidiFiles, ACheckNotStartedIsMadeByTheCue)
{
    Folder f;
    f.Write(kSong);
    testing::WorkerGate busy(ReadAheadWorker());
    f.checked.CheckAhead(f.file);
    EXPECT_EQ(f.Cue(), FreshCheck(kSong));
    EXPECT_EQ(f.checked.checks(), 1u);
    busy.Open();
    ReadAheadWorker().WaitUntilIdle();
    EXPECT_EQ(f.checked.checks(), 1u);
}

const std::string kBrokenSong = Header(0, 1, 96) + Track("\x00\xF2\x3C\x64\x60\x80\x3C\x40"s + kEndOfTrack);

INSTANTIATE_TEST_SUITE_P(Changes, CheckedAhead,
    ::testing::Values(ChangeCase { "unchanged", kSong, kSong, 1 },
        ChangeCase { "unchanged_and_refused", kBrokenSong, kBrokenSong, 1 },
        ChangeCase { "broken_in_place", kSong, kBrokenSong, 2 },
        ChangeCase { "mended_in_place", kBrokenSong, kSong, 2 },
        ChangeCase { "another_tempo_of_the_same_size", Header(0, 1, 96) + Track(kTempo250ms + kQuarterNote),
            Header(0, 1, 96) + Track(kTempo1s + kQuarterNote), 2 },
        ChangeCase {
            "grown", kSong, Header(1, 2, 96) + Track(kQuarterNote) + Track(kTempo1s + kQuarterNote), 2 },
        ChangeCase { "cut_short", kSong, kSong.substr(0, kSong.size() - 3), 2 },
        ChangeCase { "emptied", kSong, "", 1 }, // refused before any check
        ChangeCase { "changed_past_the_first_pieces_compared", LargeSong(600'000, '\x60'),
            LargeSong(600'000, '\x30'), 2 },
        ChangeCase { "wrapped_in_riff", kSong, WrapInRmid(kSong), 2 }),
    [](const auto& info) { return info.param.name; });

TEST(CheckedMidiFiles, AnRmidSongIsItsStandardMidiData)
{
    Folder f;
    f.Write(WrapInRmid(kSong));
    FileSoundBytes bytes(f.file);
    const CheckedMidi midi = f.checked.Check(f.file, bytes);
    EXPECT_EQ(std::string(midi.Song().begin(), midi.Song().end()), kSong);
    EXPECT_EQ(midi.file->bytes().size(), WrapInRmid(kSong).size());
    EXPECT_EQ(midi.song.length_ms, 500);
}

// Once per file and content: a song cued again, or named ahead again, is
// not checked again, whether it was accepted or refused.
TEST(CheckedMidiFiles, ASongCuedAgainIsNotCheckedAgain)
{
    for (const std::string& song : { kSong, kBrokenSong }) {
        SCOPED_TRACE(song.size());
        Folder f;
        f.Write(song);
        const Verdict first = f.Cue();
        f.checked.CheckAhead(f.file); // the next page names the song that plays
        f.checked.Wait();
        EXPECT_EQ(f.Cue(), first);
        EXPECT_EQ(f.Cue(), first);
        EXPECT_EQ(f.checked.checks(), 1u);
        EXPECT_EQ(first, FreshCheck(song));
    }
}

// A cue that comes while its file is still being checked ahead waits for
// that check instead of making its own.
TEST(CheckedMidiFiles, TheCueWaitsForTheCheckAheadOfItsFile)
{
    Folder f;
    f.Write(LargeSong(1'000'000, '\x60'));
    f.checked.CheckAhead(f.file);
    EXPECT_EQ(f.Cue(), (Verdict { 500, "" }));
    EXPECT_EQ(f.checked.checks(), 1u);
}

// A check ahead of another file is no verdict for this one.
TEST(CheckedMidiFiles, AnotherFileIsCheckedAtItsCue)
{
    Folder f;
    const fs::path other = f.story.path / "data" / "other.mid";
    f.Write(kSong);
    f.Write(Header(0, 1, 96) + Track(kTempo1s + kQuarterNote), other);
    f.checked.CheckAhead(other);
    f.checked.Wait();
    EXPECT_EQ(f.Cue(), (Verdict { 500, "" }));
    EXPECT_EQ(f.checked.checks(), 2u);
    EXPECT_EQ(f.Cue(other), (Verdict { 1000, "" })); // still kept
    EXPECT_EQ(f.checked.checks(), 2u);
}

// What cannot be read ahead is left to the cue: a missing file, an empty
// one, a FIFO (whose open would wait for a writer), a folder.
TEST(CheckedMidiFiles, WhatCannotBeReadAheadIsLeftToTheCue)
{
    Folder f;
    const fs::path data = f.story.path / "data";
    ASSERT_EQ(mkfifo((data / "fifo.mid").c_str(), 0600), 0);
    fs::create_directory(data / "folder.mid");
    f.Write("", data / "empty.mid");
    for (const char* name : { "gone.mid", "fifo.mid", "folder.mid", "empty.mid" }) {
        f.checked.CheckAhead(data / name);
        f.checked.Wait();
    }
    EXPECT_EQ(f.checked.checks(), 0u);
    EXPECT_EQ(f.Cue(data / "empty.mid"), (Verdict { std::nullopt, "the file is empty" }));
}

// 70,000 notes a tick apart: more events than a check reads before it looks
// whether it is given up.
std::string ManyNotes()
{
    std::string events = "\x00\x90\x3C\x64"s;
    for (int i = 1; i < 70'000; ++i)
        events += "\x01\x3C\x64"s;
    return Header(0, 1, 96) + Track(events + kEndOfTrack);
}

TEST(CheckedMidiFiles, ACheckIsGivenUpWhenAsked)
{
    const std::string song = ManyNotes();
    const std::span bytes(reinterpret_cast<const std::uint8_t*>(song.data()), song.size());
    std::atomic<bool> give_up { true };
    EXPECT_THROW(CheckMidiSong(bytes, &give_up), MidiCheckGivenUp);
    give_up = false;
    EXPECT_EQ(CheckMidiSong(bytes, &give_up).length_ms, FreshCheck(song).length_ms);
}

// A check ahead of a file the next page no longer names is given up (or
// done, if it was quicker): either way each cue gets its file's verdict.
TEST(CheckedMidiFiles, AFileNamedInsteadTakesTheWorkerOver)
{
    Folder f;
    const fs::path other = f.story.path / "data" / "other.mid";
    f.Write(ManyNotes());
    f.Write(kSong, other);
    f.checked.CheckAhead(f.file);
    f.checked.CheckAhead(other);
    EXPECT_EQ(f.Cue(other), (Verdict { 500, "" }));
    EXPECT_EQ(f.Cue(), FreshCheck(ManyNotes()));
    EXPECT_LE(f.checked.checks(), 3u);
}

} // namespace
} // namespace pavo
