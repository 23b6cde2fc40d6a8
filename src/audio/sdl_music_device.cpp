#include "audio/sdl_music_device.h"

#include "audio/midi_synth.h"
#include "core/program_errors.h"
#include "music/silent_media_device.h"
#include "music/sound_file_check.h"
#include "music/sound_refusal.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fluidsynth.h>
#include <functional>
#include <limits>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace pavo {

namespace {

using Clock = std::chrono::steady_clock;

// Reported as the length of a sound whose decoder cannot tell it; far beyond
// any position, so that only a sound that stopped by itself reaches it.
constexpr std::int32_t kUnknownLength = std::numeric_limits<std::int32_t>::max();

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kChunkFrames = 2048; // about 46 ms: no underruns on a busy machine

struct MusicDeleter {
    void operator()(Mix_Music* music) const { Mix_FreeMusic(music); }
};
using MusicPtr = std::unique_ptr<Mix_Music, MusicDeleter>;

// The synthesizer (FluidSynth, which the mixer links) may report the same
// trouble many thousand times a second while it plays. Each kind of message
// (its text with the numbers left out) reaches standard error once, and only
// the first kMaxSynthMessageKinds kinds at all.
constexpr std::size_t kMaxSynthMessageKinds = 32;

void SynthMessageOnce(int level, const char* message, void*)
{
    static std::mutex mutex;
    static std::set<std::string> shown;
    std::string kind = std::to_string(level) + ':';
    for (const char* c = message ? message : ""; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c)))
            kind += *c;
    }
    const std::lock_guard lock(mutex);
    if (shown.size() > kMaxSynthMessageKinds || !shown.insert(kind).second)
        return;
    if (shown.size() > kMaxSynthMessageKinds) {
        std::fprintf(stderr, "fluidsynth: further messages are not shown\n");
        return;
    }
    std::fprintf(stderr, "fluidsynth: %s\n", message ? message : "");
}

// Its informational and debugging messages (the file it loads, the tempo,
// the driver it tries) are dropped: standard error is for trouble.
void ShowSynthMessagesOnce()
{
    for (int level : { FLUID_PANIC, FLUID_ERR, FLUID_WARN })
        fluid_set_log_function(level, SynthMessageOnce, nullptr);
    for (int level : { FLUID_INFO, FLUID_DBG })
        fluid_set_log_function(level, nullptr, nullptr);
}

// The mixer and SDL's audio state are global: a second device would take the
// music away from the first.
class OnlyDeviceClaim {
public:
    OnlyDeviceClaim()
    {
        if (claimed_.exchange(true))
            throw std::logic_error("only one SdlMusicDevice may exist at a time");
    }
    ~OnlyDeviceClaim() { claimed_ = false; }
    OnlyDeviceClaim(const OnlyDeviceClaim&) = delete;
    OnlyDeviceClaim& operator=(const OnlyDeviceClaim&) = delete;

private:
    static inline std::atomic<bool> claimed_ { false };
};

bool OpenOutput()
{
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return false;
    if (Mix_OpenAudio(kSampleRate, MIX_DEFAULT_FORMAT, kChannels, kChunkFrames) != 0) {
        const std::string reason = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_SetError("%s", reason.c_str());
        return false;
    }
    return true;
}

void QuitSdl()
{
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
        SDL_Quit();
}

// alsa-lib's own lines (nine "ALSA lib ..." where there is no sound card)
// never reach standard error: SayMusicIsSilent's one line says what is missing.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) { }

// What standard error says when the music goes to no sound card.
void SayMusicIsSilent(const std::string& reason)
{
    std::fprintf(stderr, "pavolinde: no audio output (%s); music is silent\n", reason.c_str());
}

// SDL's audio output and the mixer, open while the device lives. Without a
// usable sound card the music goes to SDL's silent "dummy" output, so the
// story still runs.
class AudioOutput {
public:
    AudioOutput()
    {
        // Before SDL_Init: otherwise SDL takes SIGINT/SIGTERM from the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        snd_lib_error_set_handler(DropAlsaMessage);
        ShowSynthMessagesOnce();
        Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC | MIX_INIT_MID);
        if (OpenOutput())
            return;
        const std::string reason = SDL_GetError();
        // Overrides SDL_AUDIODRIVER from the environment, for this one init.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = OpenOutput();
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            const std::string dummy_reason = SDL_GetError();
            QuitSdl();
            throw MediaDeviceError(
                "音声出力を開けません: " + reason + " / " + dummy_reason, reason + " / " + dummy_reason);
        }
        SayMusicIsSilent(reason);
    }

    // Halted first, so that the drain closing waits for is silence.
    ~AudioOutput()
    {
        Mix_HaltMusic();
        Mix_HaltChannel(-1);
        Mix_CloseAudio();
        QuitSdl();
    }

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;
};

