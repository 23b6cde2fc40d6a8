#include "audio/midi_synth.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fluidsynth.h>
#include <mutex>

namespace pavo {

namespace {

// The mixer sets FluidSynth's gain to 1.2 at full music volume; MIDI keeps
// the level it had when the mixer played it.
constexpr float kMixerMidiGain = 1.2f;

// The General MIDI soundfonts the distributions install, under each folder
// of $XDG_DATA_DIRS: Fedora's and Arch's default, the shared sf2 folder, then
// Debian's defaults.
constexpr const char* kInstalledSoundFonts[] = {
    "soundfonts/default.sf2",
    "soundfonts/default.sf3",
    "soundfonts/FluidR3_GM.sf2",
    "sounds/sf2/FluidR3_GM.sf2",
    "sounds/sf3/default-GM.sf3",
    "sounds/sf2/default-GM.sf2",
    "sounds/sf2/TimGM6mb.sf2",
};

// Splits a list at ':' and ';' (the mixer's separators), dropping empty parts.
std::vector<std::string> SplitList(const char* listed)
{
    std::vector<std::string> parts;
    std::string part;
    for (const char* c = listed;; ++c) {
        if (*c == ':' || *c == ';' || *c == '\0') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*c == '\0')
                break;
        } else {
            part += *c;
        }
    }
    return parts;
}

// The soundfont FluidSynth was built to load by default (its distribution's
// place), empty when it names none.
std::string FluidSynthDefault()
{
    fluid_settings_t* settings = new_fluid_settings();
    if (!settings)
        return {};
    char file[4096] = {};
    if (fluid_settings_copystr(settings, "synth.default-soundfont", file, sizeof file) != FLUID_OK)
        file[0] = '\0';
    delete_fluid_settings(settings);
    return file;
}

} // namespace

std::vector<std::string> SoundFontCandidates()
{
    std::vector<std::string> files;
    if (const char* listed = Mix_GetSoundFonts())
        files = SplitList(listed);
    // The XDG default when the variable is unset or empty.
    const char* data_dirs = std::getenv("XDG_DATA_DIRS");
    std::vector<std::string> folders
        = SplitList(data_dirs && *data_dirs ? data_dirs : "/usr/local/share:/usr/share");
    const auto add = [&files](const std::string& file) {
        if (std::find(files.begin(), files.end(), file) == files.end())
            files.push_back(file);
    };
    for (const std::string& folder : folders) {
        for (const char* file : kInstalledSoundFonts)
            add(folder + (folder.back() == '/' ? "" : "/") + file);
    }
    if (std::string fallback = FluidSynthDefault(); !fallback.empty())
        add(fallback);
    return files;
}

struct MidiSynth::State {
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::string error;
    int frequency = 0;
    bool loaded = false; // Load ran

    int channels = 2;
    Uint16 format = AUDIO_S16SYS;

    // Guards the player between the audio thread (Render) and the program.
    // Only the program's thread replaces it, so that thread reads it without
    // the lock.
    mutable std::mutex mutex;
    fluid_player_t* player = nullptr;
    // The song ended, or EndPass() ended it: silence. After the song's end
    // the player itself would go on while the voices fade, for seconds.
    // Written with the lock held, read without it by Playing().
    std::atomic<bool> ended = false;
    // The reader's volume, given to the synthesizer by the next Render (there
    // is no synthesizer before the first MIDI cue); negative: none to give.
    // Set without the lock, which a render may hold long.
    std::atomic<float> gain_to_set = -1;
    std::vector<float> scratch; // stereo frames for an output that is not stereo

    void Load(int sample_rate, const std::vector<std::string>& files)
    {
        settings = new_fluid_settings();
        if (settings) {
            fluid_settings_setnum(settings, "synth.sample-rate", sample_rate);
            // Samples are read when a song's preset needs them, not the whole
            // soundfont at the start; none are locked into memory.
            fluid_settings_setint(settings, "synth.dynamic-sample-loading", 1);
            fluid_settings_setint(settings, "synth.lock-memory", 0);
        }
        synth = settings ? new_fluid_synth(settings) : nullptr;
        if (!synth) {
            error = "the MIDI synthesizer cannot be made";
            return;
        }
        fluid_synth_set_gain(synth, kMixerMidiGain);
        // The mixer loads every soundfont it is given; the first one that
        // loads here serves, and the installed ones only stand in for none.
        std::string tried;
        for (const std::string& file : files) {
            if (fluid_is_soundfont(file.c_str())
                && fluid_synth_sfload(synth, file.c_str(), 1) != FLUID_FAILED)
                return;
            tried += (tried.empty() ? "" : ", ") + file;
        }
        error = "no General MIDI soundfont could be loaded (tried " + tried + ")";
    }

    // Called by the mixer on the audio thread with silence in `stream`.
    static void Render(void* data, Uint8* stream, int bytes)
    {
        State& state = *static_cast<State*>(data);
        const std::lock_guard lock(state.mutex);
        if (!state.player || state.ended)
            return;
        if (const float gain = state.gain_to_set.exchange(-1); gain >= 0) {
            fluid_synth_set_gain(state.synth, kMixerMidiGain * gain);
        }
        if (fluid_player_get_status(state.player) == FLUID_PLAYER_DONE) {
            state.ended = true; // like the mixer: the song's end ends the sound
            return;
        }
        const int sample_bytes = SDL_AUDIO_BITSIZE(state.format) / 8;
        const int frame_bytes = sample_bytes * state.channels;
        state.Write(stream, bytes / frame_bytes);
    }

