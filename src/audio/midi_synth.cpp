#include "audio/midi_synth.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fluidsynth.h>

namespace pavo {

namespace {

// SDL2_mixer, which the program once played MIDI with, set FluidSynth's gain
// to 1.2 at full volume: MIDI keeps that level.
constexpr float kMidiGain = 1.2f;

// Soundfont files in the order they are preferred: full General MIDI sets
// before the small TimGM6mb.
constexpr const char* kSoundFontNames[] = {
    "FluidR3_GM.sf2",
    "FluidR3_GM.sf3",
    "MuseScore_General.sf3",
    "MuseScore_General.sf2",
    "default-GM.sf2",
    "default-GM.sf3",
    "default.sf2",
    "default.sf3",
    "TimGM6mb.sf2",
};

void AddSplit(std::vector<std::string>& files, const std::string& list, const std::string& separators)
{
    std::string file;
    for (std::size_t at = 0; at <= list.size(); ++at) {
        if (at == list.size() || separators.find(list[at]) != std::string::npos) {
            if (!file.empty() && std::find(files.begin(), files.end(), file) == files.end())
                files.push_back(file);
            file.clear();
        } else {
            file += list[at];
        }
    }
}

// A song on the synthesizer, counted in frames so that its passes end where
// the song does.
class MidiSongSource final : public FrameSource {
public:
    MidiSongSource(fluid_synth_t* synth, int rate, const MidiSong& song)
        : synth_(synth)
        , rate_(rate)
        , smf_(song.smf)
        , length_(static_cast<std::int64_t>(std::ceil(static_cast<double>(song.length_ms) * rate / 1000)))
    {
    }
    ~MidiSongSource() override { EndPlayer(); }
    MidiSongSource(const MidiSongSource&) = delete;
    MidiSongSource& operator=(const MidiSongSource&) = delete;

    bool Start()
    {
        EndPlayer();
        player_ = new_fluid_player(synth_);
        if (!player_)
            return false;
        if (fluid_player_add_mem(player_, smf_.data(), smf_.size()) != FLUID_OK
            || fluid_player_set_loop(player_, -1) != FLUID_OK || fluid_player_play(player_) != FLUID_OK) {
            EndPlayer();
            return false;
        }
        frames_ = 0;
        return true;
    }

    int Rate() const override { return rate_; }
    int Channels() const override { return 2; }
    std::optional<std::int64_t> StatedFrames() const override { return length_; }

    std::size_t Read(float* out, std::size_t frames) override
    {
        const auto count = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(frames), length_ - frames_));
        if (count == 0 || !player_)
            return 0;
        fluid_synth_write_float(synth_, static_cast<int>(count), out, 0, 2, out, 1, 2);
        frames_ += static_cast<std::int64_t>(count);
        return count;
    }

    // At the song's end the player has gone on to its next pass by itself;
    // anywhere else the song starts again on a new player.
    bool Rewind() override
    {
        if (frames_ == length_) {
            frames_ = 0;
            return true;
        }
        return Start();
    }

private:
    // The song stops, and the synthesizer is as at its start for the next.
    void EndPlayer()
    {
        if (!player_)
            return;
        fluid_player_stop(player_);
        delete_fluid_player(player_);
        player_ = nullptr;
        fluid_synth_system_reset(synth_);
    }

    fluid_synth_t* synth_;
    int rate_;
    std::vector<std::uint8_t> smf_; // fluid_player_add_mem copies it, at each start
    std::int64_t length_;
    std::int64_t frames_ = 0;
    fluid_player_t* player_ = nullptr;
};

} // namespace

std::vector<std::string> SoundFontCandidates()
{
    std::vector<std::string> files;
    if (const char* listed = std::getenv("SDL_SOUNDFONTS"))
        AddSplit(files, listed, ":;");
    if (fluid_settings_t* settings = new_fluid_settings()) {
        char* file = nullptr;
        if (fluid_settings_getstr_default(settings, "synth.default-soundfont", &file) == FLUID_OK && file)
            AddSplit(files, file, "");
        delete_fluid_settings(settings);
    }
    const char* listed_dirs = std::getenv("XDG_DATA_DIRS");
    std::vector<std::string> dirs;
    AddSplit(dirs, listed_dirs && *listed_dirs ? listed_dirs : "/usr/local/share:/usr/share", ":");
    for (const char* name : kSoundFontNames) {
        for (const std::string& dir : dirs) {
            for (const char* folder : { "/soundfonts/", "/sounds/sf2/", "/sounds/sf3/" })
                AddSplit(files, dir + folder + name, "");
        }
    }
    return files;
}

struct MidiSynth::State {
    int rate = 0;
    fluid_settings_t* settings = nullptr;
    fluid_synth_t* synth = nullptr;
    std::string error;
    bool loaded = false; // Load ran

    void Load()
    {
        settings = new_fluid_settings();
        if (settings) {
            fluid_settings_setnum(settings, "synth.sample-rate", rate);
            fluid_settings_setstr(settings, "synth.midi-bank-select", "gs");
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
        fluid_synth_set_gain(synth, kMidiGain);
        std::string tried;
        for (const std::string& file : SoundFontCandidates()) {
            if (fluid_is_soundfont(file.c_str())
                && fluid_synth_sfload(synth, file.c_str(), 1) != FLUID_FAILED)
                return;
            tried += (tried.empty() ? "" : ", ") + file;
        }
        error = "no General MIDI soundfont could be loaded (tried " + tried + ")";
    }

    ~State()
    {
        if (synth)
            delete_fluid_synth(synth);
        if (settings)
            delete_fluid_settings(settings);
    }
};

MidiSynth::MidiSynth(int sample_rate)
    : state_(std::make_unique<State>())
{
    state_->rate = sample_rate;
}

MidiSynth::~MidiSynth() = default;

std::string MidiSynth::Ready()
{
    State& state = *state_;
    if (!state.loaded) {
        state.loaded = true;
        state.Load();
    }
    return state.error;
}

std::unique_ptr<FrameSource> MidiSynth::Play(const MidiSong& song)
{
    if (!Ready().empty())
        return nullptr;
    auto source = std::make_unique<MidiSongSource>(state_->synth, state_->rate, song);
    if (!source->Start())
        return nullptr;
    return source;
}

} // namespace pavo