Mix_MusicType MixerType(SoundFormat format)
{
    switch (format) {
    case SoundFormat::Wav:
        return MUS_WAV;
    case SoundFormat::Midi:
        return MUS_MID;
    case SoundFormat::Mp3:
        return MUS_MP3;
    case SoundFormat::Ogg:
        return MUS_OGG;
    case SoundFormat::Flac:
        return MUS_FLAC;
    }
    return MUS_NONE;
}

// The length the decoder reports, rounded up so that a sound shorter than a
// millisecond still has a length.
std::int32_t DecodedLengthMs(Mix_Music* music)
{
    const double seconds = Mix_MusicDuration(music);
    if (seconds < 0)
        return kUnknownLength;
    const double ms = std::ceil(seconds * 1000);
    return static_cast<std::int32_t>(std::min(ms, double { kUnknownLength - 1 }));
}

// Ends the music when the pass that plays ends (Repeat off), from SDL's
// timer thread: `end` halts the mixer's music or ends the synthesizer's song. Only one device exists, so the
// arming is global; each arming has its own number, and a timer whose arming was cancelled or replaced does
// nothing.
class PassEndTimer {
public:
    static void Arm(std::int32_t after_ms, std::function<void()> end)
    {
        Uint64 arming = 0;
        {
            const std::lock_guard lock(mutex_);
            arming = armed_ = ++last_;
            end_ = std::move(end);
        }
        const SDL_TimerID timer = SDL_AddTimer(static_cast<Uint32>(std::max(after_ms, 1)), &Fire,
            reinterpret_cast<void*>(static_cast<std::uintptr_t>(arming)));
        const std::lock_guard lock(mutex_);
        if (timer == 0) {
            if (armed_ == arming)
                end_(); // without a timer, ending now beats repeating
            armed_ = 0;
            return;
        }
        timer_ = timer;
    }

    // After Cancel() returns, no timer halts the music.
    static void Cancel()
    {
        SDL_TimerID timer = 0;
        {
            const std::lock_guard lock(mutex_);
            armed_ = 0;
            timer = std::exchange(timer_, 0);
        }
        if (timer != 0)
            SDL_RemoveTimer(timer);
    }

private:
    static Uint32 Fire(Uint32, void* param)
    {
        const auto arming = static_cast<Uint64>(reinterpret_cast<std::uintptr_t>(param));
        const std::lock_guard lock(mutex_);
        if (armed_ == arming && arming != 0) {
            end_();
            armed_ = 0;
            timer_ = 0;
        }
        return 0; // once
    }

    static inline std::mutex mutex_;
    static inline Uint64 last_ = 0;
    static inline Uint64 armed_ = 0;
    static inline SDL_TimerID timer_ = 0;
    static inline std::function<void()> end_;
};

} // namespace

// The device's one state, changed only through CloseSound, Rest and PlayFrom:
//
//   Closed  --Open-->          Resting at 0
//   Resting --Play-->          Playing (a sound without samples ends at once)
//   Playing --Stop-->          Resting where it was
//   Playing --Rewind-->        Playing from 0, or Resting at 0 once it ended
//   any     --Open, Close-->   Closed first
//
// Playing includes a sound that has played to its end by itself (it is no
// longer heard): its position is then its length until it is rewound.
struct SdlMusicDevice::State {
    enum class Phase { Closed, Resting, Playing };

    // The open sound: the mixer's music, or a song for the synthesizer;
    // neither for a sound without samples.
    struct Sound {
        MusicPtr music;
        std::vector<std::uint8_t> midi; // the standard MIDI data of a MIDI song
        std::int32_t length_ms = 0;
        bool HasSamples() const { return music || !midi.empty(); }
    };

