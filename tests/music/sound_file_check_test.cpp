#include "music/sound_file_check.h"
#include "support/sound_bytes.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pavo {
namespace {

namespace fs = std::filesystem;
using testing::BigEndian16;
using testing::BigEndian32;
using testing::Chunk;
using testing::Header;
using testing::kToneMp3FrameBytes;
using testing::LittleEndian16;
using testing::LittleEndian32;
using testing::ToneMp3AsFreeFormat;
using testing::ToneMp3InfoFrame;
using testing::Track;
using testing::WrapInRmid;
using namespace std::string_literals;

const fs::path kSounds = fs::path(PAVO_TESTS_DIR) / "fixtures" / "sounds";

// A missing fixture is reported by the expectation, but the function still returns its empty
// string, so a case built from it may fail again for a less obvious reason.
std::string Fixture(const char* name)
{
    std::ifstream in(kSounds / name, std::ios::binary);
    std::string bytes { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    EXPECT_FALSE(bytes.empty()) << name;
    return bytes;
}

// The span views the caller's string without copying it, so the string has to live until the check
// returns.
SoundContent Check(SoundFormat format, const std::string& bytes)
{
    return CheckSoundContent(format,
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The s suffix matters: converted from a plain literal, the string would end at its first zero
// byte and be empty here. The bytes are a delta of 0, then the End of Track event FF 2F with
// length 0.
const std::string kEndOfTrack = "\x00\xFF\x2F\x00"s;
// A quarter note at division 96, then the end: 500 ms at the default tempo.
const std::string kQuarterNote = "\x00\x90\x3C\x64"s + "\x60\x80\x3C\x40"s + kEndOfTrack;
// A tempo event carries three big-endian bytes: 03 D0 90 is 250000. Put before kQuarterNote, whose
// 96 ticks are one quarter at division 96, it makes that track last 250 ms instead of 500.
const std::string kTempo250ms = "\x00\xFF\x51\x03\x03\xD0\x90"s; // 250000 us a quarter
const std::string kTempo1s = "\x00\xFF\x51\x03\x0F\x42\x40"s; // 1000000 us a quarter

// `notes` note-on events at tick 0 (running status), then `end` (the delta
// and End of Track).
std::string NotesAtTick0(int notes, const std::string& end)
{
    // This first event carries the status byte 90 and counts as one note, so the loop starts at 1.
    // The later events leave the status out and are 3 bytes long instead of 4.
    std::string events = "\x00\x90\x3C\x64"s;
    for (int i = 1; i < notes; ++i)
        events += "\x00\x3C\x64"s;
    return events + end;
}
// A variable-length delta holds 7 bits a byte, so 81 40 is 1 * 128 + 64 = 192 ticks. That is two
// quarters, or 1000 ms at the default tempo.
const std::string kEndAfter1s = "\x81\x40\xFF\x2F\x00"s; // 192 ticks at division 96

// Seventeen note-on events 2^28 - 1 ticks apart (running status), then the
// end.
std::string Beyond32Bits()
{
    // FF FF FF 7F is the largest delta of four bytes, 268435455. Sixteen of them make 4294967280,
    // still 16 short of 2^32; the seventeenth brings the sum to 4563402735, so seventeen is the
    // fewest that pass 32 bits.
    std::string events = "\xFF\xFF\xFF\x7F\x90\x3C\x64"s;
    for (int i = 1; i < 17; ++i)
        events += "\xFF\xFF\xFF\x7F\x3C\x64"s;
    return events + kEndOfTrack;
}

// `tracks` tracks of `notes` notes at tick 0; the first ends after 1 s.
std::string ManyTracks(unsigned tracks, int notes)
{
    // The late end in the first track gives the whole song its length of 1 s, so the note events
    // fall into a song that is not empty. Their number at tick 0 is the product of the arguments:
    // 127 tracks of 8 make 1016, and 127 of 7 make 889.
    std::string file = Header(1, tracks, 96) + Track(NotesAtTick0(notes, kEndAfter1s));
    for (unsigned i = 1; i < tracks; ++i)
        file += Track(NotesAtTick0(notes, kEndOfTrack));
    return file;
}

// WAV data: a format chunk's fields, and chunks put together.
struct WavFormat {
    unsigned tag = 1;
    unsigned channels = 2;
    std::size_t rate = 44100;
    unsigned bits = 16;
};
// The block size and byte rate are derived from the other fields, so they stay consistent with a
// bad value too. The defaults give a block of 2 * 16 / 8 = 4 bytes and 44100 * 4 = 176400 bytes a
// second. The body is 16 bytes long, the shortest the check accepts.
std::string FmtBody(const WavFormat& f)
{
    const unsigned block = f.channels * f.bits / 8;
    return LittleEndian16(f.tag) + LittleEndian16(f.channels) + LittleEndian32(f.rate)
        + LittleEndian32(f.rate * block) + LittleEndian16(block) + LittleEndian16(f.bits);
}
// Makes the 40-byte form of the format chunk: the 16 plain bytes, a 2-byte extension size, and the
// 22 bytes that size announces. The real sample format is sub_tag, the first two bytes of the
// 16-byte identifier at the end. The tag passed in is overwritten, in a copy, so the caller's
// value has no effect.
std::string Extensible(WavFormat f, unsigned sub_tag)
{
    f.tag = 0xFFFE;
    return FmtBody(f) + LittleEndian16(22) + LittleEndian16(f.bits) + LittleEndian32(3)
        + LittleEndian16(sub_tag) + "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"s;
}
// The size counts the body alone, without the 8 bytes of name and size. No pad byte is added after
// an odd body; a case that wants one appends it itself. The name has to be four characters, or the
// fields after it shift.
std::string RiffChunk(const std::string& id, const std::string& body)
{
    return id + LittleEndian32(body.size()) + body;
}
// The RIFF size covers the four bytes of WAVE and the chunks, but not the 8 bytes before them.
std::string Wav(const std::string& chunks)
{
    return "RIFF" + LittleEndian32(4 + chunks.size()) + "WAVE" + chunks;
}
// With the default format of 4 bytes a block, these 64 bytes are 16 sample frames, enough for the
// sound not to count as empty.
const std::string kSamples = RiffChunk("data", std::string(64, '\x10'));
std::string Wav(const WavFormat& format)
{
    return Wav(RiffChunk("fmt ", FmtBody(format)) + kSamples);
}
// The fields go in exactly as given, each with its own name and size, so a case can declare a text
// length that does not match the text.
std::string Info(const std::string& fields)
{
    return RiffChunk("LIST", "INFO" + fields);
}
// The declared and the real number of loops are separate so that a case can make them disagree.
// The fixed part is 28 + 4 + 4 = 36 bytes and a loop takes 24, so Sampler(3, 2) gives 84 bytes
// where three loops would need 108.
std::string Sampler(std::size_t loop_count, std::size_t loops_present)
{
    std::string body(28, '\0');
    body += LittleEndian32(loop_count) + LittleEndian32(0);
    for (std::size_t i = 0; i < loops_present; ++i)
        body += LittleEndian32(i) + LittleEndian32(0) + LittleEndian32(0) + LittleEndian32(15)
            + LittleEndian32(0) + LittleEndian32(0);
    return RiffChunk("smpl", body);
}

// A copy of `bytes` with the byte at `at` set.
std::string Patched(std::string bytes, std::size_t at, char value)
{
    // Using at() makes an offset past the end throw, where operator[] would write out of bounds if
    // a fixture became shorter than the case expects.
    bytes.at(at) = value;
    return bytes;
}

// An MPEG audio frame of `header` (4 bytes) and `length` bytes in all, its
// body zeros.
std::string MpegFrame(const std::string& header, std::size_t length)
{
    // The length must be at least 4: below that the unsigned subtraction wraps round to a huge
    // count. A body of zeros cannot contain a second frame header by accident.
    return header + std::string(length - 4, '\0');
}

struct Case {
    // This points to a string literal, so it stays valid after the table that produced the case is
    // gone.
    const char* what;
    SoundFormat format;
    std::string bytes;
};

// GoogleTest finds this overload through the argument's namespace and prints the case's name for
// it, instead of a dump of the struct's bytes. The other case types below have one for the same
// reason.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.what;
}

// ---- Refused content ------------------------------------------------------

class RefusedSound : public ::testing::TestWithParam<Case> { };

// The test passes just when Check throws SoundContentError. A normal return reaches ADD_FAILURE,
// and an exception of another type gets past the handler and fails the test as well.
TEST_P(RefusedSound, ThrowsWithAReason)
{
    try {
        Check(GetParam().format, GetParam().bytes);
        ADD_FAILURE() << "accepted";
    } catch (const SoundContentError& error) {
        // The reason goes to standard error as one line of plain English.
        const std::string reason = error.what();
        EXPECT_NE(reason, "");
        // The range from space to tilde is printable ASCII. It leaves out line breaks, tabs and
        // bytes of 0x80 and above, so a reason that quoted raw bytes of the file could fail here.
        EXPECT_TRUE(std::all_of(reason.begin(), reason.end(), [](char c) { return c >= ' ' && c <= '~'; }))
            << reason;
    }
}

std::vector<Case> BadFilesOfEveryFormat()
{
    // Plain ASCII text has no byte 0xFF, so an MP3 search cannot find the start of a frame header
    // in it.
    const std::string garbage = "This is not a sound file, only some text.\n"s + std::string(400, 'x');
    struct Format {
        SoundFormat format;
        const char* other_format_file; // good content of another format
        std::string magic; // how the format's files begin
    };
    // MIDI and MP3 have two rows because their files can begin in two ways: a bare or a
    // RIFF-wrapped MIDI file, and an MP3 tag or a frame. Six rows give five cases and the row that
    // begins with a frame header gives three, 33 in all.
    const Format formats[] = {
        { SoundFormat::Wav, "tone_200ms.ogg", "RIFF\x24\x00\x00\x00WAVE"s },
        { SoundFormat::Midi, "tone_200ms.wav", "MThd"s },
        { SoundFormat::Midi, "tone_200ms.flac", "RIFF\x24\x00\x00\x00RMID"s },
        { SoundFormat::Mp3, "tone_200ms.wav", "ID3\x03\x00\x00\x00\x00\x00\x10"s },
        { SoundFormat::Mp3, "tone_500ms.mid", "\xFF\xFB\x90\x00"s },
        { SoundFormat::Ogg, "tone_200ms.mp3", "OggS"s },
        { SoundFormat::Flac, "tone_200ms.ogg", "fLaC"s },
    };
    std::vector<Case> cases;
    for (const Format& f : formats) {
        cases.push_back({ "garbage", f.format, garbage });
        cases.push_back({ "empty", f.format, "" });
        cases.push_back({ "other format", f.format, Fixture(f.other_format_file) });
        // An MPEG frame header is all the check reads of frames: what follows
        // it is the decoder's to refuse (see the device's tests).
        if (f.magic[0] != '\xFF') {
            cases.push_back({ "magic then garbage", f.format, f.magic + garbage });
            cases.push_back({ "magic only", f.format, f.magic });
        }
    }
    return cases;
}
INSTANTIATE_TEST_SUITE_P(EveryFormat, RefusedSound, ::testing::ValuesIn(BadFilesOfEveryFormat()));

std::vector<Case> BrokenMidi()
{
    // Played with repetition, the synthesizer would spin on each of these.
    std::string too_many_tracks = Header(1, 128, 96);
    // The header and the number of tracks agree at 128, and a track brings one note-on at tick 0,
    // far below the limit of 1000 events in 100 ms. What remains to be refused is the number of
    // tracks itself; 127 are accepted in the MIDI length cases.
    for (int i = 0; i < 128; ++i)
        too_many_tracks += Track(kQuarterNote);
    // The last rows test limits on playing time and density. In the 50 ms song, 0A is 10 ticks, or
    // 10 * 500 / 96 = 52.1 ms. In the "later 100 ms" row one note at tick 96 is followed by 1000
    // more with delta 0, so 1001 events fall together at 500 ms. The split rows add up over
    // tracks, 500 + 501 and 127 * 8, so counting track by track would miss them.
    const std::vector<std::pair<const char*, std::string>> files = {
        { "header length 5", "MThd"s + BigEndian32(5) + "\x00\x00\x00\x01\x60"s + Track(kQuarterNote) },
        { "header cut short", "MThd"s + BigEndian32(6) + "\x00\x00"s },
        { "format 3", Header(3, 1, 96) + Track(kQuarterNote) },
        { "no tracks in header", Header(0, 0, 96) + Track(kQuarterNote) },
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
        { "one note in a song of 50 ms",
            Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x0A\x80\x3C\x40"s + kEndOfTrack) },
        { "1001 events in the first 100 ms", Header(0, 1, 96) + Track(NotesAtTick0(1001, kEndAfter1s)) },
        { "1001 events in a later 100 ms",
            Header(0, 1, 96) + Track("\x60\x90\x3C\x64"s + NotesAtTick0(1000, kEndAfter1s)) },
        { "1016 events in 100 ms, split over 127 tracks", ManyTracks(127, 8) },
        { "1001 events in 100 ms, split over tracks",
            Header(1, 2, 96) + Track(NotesAtTick0(500, kEndAfter1s))
                + Track(NotesAtTick0(501, kEndOfTrack)) },
        { "larger than the MIDI limit",
            Header(0, 1, 96)
                + Track(
                    "\x00\xFF\x01\x82\x80\x80\x00"s + std::string(kMaxMidiFileBytes, 'a') + kQuarterNote) },
    };
    std::vector<Case> cases;
    // The bytes are copied into the case, while the name is a pointer to a literal. Both therefore
    // outlive the local table.
    for (const auto& [what, bytes] : files)
        cases.push_back({ what, SoundFormat::Midi, bytes });
    return cases;
}
INSTANTIATE_TEST_SUITE_P(BrokenMidi, RefusedSound, ::testing::ValuesIn(BrokenMidi()));

std::vector<Case> UnplayableWav()
{
    // A valid format chunk, shared by the rows that break something else, so that the format is
    // not what gets them refused.
    const std::string fmt = RiffChunk("fmt ", FmtBody({}));
    // Chunk order and exact sizes matter here. A format chunk after an empty chunk, or after an
    // odd chunk with its pad byte, is expected to be refused although the chunk itself is valid.
    // The INAM field declaring 10 bytes has 6 left in its chunk. The metadata row is one byte over
    // its limit, and the sampler rows declare more loops than follow, up to 2^32 - 1, a count that
    // would overflow 32 bits if multiplied by the loop size.
    const std::vector<std::pair<const char*, std::string>> files = {
        { "zero channels (the decoder divides by them)", Fixture("zero_channels.wav") },
        { "nine channels", Wav(WavFormat { 1, 9, 44100, 16 }) },
        { "256 channels (a byte of them is 0)", Wav(WavFormat { 1, 256, 44100, 16 }) },
        { "sample rate 0", Wav(WavFormat { 1, 2, 0, 16 }) },
        { "sample rate 999", Wav(WavFormat { 1, 2, 999, 16 }) },
        { "sample rate past an int", Wav(WavFormat { 1, 2, 0x80000000, 16 }) },
        { "ADPCM", Wav(WavFormat { 2, 2, 44100, 4 }) },
        { "PCM of 12 bits", Wav(WavFormat { 1, 2, 44100, 12 }) },
        { "PCM of 0 bits", Wav(WavFormat { 1, 2, 44100, 0 }) },
        { "float of 64 bits", Wav(WavFormat { 3, 2, 44100, 64 }) },
        { "A-law of 16 bits", Wav(WavFormat { 6, 1, 8000, 16 }) },
        { "extensible of 16 bytes", Wav(RiffChunk("fmt ", FmtBody({ 0xFFFE, 2, 44100, 16 })) + kSamples) },
        { "extensible ADPCM", Wav(RiffChunk("fmt ", Extensible({}, 2)) + kSamples) },
        { "extensible with zero channels",
            Wav(RiffChunk("fmt ", Extensible({ 1, 0, 44100, 16 }, 1)) + kSamples) },
        { "fmt of 14 bytes", Wav(RiffChunk("fmt ", FmtBody({}).substr(0, 14)) + kSamples) },
        { "fmt cut by the end of the file", Wav("fmt "s + LittleEndian32(16) + FmtBody({}).substr(0, 10)) },
        { "no fmt", Wav(kSamples) },
        { "no data", Wav(fmt) },
        { "fmt after an empty chunk (the decoder stops there)", Wav(RiffChunk("JUNK", "") + fmt + kSamples) },
        { "fmt after empty data", Wav(RiffChunk("data", "") + fmt) },
        { "fmt after an odd chunk padded", Wav(RiffChunk("JUNK", "abc") + "\0"s + fmt + kSamples) },
        { "LIST of 2 bytes", Wav(fmt + RiffChunk("LIST", "IN") + kSamples) },
        { "INFO field longer than the chunk's rest",
            Wav(fmt + Info("INAM"s + LittleEndian32(10) + "title\0"s) + kSamples) },
        { "INFO field name at the end", Wav(fmt + Info("xxxxINAM\x04\x00\x00\x00"s) + kSamples) },
        { "INFO text without a closing 0", Wav(fmt + Info("INAM"s + LittleEndian32(4) + "name") + kSamples) },
        { "LIST past the end of the file", Wav(fmt + kSamples + "LIST" + LittleEndian32(40) + "INFO") },
        { "LIST over the metadata limit",
            Wav(fmt + RiffChunk("LIST", std::string(kMaxWavMetadataChunkBytes + 1, '\0')) + kSamples) },
        { "smpl of 20 bytes", Wav(fmt + RiffChunk("smpl", std::string(20, '\0')) + kSamples) },
        { "smpl naming more loops than it has", Wav(fmt + Sampler(3, 2) + kSamples) },
        { "smpl naming 2^32-1 loops", Wav(fmt + Sampler(0xFFFFFFFF, 1) + kSamples) },
    };
    std::vector<Case> cases;
    for (const auto& [what, bytes] : files)
        cases.push_back({ what, SoundFormat::Wav, bytes });
    return cases;
}
INSTANTIATE_TEST_SUITE_P(UnplayableWav, RefusedSound, ::testing::ValuesIn(UnplayableWav()));

std::vector<Case> UnplayableOtherFormats()
{
    // Offsets inside the packet follow the Vorbis identification header: 11 is the channel count,
    // 12 to 15 the sample rate with its lowest byte first, and 28 the two block sizes as powers of
    // two. 8B puts 2^11 = 2048 in the low half for the short block and 2^8 = 256 in the high half
    // for the long one, which is the wrong way round. The page checksum is not recomputed after a
    // patch, so these cases need the check to judge the fields themselves.
    const std::string ogg = Fixture("tone_200ms.ogg"); // one segment: the packet starts at 28
    // STREAMINFO's data starts at offset 8, after the 4-byte magic and a 4-byte block header.
    // Bytes 8 and 9 are the smallest block size. The sample rate takes 20 bits: bytes 18 and 19
    // and the high half of byte 20, so the mask 0x0F clears the rate and keeps the other bits.
    // Byte 4 holds the block type, where 4 is VORBIS_COMMENT. The data is 34 bytes long and ends
    // at 42, so a cut at 30 falls inside it.
    const std::string flac = Fixture("tone_200ms.flac");
    // The fixture begins with a frame, so its second header stands at kToneMp3FrameBytes. In that
    // header, bit 0x04 of byte 2 belongs to the sample rate index, and the top two bits of byte 3
    // are the channel mode, where 0 means stereo.
    const std::string mp3 = Fixture("tone_200ms.mp3");
    // Replaces the fixture's remaining frames in the two cases with a changed second frame. If
    // those frames stayed, the search could go on and find a matching pair among them, and the
    // file would be accepted.
    const std::string junk = "not a frame of any sound, "s + std::string(400, 'x');
    // The MP3 rows with 70000 bytes before the frames lie past the 65536 bytes that are searched
    // after the tags; the accepted table has a row with 65000. The tag "past the end" declares 01
    // 00 in 7-bit bytes, which is 128, with 20 bytes behind it. The size byte 80 has its top bit
    // set, which such a size does not allow.
    return {
        { "Ogg with zero channels", SoundFormat::Ogg, Patched(ogg, 28 + 11, 0) },
        { "Ogg with nine channels", SoundFormat::Ogg, Patched(ogg, 28 + 11, 9) },
        { "Ogg with sample rate 0", SoundFormat::Ogg,
            Patched(Patched(Patched(ogg, 28 + 12, 0), 28 + 13, 0), 28 + 14, 0) },
        { "Ogg with block sizes swapped", SoundFormat::Ogg, Patched(ogg, 28 + 28, static_cast<char>(0x8B)) },
        { "Ogg of another codec", SoundFormat::Ogg, Patched(ogg, 29, 'X') },
        { "Ogg cut in its first page", SoundFormat::Ogg, ogg.substr(0, 40) },
        { "FLAC with sample rate 0", SoundFormat::Flac,
            Patched(Patched(Patched(flac, 18, 0), 19, 0), 20, 0x0F & flac[20]) },
        { "FLAC with blocks of 8 samples", SoundFormat::Flac, Patched(Patched(flac, 8, 0), 9, 8) },
        { "FLAC without STREAMINFO first", SoundFormat::Flac, Patched(flac, 4, 4) },
        { "FLAC cut in STREAMINFO", SoundFormat::Flac, flac.substr(0, 30) },
        { "MP3 tag past the end", SoundFormat::Mp3,
            "ID3\x03\x00\x00\x00\x00\x01\x00"s + std::string(20, '\0') },
        { "MP3 of a tag and no frame", SoundFormat::Mp3, Fixture("id3_only.mp3") + "no frame here" },
        { "MP3 tag size not syncsafe", SoundFormat::Mp3,
            "ID3\x03\x00\x00\x00\x00\x00\x80"s + std::string(200, '\0') },
        // The decoder would say on standard error that it found no stream.
        { "MP3 of one frame", SoundFormat::Mp3, mp3.substr(0, kToneMp3FrameBytes) },
        { "MP3 of one free-format frame", SoundFormat::Mp3,
            ToneMp3AsFreeFormat(mp3).substr(0, kToneMp3FrameBytes) },
        { "MP3 whose second frame has another sample rate", SoundFormat::Mp3,
            Patched(mp3, kToneMp3FrameBytes + 2, static_cast<char>(mp3[kToneMp3FrameBytes + 2] ^ 0x04))
                    .substr(0, 2 * kToneMp3FrameBytes + 1)
                + junk },
        { "MP3 whose second frame is stereo", SoundFormat::Mp3,
            Patched(mp3, kToneMp3FrameBytes + 3, 0x04).substr(0, 2 * kToneMp3FrameBytes + 1) + junk },
        { "MP3 of a tag and 70000 bytes of padding before its frames", SoundFormat::Mp3,
            Fixture("id3_only.mp3") + std::string(70000, '\0') + mp3 },
        { "MP3 of a false header and 70000 bytes before its frames", SoundFormat::Mp3,
            "\xFF\xF3\x40\xC4"s + std::string(70000, 'j') + mp3 },
    };
}
INSTANTIATE_TEST_SUITE_P(UnplayableOtherFormats, RefusedSound, ::testing::ValuesIn(UnplayableOtherFormats()));

// The reason says what is wrong with the file, with the numbers it read.
struct Reason {
    const char* what;
    SoundFormat format;
    std::string bytes;
    // The complete expected message. A changed word or number format in the check has to be
    // changed here too.
    const char* reason;
};

void PrintTo(const Reason& r, std::ostream* out)
{
    *out << r.what;
}

class RefusalReason : public ::testing::TestWithParam<Reason> { };

TEST_P(RefusalReason, SaysWhatIsWrong)
{
    try {
        Check(GetParam().format, GetParam().bytes);
        ADD_FAILURE() << "accepted";
    } catch (const SoundContentError& error) {
        // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare their
        // addresses.
        EXPECT_STREQ(error.what(), GetParam().reason);
    }
}

std::vector<Reason> Reasons()
{
    const std::string ogg = Fixture("tone_200ms.ogg");
    const std::string flac = Fixture("tone_200ms.flac");
    // Some numbers are worked out by the check, not read from the file. The 50 ms song has 10
    // ticks, 52.08 ms, and is reported as 53 because lengths are rounded up. In the MP3 row the
    // header FF FB 90 00 means a frame of 417 bytes, and at offset 417 of the 604 there is an x
    // instead of a second header. The 4096 in the FLAC message is the fixture's own largest block
    // size, left unpatched.
    return {
        { "empty", SoundFormat::Wav, "", "the file is empty" },
        { "other format", SoundFormat::Flac, ogg, "the content is not FLAC" },
        { "WAV of zero channels", SoundFormat::Wav, Fixture("zero_channels.wav"),
            "WAV fmt chunk says 0 channels; 1 to 8 can be played" },
        { "WAV of sample rate 999", SoundFormat::Wav, Wav(WavFormat { 1, 2, 999, 16 }),
            "WAV fmt chunk says a sample rate of 999 Hz; 1000 to 384000 Hz can be played" },
        { "WAV of ADPCM", SoundFormat::Wav, Wav(WavFormat { 2, 2, 44100, 4 }),
            "WAV sample format 2 of 4 bits cannot be played" },
        { "WAV fmt of 14 bytes", SoundFormat::Wav,
            Wav(RiffChunk("fmt ", FmtBody({}).substr(0, 14)) + kSamples),
            "WAV fmt chunk is 14 bytes, shorter than 16" },
        { "WAV without data", SoundFormat::Wav, Wav(RiffChunk("fmt ", FmtBody({}))),
            "WAV file has no data chunk" },
        { "Ogg of nine channels", SoundFormat::Ogg, Patched(ogg, 28 + 11, 9),
            "Vorbis header says 9 channels; 1 to 8 can be played" },
        { "FLAC of blocks of 8 samples", SoundFormat::Flac, Patched(Patched(flac, 8, 0), 9, 8),
            "FLAC STREAMINFO says blocks of 8 to 4096 samples; the smallest must be at least 16 and no "
            "larger "
            "than the largest" },
        { "MP3 of a frame and no other", SoundFormat::Mp3, "\xFF\xFB\x90\x00"s + std::string(600, 'x'),
            "MP3 file has no MPEG audio frame followed by another where it ends, within 65536 bytes after "
            "its "
            "tags" },
        // The FLAC library hands the mixer an empty comment as no string.
        { "FLAC of an empty comment", SoundFormat::Flac, Patched(flac, 86, 0),
            "FLAC VORBIS_COMMENT block holds an empty comment" },
        { "MIDI format 3", SoundFormat::Midi, Header(3, 1, 96) + Track(kQuarterNote),
            "MIDI format 3 is none of 0, 1, 2" },
        { "MIDI of fewer tracks than the header", SoundFormat::Midi, Header(1, 2, 96) + Track(kQuarterNote),
            "MIDI file has fewer tracks than its header says" },
        { "MIDI tempo of two bytes", SoundFormat::Midi,
            Header(0, 1, 96) + Track("\x00\xFF\x51\x02\x07\xA1"s + kQuarterNote),
            "MIDI meta event has 2 data bytes, not 3" },
        { "MIDI song of 50 ms", SoundFormat::Midi,
            Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x0A\x80\x3C\x40"s + kEndOfTrack),
            "MIDI song is too short (53 ms, less than 100 ms)" },
    };
}
INSTANTIATE_TEST_SUITE_P(Reasons, RefusalReason, ::testing::ValuesIn(Reasons()));

// ---- ID3 tags the mixer reads ----------------------------------------------

// The mixer's tag reader copies the title, artist, album and copyright out of
// a 1024-byte buffer by the size each frame declares, and UTF-8 text up to a
// zero byte: what would make it read past the buffer is refused, in an MP3
// file's tag and in a WAV file's "id3 " chunk alike.
std::string Synchsafe(std::size_t value)
{
    // Splits the value into four bytes of 7 bits, highest first, leaving the top bit of each
    // clear. For 2006 = 15 * 128 + 86 the result is 00 00 0F 56. Bits from 2^28 upwards would be
    // lost.
    std::string bytes;
    for (int shift = 21; shift >= 0; shift -= 7)
        bytes += static_cast<char>(value >> shift & 0x7F);
    return bytes;
}

std::string Id3Frame(const std::string& key, const std::string& body, int version = 3)
{
    // Version 2.4 writes frame sizes in 7-bit bytes, version 2.3 as a plain 32-bit number: 2000 is
    // 00 00 0F 50 in the first and 00 00 07 D0 in the second. The size leaves out the 10-byte
    // frame header but includes the body's leading text encoding byte.
    return key + (version == 4 ? Synchsafe(body.size()) : BigEndian32(body.size())) + "\0\0"s + body;
}

std::string Id3Tag(const std::string& frames, int version = 3)
{
    // The tag's own size is in 7-bit bytes for both versions and leaves out the 10 bytes of this
    // header. The version has to match the one given to Id3Frame, or the frame sizes would be read
    // in the wrong form.
    return "ID3"s + static_cast<char>(version) + "\0\0"s + Synchsafe(frames.size()) + frames;
}

struct TagCase {
    const char* what;
    SoundFormat format;
    std::string bytes;
    const char* refusal; // nullptr: accepted
};

void PrintTo(const TagCase& c, std::ostream* out)
{
    *out << c.what;
}

class MixerTagReader : public ::testing::TestWithParam<TagCase> { };

TEST_P(MixerTagReader, IsNeverMadeToReadPastItsBuffer)
{
    // A reference is enough, since GoogleTest keeps the parameter for the whole test.
    const TagCase& c = GetParam();
    // A null refusal is handled first and returns, because EXPECT_STREQ below needs an exception
    // to compare with.
    if (c.refusal == nullptr) {
        EXPECT_NO_THROW(Check(c.format, c.bytes));
        return;
    }
    try {
        Check(c.format, c.bytes);
        ADD_FAILURE() << "accepted";
    } catch (const SoundContentError& error) {
        EXPECT_STREQ(error.what(), c.refusal);
    }
}

std::vector<TagCase> TagCases()
{
    const std::string mp3 = Fixture("tone_200ms.mp3");
    // The encoding byte, 0 for Latin-1, counts in the frame's size: 1 + 1022 = 1023, the largest
    // text frame accepted. Adding one letter gives the refused 1024.
    const std::string latin1_1023 = "\0"s + std::string(1022, 'a');
    // A frame of 1024 bytes or more fills the buffer; the reader looks for
    // the next frame at its start plus its size, so here 10 bytes short of
    // its data's end, where the title frame starts.
    const std::string long_private = "PRIV"s + BigEndian32(1100) + "\0\0"s + std::string(1090, 'x');
    std::string many_small_frames;
    // A frame is 10 + 13 = 23 bytes, so 7000 of them put the title 161000 bytes into the tag.
    for (int i = 0; i < 7000; ++i)
        many_small_frames += Id3Frame("PRIV", "0123456789abc");
    const char* const kTitle1024
        = "ID3 tag's TIT2 frame is 1024 bytes; the mixer reads text frames of less than 1024";
    const char* const kUtf8PastBuffer
        = "ID3 tag's TIT2 frame holds UTF-8 text that the mixer would read past its frame buffer";
    const std::string wav_head = "RIFF\x24\x00\x00\x00WAVE"s;
    // Puts the tag before the samples, in an 8-bit mono file at 8 kHz. Passing an empty string for
    // the samples gives a data chunk of size 0, the case in which the title's size no longer
    // matters.
    const auto wav_with_id3 = [&](const std::string& tag, const std::string& samples = "\x80\x80\x80\x80") {
        const std::string fmt = "fmt "s + LittleEndian32(16) + LittleEndian16(1) + LittleEndian16(1)
            + LittleEndian32(8000) + LittleEndian32(8000) + LittleEndian16(1) + LittleEndian16(8);
        // No pad byte follows the tag. With a title of 1023 bytes the tag is 10 + 10 + 1023 = 1043
        // bytes, an odd number, and the file is still to be accepted with its data chunk directly
        // behind.
        const std::string chunks = fmt + "id3 "s + LittleEndian32(tag.size()) + tag + "data"s
            + LittleEndian32(samples.size()) + samples;
        return "RIFF"s + LittleEndian32(4 + chunks.size()) + "WAVE"s + chunks;
    };
    // In the UTF-8 rows \3 is the encoding byte and the title starts with the letter a; an octal
    // escape stops there, while a hexadecimal one would swallow the letter. The version 2.2 row is
    // built by hand because its frame header is 6 bytes, with a 3-byte size: 07 D0 is 2000, and 6
    // + 2000 gives the tag size 2006. That title is accepted at a length refused in the later
    // versions.
    return {
        { "title of 1023 bytes", SoundFormat::Mp3, Id3Tag(Id3Frame("TIT2", latin1_1023)) + mp3, nullptr },
        { "title of 1024 bytes", SoundFormat::Mp3, Id3Tag(Id3Frame("TIT2", latin1_1023 + "a")) + mp3,
            kTitle1024 },
        { "artist of 2000 bytes in version 2.4", SoundFormat::Mp3,
            Id3Tag(Id3Frame("TPE1", std::string(2000, 'b'), 4), 4) + mp3,
            "ID3 tag's TPE1 frame is 2000 bytes; the mixer reads text frames of less than 1024" },
        // The size is what counts, not the bytes there.
        { "album declaring 5 MB in a short tag", SoundFormat::Mp3,
            Id3Tag("TALB"s + BigEndian32(5'000'000) + "\0\0\0abc"s) + mp3,
            "ID3 tag's TALB frame is 5000000 bytes; the mixer reads text frames of less than 1024" },
        { "picture of 5000 bytes", SoundFormat::Mp3, Id3Tag(Id3Frame("APIC", std::string(5000, 'p'))) + mp3,
            nullptr },
        { "version 2.2 title of 2000 bytes", SoundFormat::Mp3,
            "ID3\x02\x00\x00"s + Synchsafe(2006) + "TT2"s + "\x00\x07\xD0"s + std::string(2000, 'c') + mp3,
            nullptr },
        { "UTF-8 title without its zero byte", SoundFormat::Mp3,
            Id3Tag(Id3Frame("TIT2", "\3a title of its own"s)) + mp3, nullptr },
        // The long frame before it left bytes that are not zero in the whole
        // buffer: the title's copy runs on through them.
        { "UTF-8 title without its zero byte after a long frame", SoundFormat::Mp3,
            Id3Tag(long_private + Id3Frame("TIT2", "\3a title of its own"s)) + mp3, kUtf8PastBuffer },
        { "UTF-8 title with its zero byte after a long frame", SoundFormat::Mp3,
            Id3Tag(long_private + Id3Frame("TIT2", "\3a title of its own\0"s)) + mp3, nullptr },
        { "WAV id3 chunk with a title of 1024 bytes", SoundFormat::Wav,
            wav_with_id3(Id3Tag(Id3Frame("TIT2", latin1_1023 + "a"))), kTitle1024 },
        { "WAV id3 chunk with a title of 1023 bytes", SoundFormat::Wav,
            wav_with_id3(Id3Tag(Id3Frame("TIT2", latin1_1023))), nullptr },
        // The walk goes on through a tag far longer than one read of it.
        { "title of 1024 bytes after 7000 small frames", SoundFormat::Mp3,
            Id3Tag(many_small_frames + Id3Frame("TIT2", latin1_1023 + "a")) + mp3, kTitle1024 },
        { "title of 1023 bytes after 7000 small frames", SoundFormat::Mp3,
            Id3Tag(many_small_frames + Id3Frame("TIT2", latin1_1023)) + mp3, nullptr },
        // A sound of length 0 never reaches the mixer, nor its tag reader.
        { "MP3 of a tag with a title of 1024 bytes and no frame", SoundFormat::Mp3,
            Id3Tag(Id3Frame("TIT2", latin1_1023 + "a")), nullptr },
        { "WAV without samples, its id3 chunk with a title of 1024 bytes", SoundFormat::Wav,
            wav_with_id3(Id3Tag(Id3Frame("TIT2", latin1_1023 + "a")), ""), nullptr },
    };
}
INSTANTIATE_TEST_SUITE_P(Frames, MixerTagReader, ::testing::ValuesIn(TagCases()));

// ---- MP3 frame lengths ----------------------------------------------------

// The decoder takes a header for the start of a stream only when another
// header of the stream stands where the header's frame ends, so each
// version's and layer's length must be exact.
struct FrameKind {
    const char* what;
    std::string header;
    // The expected value, worked out independently of the check, so that a wrong table entry or
    // rounding there shows up.
    std::size_t length; // in bytes, the header's own included
};

void PrintTo(const FrameKind& f, std::ostream* out)
{
    *out << f.what;
}

class Mp3FrameLength : public ::testing::TestWithParam<FrameKind> { };

TEST_P(Mp3FrameLength, IsWhereTheNextFrameMustStart)
{
    const FrameKind& kind = GetParam();
    const std::string frame = MpegFrame(kind.header, kind.length);
    // Two identical frames are the shortest proof: the second header stands exactly where the
    // first frame ends.
    EXPECT_NO_THROW(Check(SoundFormat::Mp3, frame + frame));
    // The second frame needs no body, just its header in the right place.
    EXPECT_NO_THROW(Check(SoundFormat::Mp3, frame + kind.header)) << "a second frame cut short";
    EXPECT_THROW(Check(SoundFormat::Mp3, frame), SoundContentError) << "one frame";
    // The second frame is a valid one too, but nothing follows it, so it cannot become the start
    // of a stream in place of the first.
    EXPECT_THROW(Check(SoundFormat::Mp3, frame + '\0' + frame), SoundContentError) << "a byte late";
    // Dropping the first frame's last byte moves the second header to length - 1. With the case
    // above, this pins the length from both sides.
    EXPECT_THROW(Check(SoundFormat::Mp3, frame.substr(0, kind.length - 1) + frame), SoundContentError)
        << "a byte early";
}

INSTANTIATE_TEST_SUITE_P(VersionsAndLayers, Mp3FrameLength,
    ::testing::Values(FrameKind { "MPEG-1 layer III, 128 kbit/s, 44.1 kHz", "\xFF\xFB\x90\x00"s, 417 },
        FrameKind { "MPEG-1 layer III, padded", "\xFF\xFB\x92\x00"s, 418 },
        FrameKind { "MPEG-1 layer II, 192 kbit/s, 48 kHz", "\xFF\xFD\xA4\x00"s, 576 },
        FrameKind {
            "MPEG-1 layer I, 32 kbit/s, 44.1 kHz, padded by a slot of 4 bytes", "\xFF\xFF\x12\x00"s, 36 },
        FrameKind { "MPEG-2 layer I, 32 kbit/s, 22.05 kHz", "\xFF\xF7\x10\x00"s, 68 },
        FrameKind { "MPEG-2 layer II, 64 kbit/s, 24 kHz", "\xFF\xF5\x84\x00"s, 384 },
        FrameKind { "MPEG-2 layer III, 32 kbit/s, 22.05 kHz, mono", "\xFF\xF3\x40\xC4"s, 104 },
        FrameKind { "MPEG-2.5 layer III, 8 kbit/s, 8 kHz", "\xFF\xE3\x18\x00"s, 72 },
        FrameKind {
            "MPEG-2.5 layer II, 160 kbit/s, 8 kHz, padded: the longest", "\xFF\xE5\xEA\x00"s, 2881 }));

// ---- Accepted content -----------------------------------------------------

struct Accepted {
    const char* what;
    SoundFormat format;
    std::string bytes;
    // Having no value differs from 0: 0 means the check already knows that there is nothing to
    // play.
    std::optional<std::int32_t> length_ms; // nothing: the decoder tells
};

void PrintTo(const Accepted& c, std::ostream* out)
{
    *out << c.what;
}

class AcceptedSound : public ::testing::TestWithParam<Accepted> { };

TEST_P(AcceptedSound, HasItsKnownLength)
{
    const Accepted& sound = GetParam();
    const SoundContent content = Check(sound.format, sound.bytes);
    // Compares the optionals themselves, so an unknown length and a length of 0 do not pass for
    // each other.
    EXPECT_EQ(content.length_ms, sound.length_ms);
    // The sounds in these tables are not wrapped in another file, so the content is the whole
    // file. Wrapped MIDI, where the offset moves, has its own test below.
    EXPECT_EQ(content.offset, 0u);
    EXPECT_EQ(content.size, sound.bytes.size());
    if (sound.format == SoundFormat::Midi)
        EXPECT_EQ(std::string(content.midi.begin(), content.midi.end()), sound.bytes);
    else
        EXPECT_TRUE(content.midi.empty());
}

std::vector<Accepted> GoodFiles()
{
    // Shared by the WAV rows that vary what comes after the format chunk.
    const std::string fmt = RiffChunk("fmt ", FmtBody({}));
    // Patched below to DD, which sets both Vorbis block sizes to 2^13 = 8192. Equal sizes are in
    // order; the refused table has the short one larger than the long one.
    const std::string ogg = Fixture("tone_200ms.ogg");
    // Several rows are neighbours of refused ones. An INFO field declaring 65536 bytes is
    // accepted, while one declaring 10 with 6 left is not. Data declaring 1000 bytes with 10
    // present counts as cut short, not broken. For the false MP3 header the next one would have to
    // stand at 104, which is 50 bytes into the fixture, so the search moves on. Frames may change
    // bitrate: A0 means 160 kbit/s, and 144 * 160000 / 44100 = 522.
    return {
        { "WAV fixture", SoundFormat::Wav, Fixture("tone_200ms.wav"), std::nullopt },
        { "Ogg fixture", SoundFormat::Ogg, ogg, std::nullopt },
        { "FLAC fixture", SoundFormat::Flac, Fixture("tone_200ms.flac"), std::nullopt },
        { "MP3 fixture", SoundFormat::Mp3, Fixture("tone_200ms.mp3"), std::nullopt },
        { "MIDI fixture", SoundFormat::Midi, Fixture("tone_500ms.mid"), 500 },
        { "WAV mono 8-bit 8 kHz", SoundFormat::Wav, Wav(WavFormat { 1, 1, 8000, 8 }), std::nullopt },
        { "WAV 8 channels 24-bit 384 kHz", SoundFormat::Wav, Wav(WavFormat { 1, 8, 384000, 24 }),
            std::nullopt },
        { "WAV float", SoundFormat::Wav, Wav(WavFormat { 3, 2, 48000, 32 }), std::nullopt },
        { "WAV mu-law", SoundFormat::Wav, Wav(WavFormat { 7, 1, 8000, 8 }), std::nullopt },
        { "WAV extensible PCM", SoundFormat::Wav, Wav(RiffChunk("fmt ", Extensible({}, 1)) + kSamples),
            std::nullopt },
        { "WAV with INFO and smpl", SoundFormat::Wav,
            Wav(fmt + Info("INAM"s + LittleEndian32(6) + "title\0"s + "IART"s + LittleEndian32(2) + "a\0"s)
                + Sampler(2, 2) + kSamples),
            std::nullopt },
        { "WAV with INFO field length past the chunk (skipped)", SoundFormat::Wav,
            Wav(fmt + Info("INAM"s + LittleEndian32(0x10000) + "\0\0\0\0"s) + kSamples), std::nullopt },
        { "WAV with data cut by the end of the file", SoundFormat::Wav,
            Wav(fmt + "data" + LittleEndian32(1000) + std::string(10, '\x10')), std::nullopt },
        { "WAV with chunks after the data", SoundFormat::Wav, Wav(fmt + kSamples + Info("")), std::nullopt },
        { "Ogg with the largest block sizes", SoundFormat::Ogg,
            Patched(ogg, 28 + 28, static_cast<char>(0xDD)), std::nullopt },
        { "MP3 of a tag, padding and frames", SoundFormat::Mp3,
            Fixture("id3_only.mp3") + std::string(65000, '\0') + Fixture("tone_200ms.mp3"), std::nullopt },
        { "MP3 of a tag and frames", SoundFormat::Mp3,
            "ID3\x04\x00\x00\x00\x00\x00\x04"s + "\0\0\0\0"s + Fixture("tone_200ms.mp3"), std::nullopt },
        { "MP3 of frames of zeros, not taken for a tag's padding", SoundFormat::Mp3,
            MpegFrame("\xFF\xFB\x90\x00"s, 417) + MpegFrame("\xFF\xFB\x90\x00"s, 417), std::nullopt },
        { "MP3 of a tag, an Info frame and padded frames", SoundFormat::Mp3,
            Fixture("id3_only.mp3") + ToneMp3InfoFrame(Fixture("tone_200ms.mp3")) + Fixture("tone_200ms.mp3"),
            std::nullopt },
        { "MP3 of free-format frames", SoundFormat::Mp3, ToneMp3AsFreeFormat(Fixture("tone_200ms.mp3")),
            std::nullopt },
        { "MP3 whose frames change bitrate and stereo mode", SoundFormat::Mp3,
            MpegFrame("\xFF\xFB\x90\x00"s, 417) + MpegFrame("\xFF\xFB\xA0\x40"s, 522), std::nullopt },
        // The decoder looks on past a header that is not followed by a frame.
        { "MP3 whose first header is a false one", SoundFormat::Mp3,
            "\xFF\xF3\x40\xC4"s + std::string(50, 'j') + Fixture("tone_200ms.mp3"), std::nullopt },
    };
}
INSTANTIATE_TEST_SUITE_P(GoodFiles, AcceptedSound, ::testing::ValuesIn(GoodFiles()));

// A sound of length 0 is never handed to the decoders: the device keeps it
// silent.
std::vector<Accepted> SoundsWithoutSamples()
{
    const std::string fmt = RiffChunk("fmt ", FmtBody({}));
    // A tag with no frame behind it: a known length of 0 as long as nothing but tags or zero
    // padding follows. With text after it, the refused table expects an error.
    const std::string id3_only = Fixture("id3_only.mp3");
    // Length 0 takes precedence over other limits: 5000 notes at tick 0 are far above 1000 events
    // in 100 ms, yet the song is accepted because it ends at once. The footer row has a 10-byte
    // header, 2 bytes of data and a 10-byte footer that the declared size of 2 leaves out. The
    // ID3v1 tag is 3 + 125 = 128 bytes.
    return {
        { "MP3 of an ID3 tag and zero padding", SoundFormat::Mp3, id3_only + std::string(300, '\0'), 0 },
        { "WAV fixture", SoundFormat::Wav, Fixture("no_samples.wav"), 0 },
        { "WAV whose data header ends the file", SoundFormat::Wav, Wav(fmt + "data" + LittleEndian32(1000)),
            0 },
        { "MP3 of an ID3 tag only", SoundFormat::Mp3, id3_only, 0 },
        { "MP3 of two ID3 tags", SoundFormat::Mp3, id3_only + id3_only, 0 },
        { "MP3 of an ID3 tag with a footer", SoundFormat::Mp3,
            "ID3\x04\x00\x10\x00\x00\x00\x02\0\0"s + "3DI\x04\x00\x10\x00\x00\x00\x02"s, 0 },
        { "MP3 of ID3v2 and ID3v1 tags", SoundFormat::Mp3, id3_only + "TAG" + std::string(125, ' '), 0 },
        { "MIDI ending at once", SoundFormat::Midi, Header(0, 1, 96) + Track(kEndOfTrack), 0 },
        { "MIDI of an empty track", SoundFormat::Midi, Header(0, 1, 96) + Track(""), 0 },
        { "MIDI of notes at tick 0", SoundFormat::Midi,
            Header(0, 1, 96) + Track("\x00\x90\x3C\x64\x00\x80\x3C\x40"s), 0 },
        { "MIDI of 5000 notes at tick 0", SoundFormat::Midi,
            Header(0, 1, 96) + Track(NotesAtTick0(5000, kEndOfTrack)), 0 },
    };
}
INSTANTIATE_TEST_SUITE_P(WithoutSamples, AcceptedSound, ::testing::ValuesIn(SoundsWithoutSamples()));

// The expected lengths are ticks * tempo / division, rounded up to whole milliseconds. At the
// default 500000 us a quarter and division 96 a tick is 5.21 ms, so 1 tick gives 6 ms. In the "100
// ms" song, 13 hex plus 1 is 20 ticks, 104.2 ms, given as 105; one tick less would be 98.96 ms,
// below the limit.
std::vector<Accepted> MidiLengthFollowsTheTempo()
{
    // Tempo changes split a song into stretches. "Halfway" has 96 ticks at 500 ms a quarter and 96
    // at 250, so 500 + 250 = 750. From another track at tick 48 it is 250 + 125 = 375. The
    // substr(1) calls drop an event's zero delta so that another can take its place: with 14 hex,
    // 20 ticks, the second thousand notes starts at 104.2 ms, outside the first 100 ms, and 1000
    // ms more give 1105.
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
    };
    // The MIDI format is the same for the whole table, so it is filled in here and the rows stay
    // short.
    std::vector<Accepted> cases;
    for (const auto& [what, bytes, ms] : files)
        cases.push_back({ what, SoundFormat::Midi, bytes, ms });
    return cases;
}
INSTANTIATE_TEST_SUITE_P(MidiLength, AcceptedSound, ::testing::ValuesIn(MidiLengthFollowsTheTempo()));

TEST(RiffMidi, IsUnwrappedToItsStandardMidiData)
{
    const std::string smf = Fixture("tone_500ms.mid");
    // The declared size is 3 and the pad byte is not counted in it, so the chunk takes 4 + 4 + 3 +
    // 1 = 12 bytes. A reader that did not skip the padding would look for the data chunk one byte
    // early.
    const std::string info = "INFO"s + LittleEndian32(3) + "abc\0"s; // an odd chunk, padded
    for (const std::string& chunks_before : { ""s, info }) {
        SCOPED_TRACE(chunks_before.size());
        const std::string rmid = WrapInRmid(smf, chunks_before);
        const SoundContent content = Check(SoundFormat::Midi, rmid);
        // The 20 bytes are RIFF and its size (8), RMID (4), and the data chunk's name and size
        // (8). With the extra chunk in front the offset is 32.
        EXPECT_EQ(content.offset, 20 + chunks_before.size());
        EXPECT_EQ(content.size, smf.size());
        // The MIDI bytes returned are the inner file alone, without the wrapper, and match the
        // fixture byte for byte.
        EXPECT_EQ(std::string(content.midi.begin(), content.midi.end()), smf);
        EXPECT_EQ(content.length_ms, 500);
    }
}

TEST(MidiSizeLimit, AFileOfTheLimitIsReadAndOneByteMoreIsNot)
{
    // A text event fills the file up to the size wanted.
    const auto song = [](std::size_t size) {
        // The bytes around the text: file header 14, track header 8, the event's delta, FF and
        // type 3, its length 4, and the 12 of kQuarterNote, 41 in all. A size below that would
        // wrap the subtraction on the next line.
        const std::size_t fixed = 14 + 8 + 3 + 4 + kQuarterNote.size();
        const std::size_t text = size - fixed;
        // The length is written in four bytes whatever its value, with the top bit set on the
        // first three to say that more follow. A shorter form for small values would change the
        // fixed count above. Four bytes hold less than 2^28.
        const std::string length
            = { static_cast<char>(0x80 | (text >> 21 & 0x7F)), static_cast<char>(0x80 | (text >> 14 & 0x7F)),
                  static_cast<char>(0x80 | (text >> 7 & 0x7F)), static_cast<char>(text & 0x7F) };
        const std::string bytes
            = Header(0, 1, 96) + Track("\x00\xFF\x01"s + length + std::string(text, 't') + kQuarterNote);
        // Guards the arithmetic above: if a builder changed its size, the limit would otherwise be
        // tested at the wrong place without notice.
        EXPECT_EQ(bytes.size(), size);
        return bytes;
    };
    // The text event has delta 0 and adds no time, so the length stays that of the quarter note.
    EXPECT_EQ(Check(SoundFormat::Midi, song(kMaxMidiFileBytes)).length_ms, 500);
    EXPECT_THROW(Check(SoundFormat::Midi, song(kMaxMidiFileBytes + 1)), SoundContentError);
}

// The check reads headers, not whole files: a WAV's samples are never read.
TEST(SoundBytes, TheCheckReadsOnlyHeadersOfAStreamedSound)
{
    // Passes reads on to the in-memory reader and adds up how much was asked for. It goes in
    // through the SoundBytes interface, the way a source that is not held in memory would.
    class CountingBytes final : public SoundBytes {
    public:
        // Keeps a view and not a copy, so the string passed in has to outlive this object.
        explicit CountingBytes(const std::string& bytes)
            : bytes_(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
        {
        }
        std::uint64_t Size() const override { return bytes_.Size(); }
        std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) override
        {
            // Counts the bytes requested, not those returned, so a large request that the end of
            // the file cuts short would still show.
            read += count;
            return bytes_.Read(offset, count);
        }
        std::size_t read = 0;

    private:
        SoundBytesInMemory bytes_;
    };
    // Before the samples come 12 bytes of RIFF header, 24 of format chunk and 8 of data header, 44
    // together. The samples are 1 MiB, so reading even a small part of them would pass the bound
    // below.
    const std::string wav
        = Wav(RiffChunk("fmt ", FmtBody({})) + RiffChunk("data", std::string(1 << 20, '\x10')));
    CountingBytes file(wav);
    // This tests whether the optional has a value, not whether the length is 0; a known length of
    // 0 would fail here.
    EXPECT_FALSE(CheckSoundContent(SoundFormat::Wav, file).length_ms);
    // The bound is above the 44 header bytes to leave room for reading some of them twice.
    EXPECT_LT(file.read, 100u);
}

TEST(SoundBytes, InMemoryReadsStopAtTheEnd)
{
    const std::string text = "abcdef";
    SoundBytesInMemory bytes(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    EXPECT_EQ(bytes.Size(), 6u);
    EXPECT_EQ(bytes.Read(2, 3), (std::vector<std::uint8_t> { 'c', 'd', 'e' }));
    // A count past the end is cut to what is left, so callers have to look at the size of the
    // result.
    EXPECT_EQ(bytes.Read(4, 10), (std::vector<std::uint8_t> { 'e', 'f' }));
    // An offset at the end or beyond it gives an empty result instead of an error.
    EXPECT_TRUE(bytes.Read(6, 1).empty());
    EXPECT_TRUE(bytes.Read(100, 1).empty());
}

TEST(SoundFormatOfName, FollowsTheExtensionWithoutRegardToCase)
{
    EXPECT_EQ(SoundFormatOfName("TONE.WAV"), SoundFormat::Wav);
    EXPECT_EQ(SoundFormatOfName("a/Tone.Mid"), SoundFormat::Midi);
    EXPECT_EQ(SoundFormatOfName("tone.midi"), SoundFormat::Midi);
    EXPECT_EQ(SoundFormatOfName("tone.rmi"), SoundFormat::Midi);
    EXPECT_EQ(SoundFormatOfName("tone.Mp3"), SoundFormat::Mp3);
    EXPECT_EQ(SoundFormatOfName("tone.OGG"), SoundFormat::Ogg);
    EXPECT_EQ(SoundFormatOfName("tone.flac"), SoundFormat::Flac);
    // The last extension alone decides, and it has to match completely: "tone.wav.bak" is not a
    // WAV file, and "tone.wa" is not taken for the start of one.
    for (const char* name : { "tone.xyz", "tone", "tone.wav.bak", "tone.aiff", "tone.wa" })
        EXPECT_EQ(SoundFormatOfName(name), std::nullopt) << name;
}

} // namespace
} // namespace pavo
