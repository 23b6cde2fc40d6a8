#include "audio/sdl_music_device.h"

#include "audio/midi_synth.h"
#include "core/program_errors.h"
#include "music/silent_media_device.h"
#include "music/sound_file.h"
#include "music/sound_playback.h"
#include "music/sound_refusal.h"

#include <SDL.h>
#include <algorithm>
#include <alsa/asoundlib.h>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fluidsynth.h>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace pavo {

namespace {

constexpr int kSampleRate = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 2048; // about 46 ms: no underruns on a busy machine
constexpr std::size_t kBlockFrames = 1024; // taken from the sound at a time

// The synthesizer may report the same trouble many thousand times a second
// while it plays. Each kind of message (its text with the numbers left out)
// reaches standard error once, and only the first kMaxSynthMessageKinds kinds
// at all.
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

// Its informational and debugging messages (the file it loads, the tempo)
// are dropped: standard error is for trouble.
void ShowSynthMessagesOnce()
{
    for (int level : { FLUID_PANIC, FLUID_ERR, FLUID_WARN })
        fluid_set_log_function(level, SynthMessageOnce, nullptr);
    for (int level : { FLUID_INFO, FLUID_DBG })
        fluid_set_log_function(level, nullptr, nullptr);
}

// alsa-lib's own lines (nine "ALSA lib ..." where there is no sound card)
// never reach standard error: SayMusicIsSilent's one line says what is missing.
void DropAlsaMessage(const char*, int, const char*, int, const char*, ...) { }

// What standard error says when the music goes to no sound card.
void SayMusicIsSilent(const std::string& reason)
{
    std::fprintf(stderr, "pavolinde: no audio output (%s); music is silent\n", reason.c_str());
}

// SDL's audio output, open while the device lives, its callback running from
// the start. Without a usable sound card the music goes to SDL's silent
// "dummy" output, so the story still runs.
class AudioOutput {
public:
    AudioOutput(SDL_AudioCallback callback, void* data)
    {
        // Before SDL_Init: otherwise SDL takes SIGINT/SIGTERM from the program.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        snd_lib_error_set_handler(DropAlsaMessage);
        ShowSynthMessagesOnce();
        if (Open(callback, data))
            return;
        const std::string reason = SDL_GetError();
        // Overrides SDL_AUDIODRIVER from the environment, for this one init.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        const bool opened = Open(callback, data);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        if (!opened) {
            const std::string dummy_reason = SDL_GetError();
            throw MediaDeviceError(
                "音声出力を開けません: " + reason + " / " + dummy_reason, reason + " / " + dummy_reason);
        }
        SayMusicIsSilent(reason);
    }

    // Waits for the callback to return: nothing plays after it.
    ~AudioOutput()
    {
        SDL_CloseAudioDevice(id_);
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0)
            SDL_Quit();
    }

    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    SDL_AudioDeviceID id() const { return id_; }

private:
    bool Open(SDL_AudioCallback callback, void* data)
    {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
            return false;
        SDL_AudioSpec wanted {};
        wanted.freq = kSampleRate;
        wanted.format = AUDIO_S16SYS;
        wanted.channels = kChannels;
        wanted.samples = kBufferFrames;
        wanted.callback = callback;
        wanted.userdata = data;
        // No changes allowed: SDL converts to what the card takes.
        id_ = SDL_OpenAudioDevice(nullptr, 0, &wanted, nullptr, 0);
        if (id_ == 0) {
            const std::string reason = SDL_GetError();
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
            SDL_SetError("%s", reason.c_str());
            return false;
        }
        SDL_PauseAudioDevice(id_, 0);
        return true;
    }

    SDL_AudioDeviceID id_ = 0;
};

// The callback does not run while it is held.
class AudioLock {
public:
    explicit AudioLock(const AudioOutput& output)
        : id_(output.id())
    {
        SDL_LockAudioDevice(id_);
    }
    ~AudioLock() { SDL_UnlockAudioDevice(id_); }
    AudioLock(const AudioLock&) = delete;
    AudioLock& operator=(const AudioLock&) = delete;

private:
    SDL_AudioDeviceID id_;
};

struct StreamDeleter {
    void operator()(SDL_AudioStream* stream) const { SDL_FreeAudioStream(stream); }
};
using StreamPtr = std::unique_ptr<SDL_AudioStream, StreamDeleter>;

} // namespace

// Everything but the synthesizer's loading and the output is shared with the
// audio callback and changed only under the audio lock.
struct SdlMusicDevice::State {
    MidiSynth synth { kSampleRate }; // before the sound, whose song plays on it
    std::optional<SoundPlayback> sound; // the open sound; none: closed
    StreamPtr stream; // the sound's frames converted to the output's
    bool flushed = false; // the stream holds the sound's last frames
    float gain = 1;
    bool repeat = true;
    std::vector<float> block = std::vector<float>(kBlockFrames * kMaxChannels);
    AudioOutput output { &Callback, this }; // last: closed first, so no callback outlives the rest

