// The floor under a MIDI song's memory: FluidSynth's own player holding the
// song, in a program of nothing else. It makes a synthesizer (no soundfont:
// the song's notes sound nothing, and its memory is the song's), hands the
// file's bytes to a player as the device does, plays a second of it so the
// player has read the song, and prints "vmrss_kb=K".
// Usage: song_floor FILE

#include <cstdio>
#include <fluidsynth.h>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

long ResidentKb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::stol(line.substr(6));
        }
    }
    return -1;
}

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: song_floor FILE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::vector<char> song((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
    fluid_settings_t* settings = new_fluid_settings();
    fluid_settings_setnum(settings, "synth.sample-rate", 44100);
    fluid_synth_t* synth = new_fluid_synth(settings);
    fluid_player_t* player = new_fluid_player(synth);
    if (song.empty() || fluid_player_add_mem(player, song.data(), song.size()) != FLUID_OK
        || fluid_player_play(player) != FLUID_OK) {
        std::fprintf(stderr, "song_floor: the player takes no song from %s\n", argv[1]);
        return 1;
    }
    std::vector<float> frames(2 * 1024);
    for (int block = 0; block < 44; ++block) {
        fluid_synth_write_float(synth, 1024, frames.data(), 0, 2, frames.data(), 1, 2);
    }
    std::printf("vmrss_kb=%ld\n", ResidentKb());
    delete_fluid_player(player);
    delete_fluid_synth(synth);
    delete_fluid_settings(settings);
    return 0;
}
