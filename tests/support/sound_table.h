#pragma once

// The table of sound files the player plays, each kind Windows' media device
// played: made by sox, lame and twolame where they write the kind, by hand
// where none does (layer I, MPEG audio in WAV, a VBRI header, chunks out of
// order). Every sound is a tone of about 0.3 s at half of full scale.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sndfile.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace pavo::testing {

struct TableSound {
    std::string file; // the name in the table's folder
    int rate; // of the file
    int channels;
    // The frames one pass holds, and how far the decoder may differ (an
    // encoder's padding, ADPCM blocks).
    std::int64_t frames;
    std::int64_t slack;
};

namespace sound_table {

inline std::string Le16(unsigned v)
{
    return { static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF) };
}
inline std::string Le32(std::uint32_t v)
{
    return Le16(v & 0xFFFF) + Le16(v >> 16);
}
inline std::string RiffChunk(const std::string& id, const std::string& body)
{
    return id + Le32(static_cast<std::uint32_t>(body.size())) + body
        + (body.size() % 2 ? std::string(1, '\0') : "");
}
inline std::string Riff(const std::string& chunks)
{
    return "RIFF" + Le32(static_cast<std::uint32_t>(chunks.size() + 4)) + "WAVE" + chunks;
}
inline std::string Read(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}
inline void Write(const std::filesystem::path& file, const std::string& bytes)
{
    std::ofstream(file, std::ios::binary) << bytes;
}
inline void Run(const std::string& command)
{
    if (std::system((command + " 2>/dev/null").c_str()) != 0)
        throw std::runtime_error("failed: " + command);
}

// MPEG audio layer I of a tone in subband 2 (about 1.7 kHz at 44.1 kHz),
// mono, 32 kbit/s: each frame 12 samples a subband, the tone's subband coded
// with 4 bits. `version` is 3 (MPEG-1), 2 (MPEG-2) or 0 (MPEG-2.5).
inline std::string LayerOne(int version, int frames)
{
    std::string out;
    for (int frame = 0; frame < frames; ++frame) {
        std::vector<bool> bits;
        const auto put = [&bits](unsigned value, int count) {
            for (int i = count - 1; i >= 0; --i)
                bits.push_back((value >> i) & 1);
        };
        put(0x7FF, 11);
        put(static_cast<unsigned>(version), 2);
        put(3, 2); // layer I
        put(1, 1); // no CRC
        put(1, 4); // 32 kbit/s
        put(0, 2); // 44.1 kHz (22.05, 11.025 for MPEG-2, 2.5)
        put(0, 1); // padding
        put(0, 1);
        put(3, 2); // mono
        put(0, 2);
        put(0, 1);
        put(1, 1);
        put(0, 2);
        for (int band = 0; band < 32; ++band)
            put(band == 2 ? 3 : 0, 4); // 4 bits a sample in subband 2
        put(5, 6); // scale factor: about half of full scale
        for (int sample = 0; sample < 12; ++sample)
            put(sample % 2 ? 12 : 3, 4);
        const int hz = version == 3 ? 44100 : version == 2 ? 22050 : 11025;
        const std::size_t length = static_cast<std::size_t>(12 * 32000 / hz) * 4;
        bits.resize(length * 8, false);
        for (std::size_t at = 0; at < bits.size(); at += 8) {
            unsigned byte = 0;
            for (int i = 0; i < 8; ++i)
                byte = byte << 1 | bits[at + static_cast<std::size_t>(i)];
            out += static_cast<char>(byte);
        }
    }
    return out;
}

// MPEG audio in a WAV file: format 0x0050 (layers I, II) or 0x0055 (III).
inline std::string MpegInWav(const std::string& mpeg, unsigned tag, int rate, int channels)
{
    const std::string extra = tag == 0x55
        ? Le16(1) + Le32(2) + Le16(417) + Le16(1) + Le16(0)
        : Le16(2) + Le32(192000) + Le16(1) + Le16(0) + Le16(1) + Le16(0) + Le32(0) + Le32(0);
    const std::string fmt = Le16(tag) + Le16(static_cast<unsigned>(channels))
        + Le32(static_cast<std::uint32_t>(rate)) + Le32(16000) + Le16(1) + Le16(0)
        + Le16(static_cast<unsigned>(extra.size())) + extra;
    return Riff(RiffChunk("fmt ", fmt) + RiffChunk("fact", Le32(0)) + RiffChunk("data", mpeg));
}

