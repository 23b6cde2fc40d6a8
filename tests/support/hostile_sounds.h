#pragma once

// Sound files made to break decoders (each once crashed, hung or bloated the
// player, when SDL2_mixer decoded): a FLAC whose frames change their channels
// after the first, FLACs with loop tags that make no sense, a chained Ogg
// whose second link says 1 Hz (or 6 channels), and a one-sample FLAC behind
// a seek table of placeholders as large as a block may be.

#include "support/sound_table.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace pavo::testing {

namespace hostile {

inline std::uint32_t OggCrc(const std::string& page)
{
    std::uint32_t crc = 0;
    for (const char c : page) {
        crc ^= static_cast<std::uint32_t>(static_cast<unsigned char>(c)) << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc & 0x80000000u ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
    }
    return crc;
}

// The Ogg file's pages.
inline std::vector<std::string> OggPages(const std::string& ogg)
{
    std::vector<std::string> pages;
    for (std::size_t at = 0; at + 27 <= ogg.size() && ogg.compare(at, 4, "OggS") == 0;) {
        const std::size_t segments = static_cast<unsigned char>(ogg[at + 26]);
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i)
            body += static_cast<unsigned char>(ogg[at + 27 + i]);
        const std::size_t length = 27 + segments + body;
        pages.push_back(ogg.substr(at, length));
        at += length;
    }
    return pages;
}

// `ogg` followed by itself as a second link of another serial number, whose
// identification header says `rate` and `channels`.
inline std::string Chained(const std::string& ogg, std::uint32_t rate, int channels)
{
    std::string chain = ogg;
    bool first = true;
    for (std::string page : OggPages(ogg)) {
        page.replace(14, 4, sound_table::Le32(0x5EC0DD));
        if (first) {
            const std::size_t packet = 27 + static_cast<unsigned char>(page[26]);
            page[packet + 11] = static_cast<char>(channels);
            page.replace(packet + 12, 4, sound_table::Le32(rate));
            first = false;
        }
        page.replace(22, 4, std::string(4, '\0'));
        page.replace(22, 4, sound_table::Le32(OggCrc(page)));
        chain += page;
    }
    return chain;
}

// Where a FLAC file's metadata ends and its first frame starts.
inline std::size_t FirstFrame(const std::string& flac)
{
    std::size_t at = 4;
    for (;;) {
        const auto header = static_cast<unsigned char>(flac[at]);
        const std::size_t length = static_cast<unsigned char>(flac[at + 1]) << 16
            | static_cast<unsigned char>(flac[at + 2]) << 8 | static_cast<unsigned char>(flac[at + 3]);
        at += 4 + length;
        if (header & 0x80)
            return at;
    }
}

// Where the frame numbered 1 starts, found by its header's first 5 bytes.
inline std::size_t SecondFrame(const std::string& flac)
{
    const std::size_t first = FirstFrame(flac);
    std::string header = flac.substr(first, 4) + '\x01';
    // The channel bits differ between a stereo and a mono file: match the rest.
    for (std::size_t at = first + 4; at + 5 <= flac.size(); ++at) {
        if (flac.compare(at, 3, header, 0, 3) == 0 && (flac[at + 3] & 0x0F) == (header[3] & 0x0F)
            && flac[at + 4] == '\x01')
            return at;
    }
    return std::string::npos;
}

// `flac` with a SEEKTABLE block of `points` placeholders after its STREAMINFO.
inline std::string WithPlaceholderSeekTable(const std::string& flac, std::size_t points)
{
    const bool last = (static_cast<unsigned char>(flac[4]) & 0x80) != 0;
    std::string out = flac.substr(0, 42);
    out[4] = static_cast<char>(flac[4] & 0x7F);
    const std::size_t length = points * 18;
    out += static_cast<char>(3 | (last ? 0x80 : 0));
    out += static_cast<char>(length >> 16 & 0xFF);
    out += static_cast<char>(length >> 8 & 0xFF);
    out += static_cast<char>(length & 0xFF);
    for (std::size_t i = 0; i < points; ++i)
        out += std::string(8, '\xFF') + std::string(10, '\0');
    return out + flac.substr(42);
}

} // namespace hostile

