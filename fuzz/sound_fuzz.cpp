// Sound files come from story folders and may be damaged or made up: the
// content check must refuse anything only with SoundContentError, read only
// within the file, and describe what it accepts consistently. The first
// input byte picks the format; the rest is the file.

#include "fuzz_check.h"
#include "music/sound_file_check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace {

using pavo::SoundFormat;

// Checks that every read the check makes gets what the file holds.
class WatchedBytes final : public pavo::SoundBytes {
public:
    explicit WatchedBytes(std::span<const std::uint8_t> bytes)
        : bytes_(bytes)
    {
    }
    std::uint64_t Size() const override { return bytes_.Size(); }
    std::vector<std::uint8_t> Read(std::uint64_t offset, std::size_t count) override
    {
        std::vector<std::uint8_t> got = bytes_.Read(offset, count);
        PAVO_FUZZ_CHECK(got.size() <= count);
        PAVO_FUZZ_CHECK(offset >= Size() || got.size() == count || offset + got.size() == Size());
        return got;
    }

private:
    pavo::SoundBytesInMemory bytes_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    constexpr SoundFormat kFormats[]
        = { SoundFormat::Wav, SoundFormat::Midi, SoundFormat::Mp3, SoundFormat::Ogg, SoundFormat::Flac };
    const SoundFormat format = kFormats[data[0] % 5];
    const std::span<const std::uint8_t> file(data + 1, size - 1);
    WatchedBytes watched(file);
    pavo::SoundContent content;
    try {
        content = pavo::CheckSoundContent(format, watched);
    } catch (const pavo::SoundContentError&) {
        return 0;
    }
    PAVO_FUZZ_CHECK(!file.empty());
    PAVO_FUZZ_CHECK(content.offset <= file.size() && content.size <= file.size() - content.offset);
    if (content.length_ms) {
        PAVO_FUZZ_CHECK(*content.length_ms >= 0);
    }
    if (format == SoundFormat::Midi) {
        PAVO_FUZZ_CHECK(content.length_ms.has_value());
        PAVO_FUZZ_CHECK(content.midi.size() == content.size);
        PAVO_FUZZ_CHECK(std::equal(content.midi.begin(), content.midi.end(), file.begin() + content.offset));
    } else {
        PAVO_FUZZ_CHECK(content.midi.empty());
        PAVO_FUZZ_CHECK(content.offset == 0 && content.size == file.size());
    }
    // The same bytes in memory give the same answer.
    const pavo::SoundContent again = pavo::CheckSoundContent(format, file);
    PAVO_FUZZ_CHECK(again.offset == content.offset && again.size == content.size
        && again.length_ms == content.length_ms && again.midi == content.midi);
    return 0;
}