// The chunks of a plain WAV file written by sox.
struct WavParts {
    std::string fmt;
    std::string data;
};
inline WavParts PartsOf(const std::string& wav)
{
    WavParts parts;
    for (std::size_t at = 12; at + 8 <= wav.size();) {
        const std::string id = wav.substr(at, 4);
        const std::uint32_t length = static_cast<unsigned char>(wav[at + 4])
            | static_cast<unsigned char>(wav[at + 5]) << 8 | static_cast<unsigned char>(wav[at + 6]) << 16
            | static_cast<std::uint32_t>(static_cast<unsigned char>(wav[at + 7])) << 24;
        if (id == "fmt ")
            parts.fmt = wav.substr(at + 8, length);
        if (id == "data")
            parts.data = wav.substr(at + 8, length);
        at += 8 + length + (length & 1);
    }
    return parts;
}

// Ogg Opus, which no tool at hand writes but libsndfile: 0.3 s at 48 kHz.
inline void WriteOpus(const std::filesystem::path& file)
{
    SF_INFO info {};
    info.samplerate = 48000;
    info.channels = 1;
    info.format = SF_FORMAT_OGG | SF_FORMAT_OPUS;
    SNDFILE* out = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
    std::vector<float> tone(14400);
    for (std::size_t i = 0; i < tone.size(); ++i)
        tone[i] = 0.5f * static_cast<float>(std::sin(static_cast<double>(i) * 2 * 3.14159265 * 440 / 48000));
    sf_writef_float(out, tone.data(), static_cast<sf_count_t>(tone.size()));
    sf_close(out);
}

} // namespace sound_table

