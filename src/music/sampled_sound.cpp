#include "music/sampled_sound.h"

#include "music/file_bytes.h"
#include "music/sound_refusal.h"

#include <algorithm>
#include <cstring>
#include <sndfile.h>
#include <unistd.h>
#include <utility>

namespace pavo {

struct SampledSound::State {
    int fd = -1;
    FileView view;
    sf_count_t at = 0; // where the decoder reads in the view
    SNDFILE* file = nullptr;
    SF_INFO info {};
    int error = SF_ERR_NO_ERROR; // of the last Open

    sf_count_t Length() const { return static_cast<sf_count_t>(view.head.size() + view.size); }

    static sf_count_t GetLength(void* data) { return static_cast<State*>(data)->Length(); }

    static sf_count_t Seek(sf_count_t offset, int whence, void* data)
    {
        State& state = *static_cast<State*>(data);
        const sf_count_t base = whence == SEEK_CUR ? state.at : whence == SEEK_END ? state.Length() : 0;
        const sf_count_t to = base + offset;
        if (to < 0)
            return -1;
        state.at = to;
        return to;
    }

    static sf_count_t ReadBytes(void* out, sf_count_t count, void* data)
    {
        State& state = *static_cast<State*>(data);
        auto* bytes = static_cast<char*>(out);
        sf_count_t done = 0;
        const auto head = static_cast<sf_count_t>(state.view.head.size());
        if (state.at < head && count > 0) {
            const sf_count_t n = std::min(count, head - state.at);
            std::memcpy(bytes, state.view.head.data() + state.at, static_cast<std::size_t>(n));
            done = n;
            state.at += n;
        }
        const sf_count_t end = state.Length();
        if (done < count && state.at < end) {
            const sf_count_t want = std::min(count - done, end - state.at);
            const std::string got
                = ReadAt(state.fd, state.view.from + static_cast<std::uint64_t>(state.at - head),
                    static_cast<std::size_t>(want));
            std::memcpy(bytes + done, got.data(), got.size());
            done += static_cast<sf_count_t>(got.size());
            state.at += static_cast<sf_count_t>(got.size());
        }
        return done;
    }

    static sf_count_t Tell(void* data) { return static_cast<State*>(data)->at; }

    // Opens the decoder at the view's start; empty, or libsndfile's reason.
    std::string Open()
    {
        static SF_VIRTUAL_IO io = { &GetLength, &Seek, &ReadBytes, nullptr, &Tell };
        at = 0;
        info = {};
        file = sf_open_virtual(&io, SFM_READ, &info, this);
        error = file ? SF_ERR_NO_ERROR : sf_error(nullptr);
        return file ? std::string() : sf_strerror(nullptr);
    }

    void Close()
    {
        if (file)
            sf_close(file);
        file = nullptr;
    }
};

SampledSound::SampledSound(int fd, FileView view)
    : state_(std::make_unique<State>())
{
    state_->fd = fd;
    state_->view = std::move(view);
    if (const std::string why = state_->Open(); !why.empty()) {
        close(fd);
        state_->fd = -1;
        if (state_->error == SF_ERR_UNRECOGNISED_FORMAT)
            throw UnrecognisedSound(why);
        throw SoundContentError(why);
    }
}

SampledSound::~SampledSound()
{
    state_->Close();
    if (state_->fd >= 0)
        close(state_->fd);
}

int SampledSound::Rate() const
{
    return state_->info.samplerate;
}

int SampledSound::Channels() const
{
    return state_->info.channels;
}

std::optional<std::int64_t> SampledSound::StatedFrames() const
{
    const sf_count_t frames = state_->info.frames;
    if (frames < 0 || frames == SF_COUNT_MAX)
        return std::nullopt;
    return frames;
}

int SampledSound::Container() const
{
    return state_->info.format & SF_FORMAT_TYPEMASK;
}

std::size_t SampledSound::Read(float* out, std::size_t frames)
{
    if (!state_->file)
        return 0;
    const sf_count_t got = sf_readf_float(state_->file, out, static_cast<sf_count_t>(frames));
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

bool SampledSound::Rewind()
{
    State& state = *state_;
    if (state.file && sf_seek(state.file, 0, SEEK_SET) == 0)
        return true;
    // Some decoders cannot seek (GSM 6.10): the file is opened again from its
    // start, and must still be the same sound.
    const SF_INFO before = state.info;
    state.Close();
    if (!state.Open().empty())
        return false;
    if (state.info.samplerate != before.samplerate || state.info.channels != before.channels) {
        state.Close();
        return false;
    }
    return true;
}

std::string SampledSound::Error() const
{
    if (!state_->file || sf_error(state_->file) == SF_ERR_NO_ERROR)
        return {};
    return sf_strerror(state_->file);
}

} // namespace pavo