    // On SDL's audio thread: what the sound plays, converted, at the gain.
    static void Callback(void* data, Uint8* out, int bytes)
    {
        std::memset(out, 0, static_cast<std::size_t>(bytes));
        State& state = *static_cast<State*>(data);
        if (!state.sound || !state.stream)
            return;
        const auto channels = static_cast<std::size_t>(state.sound->source()->Channels());
        for (int done = 0; done < bytes;) {
            const int got = SDL_AudioStreamGet(state.stream.get(), out + done, bytes - done);
            if (got < 0)
                return;
            if (got > 0) {
                done += got;
                continue;
            }
            if (state.flushed)
                return;
            const std::size_t frames = state.sound->Render(state.block.data(), kBlockFrames);
            if (frames == 0) {
                SDL_AudioStreamFlush(state.stream.get());
                state.flushed = true;
                continue;
            }
            const std::size_t samples = frames * channels;
            if (state.gain != 1) {
                for (std::size_t i = 0; i < samples; ++i)
                    state.block[i] *= state.gain;
            }
            if (SDL_AudioStreamPut(
                    state.stream.get(), state.block.data(), static_cast<int>(samples * sizeof(float)))
                != 0)
                return;
        }
    }

    // What the stream holds is not heard: the sound goes on from where it is.
    void ClearStream()
    {
        if (stream)
            SDL_AudioStreamClear(stream.get());
        flushed = false;
    }

    void RequireOpen() const
    {
        if (!sound)
            throw MediaDeviceError::NoDevice();
    }
};

SdlMusicDevice::SdlMusicDevice()
    : state_(std::make_unique<State>())
{
}

SdlMusicDevice::~SdlMusicDevice() = default;

void SdlMusicDevice::Open(const std::filesystem::path& file)
{
    State& state = *state_;
    {
        // Taken out under the lock, freed after it: the callback waits for nothing.
        std::optional<SoundPlayback> closed;
        StreamPtr closed_stream;
        {
            const AudioLock lock(state.output);
            closed = std::move(state.sound);
            state.sound.reset();
            closed_stream = std::move(state.stream);
        }
    }
    OpenedSound opened = OpenSound(file);
    std::unique_ptr<FrameSource> source = std::move(opened.samples);
    if (!opened.silence.empty()) {
        source.reset(); // nothing to decode: a sound of length 0
    } else if (opened.format == SoundFormat::Midi) {
        if (const std::string why = state.synth.Ready(); !why.empty())
            throw SoundRefused(file, { SoundRefusal::Kind::Decoder, why });
        source = state.synth.Play(opened.midi);
        if (!source)
            throw SoundRefused(
                file, { SoundRefusal::Kind::Decoder, "the MIDI synthesizer cannot play the song" });
    }
    StreamPtr stream;
    if (source) {
        stream.reset(SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(source->Channels()), source->Rate(),
            AUDIO_S16SYS, kChannels, kSampleRate));
        if (!stream)
            throw SoundRefused(file, { SoundRefusal::Kind::Decoder, SDL_GetError() });
    }
    const AudioLock lock(state.output);
    state.sound.emplace(std::move(source));
    state.sound->SetRepeat(state.repeat);
    state.stream = std::move(stream);
    state.flushed = false;
}

bool SdlMusicDevice::IsOpen() const
{
    return state_->sound.has_value();
}

bool SdlMusicDevice::Sounding() const
{
    const AudioLock lock(state_->output);
    return state_->sound && state_->sound->Sounding();
}

void SdlMusicDevice::Play()
{
    State& state = *state_;
    state.RequireOpen();
    const AudioLock lock(state.output);
    if (state.sound->Sounding())
        return;
    state.ClearStream();
    state.sound->Play();
}

void SdlMusicDevice::Stop()
{
    State& state = *state_;
    state.RequireOpen();
    const AudioLock lock(state.output);
    state.sound->Stop();
    state.ClearStream();
}

void SdlMusicDevice::Rewind()
{
    State& state = *state_;
    state.RequireOpen();
    const AudioLock lock(state.output);
    state.sound->Rewind();
    state.ClearStream();
}

std::int64_t SdlMusicDevice::Position()
{
    State& state = *state_;
    if (!state.sound)
        return 0;
    const AudioLock lock(state.output);
    return state.sound->Position();
}

std::int64_t SdlMusicDevice::Length()
{
    State& state = *state_;
    state.RequireOpen();
    const AudioLock lock(state.output);
    return state.sound->Length();
}

bool SdlMusicDevice::Repeat(bool on)
{
    State& state = *state_;
    const AudioLock lock(state.output);
    state.repeat = on;
    if (!state.sound)
        return true;
    state.sound->SetRepeat(on);
    return state.sound->HasSamples();
}

void SdlMusicDevice::SetVolume(double gain)
{
    const AudioLock lock(state_->output);
    state_->gain = static_cast<float>(std::clamp(gain, 0.0, 1.0));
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