// Writes the table into `folder` (sox, lame and twolame must be installed)
// and lists it.
inline std::vector<TableSound> WriteSoundTable(const std::filesystem::path& folder)
{
    using namespace sound_table;
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    const auto at = [&folder](const std::string& name) { return "'" + (folder / name).string() + "'"; };
    const std::string tone = "synth 0.3 sine 440 vol 0.5";
    Run("sox -n -r 22050 -c 1 -b 16 " + at("pcm16.wav") + " " + tone);
    Run("sox -n -r 44100 -c 2 -b 16 " + at("stereo44.wav") + " " + tone);
    Run("sox -n -r 11025 -c 1 -b 16 " + at("mono11.wav") + " " + tone);
    std::vector<TableSound> table = {
        { "pcm16.wav", 22050, 1, 6615, 0 },
        { "stereo44.wav", 44100, 2, 13230, 0 },
    };
    const std::pair<const char*, const char*> encodings[] = {
        { "pcm8.wav", "-b 8" },
        { "pcm24.wav", "-b 24" },
        { "pcm32.wav", "-b 32" },
        { "float.wav", "-e floating-point" },
        { "ulaw.wav", "-e u-law" },
        { "alaw.wav", "-e a-law" },
        { "msadpcm.wav", "-e ms-adpcm" },
        { "imaadpcm.wav", "-e ima-adpcm" },
        { "gsm.wav", "-e gsm-full-rate" },
    };
    for (const auto& [name, options] : encodings) {
        Run("sox " + at("pcm16.wav") + " " + options + " " + at(name));
        table.push_back({ name, 22050, 1, 6615, 512 });
    }
    // WAVE_FORMAT_EXTENSIBLE: sox writes it for more than 2 channels.
    Run("sox -n -r 22050 -c 4 -b 16 " + at("extensible.wav") + " " + tone);
    table.push_back({ "extensible.wav", 22050, 4, 6615, 0 });
    // Chunks in any order, LIST/INFO and odd-sized chunks.
    const WavParts parts = PartsOf(Read(folder / "pcm16.wav"));
    const std::string info = RiffChunk("LIST", "INFO" + RiffChunk("INAM", "abc") + RiffChunk("IART", "x"));
    Write(folder / "data_first.wav",
        Riff(RiffChunk("data", parts.data) + RiffChunk("odd ", "12345") + info
            + RiffChunk("fmt ", parts.fmt)));
    table.push_back({ "data_first.wav", 22050, 1, 6615, 0 });
    Write(folder / "odd_chunks.wav",
        Riff(info + RiffChunk("junk", "odd") + RiffChunk("fmt ", parts.fmt) + RiffChunk("odd ", "1")
            + RiffChunk("data", parts.data)));
    table.push_back({ "odd_chunks.wav", 22050, 1, 6615, 0 });

    // MP3 files: MPEG-1, 2 and 2.5 layer III (lame, with its Xing/LAME
    // header), layer II (twolame), layer I (by hand); ID3v1 and v2 tags.
    Run("lame --quiet " + at("stereo44.wav") + " " + at("mpeg1_layer3.mp3"));
    Run("lame --quiet --id3v2-only --tt title " + at("pcm16.wav") + " " + at("mpeg2_layer3.mp3"));
    Run("lame --quiet --id3v1-only --tt title " + at("mono11.wav") + " " + at("mpeg25_layer3.mp3"));
    Run("lame --quiet --vbr-new " + at("stereo44.wav") + " " + at("vbr.mp3"));
    Run("twolame --quiet " + at("stereo44.wav") + " " + at("mpeg1_layer2.mp3"));
    Run("sox " + at("pcm16.wav") + " -c 2 " + at("stereo22.wav"));
    Run("twolame --quiet " + at("stereo22.wav") + " " + at("mpeg2_layer2.mp3"));
    table.push_back({ "mpeg1_layer3.mp3", 44100, 2, 13230, 2304 });
    table.push_back({ "mpeg2_layer3.mp3", 22050, 1, 6615, 2304 });
    table.push_back({ "mpeg25_layer3.mp3", 11025, 1, 3307, 2304 });
    table.push_back({ "vbr.mp3", 44100, 2, 13230, 2304 });
    table.push_back({ "mpeg1_layer2.mp3", 44100, 2, 13230, 2304 });
    table.push_back({ "mpeg2_layer2.mp3", 22050, 2, 6615, 2304 });
    // 35 frames of 384 samples: 0.3 s at 44.1 kHz.
    Write(folder / "mpeg1_layer1.mp3", LayerOne(3, 35));
    Write(folder / "mpeg2_layer1.mp3", LayerOne(2, 18));
    table.push_back({ "mpeg1_layer1.mp3", 44100, 1, 35 * 384, 384 });
    table.push_back({ "mpeg2_layer1.mp3", 22050, 1, 18 * 384, 384 });
    // A VBRI header (Fraunhofer's) in place of lame's Xing header.
    std::string vbri = Read(folder / "mpeg1_layer3.mp3");
    const std::size_t xing = vbri.find("Info") != std::string::npos ? vbri.find("Info") : vbri.find("Xing");
    if (xing != std::string::npos) {
        const std::size_t frame = vbri.rfind("\xFF\xFB", xing);
        vbri.replace(frame + 36, 26,
            "VBRI" + Le16(0x100) + Le16(0) + Le16(0) + Le32(0) + Le32(0) + Le16(0) + Le16(1) + Le16(2)
                + Le16(1));
    }
    Write(folder / "vbri.mp3", vbri);
    table.push_back({ "vbri.mp3", 44100, 2, 13230, 3456 });
    // MPEG audio in WAV files.
    Write(folder / "mp3_in.wav", MpegInWav(Read(folder / "mpeg1_layer3.mp3"), 0x55, 44100, 2));
    Write(folder / "mp2_in.wav", MpegInWav(Read(folder / "mpeg1_layer2.mp3"), 0x50, 44100, 2));
    Write(folder / "mp1_in.wav", MpegInWav(LayerOne(3, 35), 0x50, 44100, 1));
    table.push_back({ "mp3_in.wav", 44100, 2, 13230, 2304 });
    table.push_back({ "mp2_in.wav", 44100, 2, 13230, 2304 });
    table.push_back({ "mp1_in.wav", 44100, 1, 35 * 384, 384 });

    // Ogg Vorbis and FLAC.
    Run("sox " + at("pcm16.wav") + " " + at("vorbis.ogg"));
    Run("sox " + at("stereo44.wav") + " " + at("stereo.flac"));
    Run("sox " + at("pcm16.wav") + " -b 8 " + at("pcm8_for.wav"));
    Run("flac --silent -f " + at("pcm8_for.wav") + " -o " + at("flac8.flac"));
    WriteOpus(folder / "opus.ogg");
    table.push_back({ "vorbis.ogg", 22050, 1, 6615, 0 });
    table.push_back({ "opus.ogg", 48000, 1, 14400, 960 });
    table.push_back({ "stereo.flac", 44100, 2, 13230, 0 });
    table.push_back({ "flac8.flac", 22050, 1, 6615, 0 });
    return table;
}

} // namespace pavo::testing
