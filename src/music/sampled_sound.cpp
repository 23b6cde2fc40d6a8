#include "music/sampled_sound.h"

#include "music/file_bytes.h"
#include "music/sound_refusal.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <sndfile.h>
#include <unistd.h>
#include <utility>

namespace pavo {

namespace {

// Where the stream after the one that begins at `from` starts in a chained
// Ogg file: the next page that begins a stream, found page by page; nothing
// at the file's end or at bytes that begin no page.
std::optional<std::uint64_t> NextOggLink(int fd, std::uint64_t from, std::uint64_t end)
{
    for (std::uint64_t at = from; at < end;) {
        const std::string header = ReadAt(fd, at, 27);
        if (header.size() < 27 || header.compare(0, 4, "OggS") != 0)
            return std::nullopt;
        const auto count = static_cast<unsigned char>(header[26]);
        const std::string segments = ReadAt(fd, at + 27, count);
        if (segments.size() < count)
            return std::nullopt;
        if (at > from && (header[5] & 0x02) != 0)
            return at;
        std::uint64_t body = 0;
        for (const char segment : segments)
            body += static_cast<unsigned char>(segment);
        at += 27 + count + body;
    }
    return std::nullopt;
}

} // namespace

struct SampledSound::State {
    int fd = -1;
    FileView view; // the stream read now
    FileView first; // the file's first stream
    int rate = 0; // the first stream's, at which the output converts every stream
    int channels = 0;
    int first_format = 0;
    sf_count_t first_frames = 0;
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

    // Opens `stream` of the file; true when it plays at the first stream's
    // rate and channels, which the output converts.
    bool OpenStream(FileView stream)
    {
        Close();
        view = std::move(stream);
        if (!Open().empty())
            return false;
        if (info.samplerate != rate || info.channels != channels) {
            Close();
            return false;
        }
        return true;
    }

    // The next stream of a chained Ogg file that plays like the first; a
    // stream of another rate or channels, or one that does not open, is
    // skipped.
    bool NextLink()
    {
        if ((first_format & SF_FORMAT_TYPEMASK) != SF_FORMAT_OGG || !view.head.empty())
            return false;
        const std::uint64_t end = first.from + first.size;
        for (std::uint64_t at = view.from;;) {
            const std::optional<std::uint64_t> next = NextOggLink(fd, at, end);
            if (!next)
                return false;
            at = *next;
            if (OpenStream({ {}, at, end - at }))
                return true;
        }
    }
};

SampledSound::SampledSound(int fd, FileView view)
    : state_(std::make_unique<State>())
{
    state_->fd = fd;
    state_->first = view;
    state_->view = std::move(view);
    if (const std::string why = state_->Open(); !why.empty()) {
        close(fd);
        state_->fd = -1;
        if (state_->error == SF_ERR_UNRECOGNISED_FORMAT)
            throw UnrecognisedSound(why);
        throw SoundContentError(why);
    }
    state_->rate = state_->info.samplerate;
    state_->channels = state_->info.channels;
    state_->first_format = state_->info.format;
    state_->first_frames = state_->info.frames;
}

SampledSound::~SampledSound()
{
    state_->Close();
    if (state_->fd >= 0)
        close(state_->fd);
}

int SampledSound::Rate() const
{
    return state_->rate;
}

int SampledSound::Channels() const
{
    return state_->channels;
}

std::optional<std::int64_t> SampledSound::StatedFrames() const
{
    const sf_count_t frames = state_->first_frames;
    if (frames < 0 || frames == SF_COUNT_MAX)
        return std::nullopt;
    return frames;
}

int SampledSound::Container() const
{
    return state_->first_format & SF_FORMAT_TYPEMASK;
}

std::size_t SampledSound::Read(float* out, std::size_t frames)
{
    State& state = *state_;
    while (state.file) {
        const sf_count_t got = sf_readf_float(state.file, out, static_cast<sf_count_t>(frames));
        if (got > 0)
            return static_cast<std::size_t>(got);
        // A chained Ogg file goes on with its next stream.
        if (sf_error(state.file) != SF_ERR_NO_ERROR || !state.NextLink())
            break;
    }
    return 0;
}

bool SampledSound::Rewind()
{
    State& state = *state_;
    if (state.file && state.view.from == state.first.from && sf_seek(state.file, 0, SEEK_SET) == 0)
        return true;
    // Some decoders cannot seek (GSM 6.10), and a chained Ogg file may be in
    // a later stream: the first is opened again from its start, and must
    // still be the same sound.
    return state.OpenStream(state.first);
}

std::string SampledSound::Error() const
{
    if (!state_->file || sf_error(state_->file) == SF_ERR_NO_ERROR)
        return {};
    return sf_strerror(state_->file);
}

} // namespace pavo