struct HostileSound {
    std::string file;
    bool plays; // false: refused at its cue
};

// Writes them into `folder` (sox and flac must be installed).
inline std::vector<HostileSound> WriteHostileSounds(const std::filesystem::path& folder)
{
    using namespace sound_table;
    using namespace hostile;
    std::filesystem::create_directories(folder);
    const auto at = [&folder](const std::string& name) { return "'" + (folder / name).string() + "'"; };
    Run("sox -n -r 44100 -c 2 -b 16 " + at("stereo.wav") + " synth 0.3 sine 440 vol 0.5");
    Run("sox -n -r 44100 -c 1 -b 16 " + at("mono.wav") + " synth 0.3 sine 440 vol 0.5");
    Run("flac --silent -f --blocksize=4608 --no-seektable " + at("stereo.wav") + " -o " + at("stereo.flac"));
    Run("flac --silent -f --blocksize=4608 --no-seektable " + at("mono.wav") + " -o " + at("mono.flac"));
    std::vector<HostileSound> sounds;

    const std::string stereo = Read(folder / "stereo.flac");
    const std::string mono = Read(folder / "mono.flac");
    Write(folder / "stereo_then_mono.flac",
        stereo.substr(0, SecondFrame(stereo)) + mono.substr(SecondFrame(mono)));
    sounds.push_back({ "stereo_then_mono.flac", true });

    const std::pair<const char*, const char*> loops[] = {
        { "loop_inside.flac", "-T LOOPSTART=1000 -T LOOPEND=1100" },
        { "loop_reversed.flac", "-T LOOPSTART=9000 -T LOOPEND=10" },
        { "loop_past_the_end.flac", "-T LOOPSTART=100 -T LOOPLENGTH=99999999999" },
        { "loop_nonsense.flac", "-T LOOPSTART=-5 -T LOOPEND=x" },
    };
    for (const auto& [name, tags] : loops) {
        Run("flac --silent -f " + std::string(tags) + " " + at("stereo.wav") + " -o " + at(name));
        sounds.push_back({ name, true });
    }

    Run("sox " + at("stereo.wav") + " " + at("tone.ogg"));
    const std::string ogg = Read(folder / "tone.ogg");
    Write(folder / "chain_1hz.ogg", Chained(ogg, 1, 2));
    Write(folder / "chain_6_channels.ogg", Chained(ogg, 44100, 6));
    Write(folder / "chain_same.ogg", Chained(ogg, 44100, 2));
    sounds.push_back({ "chain_1hz.ogg", true });
    sounds.push_back({ "chain_6_channels.ogg", true });
    sounds.push_back({ "chain_same.ogg", true });

    Run("sox -n -r 44100 -c 1 -b 16 " + at("one.wav") + " synth 1s sine 440");
    Run("flac --silent -f " + at("one.wav") + " -o " + at("one.flac"));
    Write(folder / "one_sample_huge_seek_table.flac",
        WithPlaceholderSeekTable(Read(folder / "one.flac"), 0xFFFFFF / 18));
    sounds.push_back({ "one_sample_huge_seek_table.flac", true });

    // flac 1.4 writes 32-bit FLAC, which the decoder refuses.
    Run("sox " + at("stereo.wav") + " -b 32 " + at("stereo32.wav"));
    Run("flac --silent -f " + at("stereo32.wav") + " -o " + at("bits32.flac"));
    sounds.push_back({ "bits32.flac", false });
    // A one-frame sound and a one-sample sound: the shortest passes.
    sounds.push_back({ "one.flac", true });
    Write(folder / "ogg_at_1hz.ogg", Chained(ogg, 1, 2).substr(ogg.size()));
    sounds.push_back({ "ogg_at_1hz.ogg", false });
    return sounds;
}

} // namespace pavo::testing