    OnlyDeviceClaim claim;
    AudioOutput output;
    MidiSynth synth; // after the output: it renders into the open output
    Phase phase = Phase::Closed;
    Sound sound;
    std::int32_t rest_ms = 0; // Resting: where Play starts
    Clock::time_point started; // Playing: when, and from where
    std::int32_t started_from_ms = 0;
    bool repeat = true; // Repeat(): a pass follows the last one
    std::int64_t last_pass_end_ms = -1; // Playing without repeat: where it ends

    void CloseSound()
    {
        Halt();
        phase = Phase::Closed;
        sound = {};
    }

    void Rest(std::int32_t at_ms)
    {
        Halt();
        phase = Phase::Resting;
        rest_ms = at_ms;
    }

    // Endless loops: the mixer (or the synthesizer's player, which the mixer
    // used for MIDI too) repeats the sound at its end, without the gap that a
    // restart from the program's loop timer would leave. Without repeat, a
    // timer ends the pass.
    void PlayFrom(std::int32_t from_ms)
    {
        Halt();
        phase = Phase::Playing;
        started = Clock::now();
        started_from_ms = 0;
        if (!sound.HasSamples())
            return; // over at once
        bool sounding = false;
        if (!sound.midi.empty()) {
            // The synthesizer's player cannot seek by time: MIDI starts over.
            sounding = synth.Start(sound.midi);
        } else {
            sounding = Mix_PlayMusic(sound.music.get(), -1) == 0;
            if (sounding && from_ms > 0 && Mix_SetMusicPosition(from_ms / 1000.0) == 0)
                started_from_ms = from_ms;
        }
        if (sounding && !repeat)
            EndThisPass();
    }

    // Heard: playing, and not stopped by itself.
    bool Sounding() const
    {
        if (phase != Phase::Playing)
            return false;
        if (!sound.midi.empty())
            return synth.Playing();
        return sound.music && Mix_PlayingMusic() != 0;
    }

    std::int32_t Position() const
    {
        switch (phase) {
        case Phase::Closed:
            return 0;
        case Phase::Resting:
            return rest_ms;
        case Phase::Playing:
            return Sounding() ? SoundingPosition() : sound.length_ms; // at its end: waits to be rewound
        }
        return 0;
    }

    // The mixer's own position is unusable: it reports how far the decoder has
    // read ahead, and nothing at all for MIDI. The clock serves every format.
    std::int32_t SoundingPosition() const
    {
        std::int64_t position = FromStart();
        if (sound.length_ms == kUnknownLength)
            return static_cast<std::int32_t>(std::min<std::int64_t>(position, kUnknownLength - 1));
        // The last pass: the timer that ends it may come a little late, but
        // no new pass begins.
        if (last_pass_end_ms >= 0)
            position = std::min(position, last_pass_end_ms - 1);
        return static_cast<std::int32_t>(position % sound.length_ms);
    }

    // Milliseconds played, counted over the passes, from the sound's start.
    std::int64_t FromStart() const
    {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started);
        return started_from_ms + elapsed.count();
    }

    // The mixer cannot change the loops of a sound it plays: a timer ends it
    // where the pass ends by the position clock, as it does the synthesizer's
    // song (whose player would only stop after the voices faded).
    void EndThisPass()
    {
        if (!Sounding() || sound.length_ms == kUnknownLength || last_pass_end_ms >= 0)
            return; // no known end: it stops when the decoder ends
        last_pass_end_ms = (FromStart() / sound.length_ms + 1) * sound.length_ms;
        const std::int32_t rest = static_cast<std::int32_t>(last_pass_end_ms - FromStart());
        if (sound.midi.empty()) {
            PassEndTimer::Arm(rest, [] { Mix_HaltMusic(); });
        } else {
            PassEndTimer::Arm(rest, [&synth = synth] { synth.EndPass(); });
        }
    }

    void KeepRepeating()
    {
        PassEndTimer::Cancel();
        last_pass_end_ms = -1;
    }

    // Silences whatever plays.
    void Halt()
    {
        KeepRepeating();
        synth.Halt();
        Mix_HaltMusic();
    }

    // MIDI goes to the program's own synthesizer from memory (it is small, and
    // read whole for the check); the other formats stream from the file
    // through the mixer, which so decodes the bytes that were checked.
    Sound LoadSamples(const std::filesystem::path& file, OpenedSoundFile& opened)
    {
        const auto refuse = [&file](const std::string& why) {
            return SoundRefused(file, { SoundRefusal::Kind::Decoder, why });
        };
        Sound sound;
        if (opened.format == SoundFormat::Midi) {
            if (const std::string why = synth.Ready(); !why.empty())
                throw refuse(why);
            sound.length_ms = *opened.content.length_ms;
            sound.midi = std::move(opened.content.midi);
            return sound;
        }
        std::FILE* checked = opened.file.Release();
        SDL_RWops* stream = SDL_RWFromFP(checked, SDL_TRUE);
        if (!stream) {
            std::fclose(checked);
            throw refuse(SDL_GetError());
        }
        // The mixer closes the stream, also when it fails.
        sound.music.reset(Mix_LoadMUSType_RW(stream, MixerType(opened.format), SDL_TRUE));
        if (!sound.music)
            throw refuse(Mix_GetError());
        sound.length_ms
            = opened.content.length_ms ? *opened.content.length_ms : DecodedLengthMs(sound.music.get());
        if (sound.length_ms == 0)
            sound.music.reset();
        return sound;
    }

    void RequireOpen() const
    {
        if (phase == Phase::Closed)
            throw MediaDeviceError::NoDevice();
    }
};

