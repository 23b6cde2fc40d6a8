// Writes a long MIDI song for the benchmark scripts: a format-1 file of about
// BYTES, a tempo track and TRACKS tracks of notes (eight ticks on, eight off,
// 480 ticks a quarter at 120 bpm), far below the density the player refuses.
// Usage: bench_midi FILE BYTES [TRACKS]   (default 16 tracks)

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

void Append(Bytes& out, std::initializer_list<std::uint8_t> bytes)
{
    out.insert(out.end(), bytes);
}

void Chunk(Bytes& out, const Bytes& body)
{
    Append(out, { 'M', 'T', 'r', 'k' });
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(body.size() >> shift));
    }
    out.insert(out.end(), body.begin(), body.end());
}

Bytes DenseMidi(std::size_t bytes, int tracks)
{
    Bytes file { 'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 1, 0, static_cast<std::uint8_t>(tracks + 1), 480 >> 8,
        480 & 0xFF };
    Chunk(file, { 0, 0xFF, 0x51, 3, 0x07, 0xA1, 0x20, 0, 0xFF, 0x2F, 0 });
    for (int t = 0; t < tracks; ++t) {
        Bytes track;
        const auto channel = static_cast<std::uint8_t>(t % 16);
        while (track.size() + 20 < bytes / static_cast<std::size_t>(tracks)) {
            const auto note = static_cast<std::uint8_t>(48 + track.size() % 24);
            Append(track,
                { 8, static_cast<std::uint8_t>(0x90 | channel), note, 64, 8,
                    static_cast<std::uint8_t>(0x80 | channel), note, 0 });
        }
        Append(track, { 0, 0xFF, 0x2F, 0 });
        Chunk(file, track);
    }
    return file;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_midi FILE BYTES [TRACKS]\n");
        return 2;
    }
    const long bytes = std::atol(argv[2]);
    const int tracks = argc > 3 ? std::atoi(argv[3]) : 16;
    if (bytes < 1024 || tracks < 1 || tracks > 255) {
        std::fprintf(stderr, "bench_midi: BYTES at least 1024, TRACKS 1 to 255\n");
        return 2;
    }
    const Bytes file = DenseMidi(static_cast<std::size_t>(bytes), tracks);
    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return out ? 0 : 1;
}