    void Write(Uint8* stream, int frames)
    {
        State& state = *this;
        const int sample_bytes = SDL_AUDIO_BITSIZE(state.format) / 8;
        if (state.channels == 2 && state.format == AUDIO_S16SYS) {
            fluid_synth_write_s16(state.synth, frames, stream, 0, 2, stream, 1, 2);
            return;
        }
        if (state.channels == 2 && state.format == AUDIO_F32SYS) {
            fluid_synth_write_float(state.synth, frames, stream, 0, 2, stream, 1, 2);
            return;
        }
        state.scratch.resize(static_cast<std::size_t>(frames) * 2);
        float* left_right = state.scratch.data();
        fluid_synth_write_float(state.synth, frames, left_right, 0, 2, left_right, 1, 2);
        for (int frame = 0; frame < frames; ++frame) {
            const float left = left_right[2 * frame];
            const float right = left_right[2 * frame + 1];
            for (int channel = 0; channel < state.channels; ++channel) {
                float value = state.channels == 1 ? (left + right) / 2
                    : channel == 0                ? left
                    : channel == 1                ? right
                                                  : 0;
                value = std::clamp(value, -1.0f, 1.0f);
                Uint8* out
                    = stream + (static_cast<std::ptrdiff_t>(frame) * state.channels + channel) * sample_bytes;
                if (state.format == AUDIO_F32SYS) {
                    std::memcpy(out, &value, sizeof value);
                } else if (state.format == AUDIO_S16SYS) {
                    const Sint16 sample = static_cast<Sint16>(value * 32767);
                    std::memcpy(out, &sample, sizeof sample);
                } else if (state.format == AUDIO_S32SYS) {
                    const Sint32 sample = static_cast<Sint32>(static_cast<double>(value) * 2147483647.0);
                    std::memcpy(out, &sample, sizeof sample);
                }
            }
        }
    }

    // The hook is gone once Mix_HookMusic returns: the mixer calls it with
    // the audio device locked, and so does Mix_HookMusic change it.
    void Unhook() { Mix_HookMusic(nullptr, nullptr); }

    bool HasPlayer() const
    {
        const std::lock_guard lock(mutex);
        return player != nullptr;
    }

    // Unhooked (nothing renders): the song stops and its player is freed.
    void EndPlayer()
    {
        const std::lock_guard lock(mutex);
        if (!player)
            return;
        fluid_player_stop(player);
        delete_fluid_player(player);
        player = nullptr;
        ended = false;
        fluid_synth_all_sounds_off(synth, -1);
    }

    // Frees the synthesizer; nothing renders any more (unhooked).
    ~State()
    {
        EndPlayer();
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

MidiSynth::MidiSynth()
    : state_(std::make_unique<State>())
{
    int frequency = 0;
    int channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&frequency, &format, &channels) == 0) {
        state_->error = "the audio output is not open";
        return;
    }
    state_->channels = std::max(channels, 1);
    state_->format = format;
    if (format != AUDIO_S16SYS && format != AUDIO_F32SYS && format != AUDIO_S32SYS) {
        state_->error = "the audio output's sample format is not one the synthesizer writes";
        return;
    }
    state_->frequency = frequency;
}

MidiSynth::~MidiSynth()
{
    if (state_->HasPlayer())
        state_->Unhook();
}

std::string MidiSynth::Ready()
{
    State& state = *state_;
    if (!state.loaded && state.error.empty()) {
        state.loaded = true;
        state.Load(state.frequency, SoundFontCandidates());
    }
    return state.error;
}

bool MidiSynth::Start(std::span<const std::uint8_t> song)
{
    Halt();
    if (!Ready().empty())
        return false;
    State& state = *state_;
    fluid_player_t* player = new_fluid_player(state.synth);
    if (!player)
        return false;
    if (fluid_player_add_mem(player, song.data(), song.size()) != FLUID_OK
        || fluid_player_set_loop(player, -1) != FLUID_OK || fluid_player_play(player) != FLUID_OK) {
        delete_fluid_player(player);
        return false;
    }
    {
        const std::lock_guard lock(state.mutex);
        state.player = player;
    }
    Mix_HookMusic(&State::Render, &state);
    return true;
}

void MidiSynth::Halt()
{
    State& state = *state_;
    if (!state.HasPlayer())
        return;
    state.Unhook();
    state.EndPlayer();
}

void MidiSynth::EndPass()
{
    const std::lock_guard lock(state_->mutex);
    if (state_->player)
        state_->ended = true;
}

// Without the lock: a render holds it for as long as it takes, and the first
// render of a song parses the whole song (tens of ms for 1 MB), which the
// window's thread must not wait for. The player's status is atomic.
bool MidiSynth::Playing() const
{
    const State& state = *state_;
    return state.player && !state.ended && fluid_player_get_status(state.player) == FLUID_PLAYER_PLAYING;
}

void MidiSynth::SetVolume(double gain)
{
    state_->gain_to_set = static_cast<float>(std::clamp(gain, 0.0, 1.0));
}

} // namespace pavo