SdlMusicDevice::SdlMusicDevice()
    : state_(std::make_unique<State>())
{
}

SdlMusicDevice::~SdlMusicDevice()
{
    state_->CloseSound();
}

void SdlMusicDevice::Open(const std::filesystem::path& file)
{
    State& state = *state_;
    state.CloseSound();
    OpenedSoundFile opened = OpenSoundFile(file);
    State::Sound sound;
    // A sound without samples opens, but is never handed to the mixer:
    // repeating it would keep the mixer busy without end. Its position and
    // length are both 0, so the loop timer rewinds it at every tick, silently.
    if (opened.content.length_ms != 0) {
        sound = state.LoadSamples(file, opened);
    }
    state.sound = std::move(sound);
    state.Rest(0);
}

bool SdlMusicDevice::Sounding() const
{
    return state_->Sounding();
}

bool SdlMusicDevice::IsOpen() const
{
    return state_->phase != State::Phase::Closed;
}

void SdlMusicDevice::Play()
{
    State& state = *state_;
    state.RequireOpen();
    if (state.Sounding())
        return;
    // After the sound stopped by itself there is nothing left to play from
    // where it was: it starts over.
    state.PlayFrom(state.phase == State::Phase::Playing ? 0 : state.rest_ms);
}

void SdlMusicDevice::Stop()
{
    State& state = *state_;
    state.RequireOpen();
    if (state.phase == State::Phase::Playing)
        state.Rest(state.Sounding() ? state.SoundingPosition() : 0);
}

void SdlMusicDevice::Rewind()
{
    State& state = *state_;
    state.RequireOpen();
    if (state.Sounding())
        state.PlayFrom(0);
    else
        state.Rest(0);
}

std::int32_t SdlMusicDevice::Position()
{
    return state_->Position();
}

std::int32_t SdlMusicDevice::Length()
{
    state_->RequireOpen();
    return state_->sound.length_ms;
}

bool SdlMusicDevice::Repeat(bool on)
{
    State& state = *state_;
    state.repeat = on;
    if (on)
        state.KeepRepeating();
    else
        state.EndThisPass();
    return state.phase == State::Phase::Closed || state.sound.HasSamples();
}

void SdlMusicDevice::SetVolume(double gain)
{
    // The mixer keeps the music's volume for every sound it plays later; MIDI
    // is the device's own synthesizer, which the mixer's volume does not reach.
    Mix_VolumeMusic(static_cast<int>(std::lround(std::clamp(gain, 0.0, 1.0) * MIX_MAX_VOLUME)));
    state_->synth.SetVolume(gain);
}

std::unique_ptr<MediaDevice> MakeMusicDevice()
{
    try {
        return std::make_unique<SdlMusicDevice>();
    } catch (const MediaDeviceError& error) {
        SayMusicIsSilent(error.detail());
        return std::make_unique<SilentMediaDevice>();
    }
}

} // namespace pavo
