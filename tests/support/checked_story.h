#pragma once

// A story to check: three pages whose every file is in order, and what the
// tests of the check need around it.

#include "check/story_check.h"
#include "support/jpeg_writer.h"
#include "support/scenario_text.h"
#include "support/story_folder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

namespace pavo::testing {

namespace fs = std::filesystem;

inline const fs::path kTestsFolder = fs::path(PAVO_TESTS_DIR);

// Ten pixels a character, lines 26 pixels high; remembers the lines it laid
// out.
class TenPixelsPerCharacter final : public TextWidth {
public:
    int PixelWidth(const std::string& utf8) override
    {
        measured.push_back(utf8);
        int characters = 0;
        for (const char c : utf8) {
            characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
        }
        return 10 * characters;
    }
    double CharacterWidth(char32_t) override { return character_width; }
    int LineHeight() override { return 26; }
    std::vector<std::string> measured;
    double character_width = 10; // what a character alone is said to take
};

// A story of three pages whose every file is in order; a fault case changes
// one thing.
struct Story {
    Story()
    {
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
            Picture(name);
        }
        Sound("music.wav");
    }

    void Picture(const std::string& name, int width = kPageWidth, int height = kPageHeight,
        Rgb colour = { 200, 100, 50 })
    {
        WriteBytes(Data(name), SolidPicture(width, height, colour));
    }
    void Sound(const std::string& name, const char* fixture = "tone_200ms.wav")
    {
        fs::copy_file(
            kTestsFolder / "fixtures" / "sounds" / fixture, Data(name), fs::copy_options::overwrite_existing);
    }
    void File(const std::string& name, const std::string& bytes)
    {
        std::ofstream(Data(name), std::ios::binary) << bytes;
    }
    fs::path Data(const std::string& name) const { return folder.path / "data" / name; }

    CheckReport Check()
    {
        if (!scenario_written) {
            File("data.txt", ScenarioText(pages, end));
        }
        return CheckStory(folder.path, width);
    }

    StoryFolder folder;
    std::vector<PageLines> pages = {
        { "a.jpg", "first", "2", "3", "music.wav", "w" },
        { "b.jpg", "1", "second", "3", "on", "w" },
        { "c.jpg", "1", "2", "third", "on", "w" },
    };
    std::string end = "end";
    bool scenario_written = false; // File("data.txt", ...) was called instead
    TenPixelsPerCharacter width;
};

// JPEG bytes whose header claims `width` x `height` (libjpeg writes the
// frame header as FF C0, length, precision, height, width).
inline Bytes WithClaimedSize(Bytes jpeg, int width, int height)
{
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
            jpeg[i + 5] = static_cast<std::uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<std::uint8_t>(height & 0xFF);
            jpeg[i + 7] = static_cast<std::uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<std::uint8_t>(width & 0xFF);
            return jpeg;
        }
    }
    std::abort();
}

// A 640 x 480 picture of noise, whose data is spread over the whole file.
inline Bytes NoisePicture(bool progressive)
{
    CompressOptions options;
    options.progressive = progressive;
    return RgbPicture(
        kPageWidth, kPageHeight,
        [](int x, int y) {
            const unsigned h = static_cast<unsigned>(x) * 73856093u ^ static_cast<unsigned>(y) * 19349663u;
            return Rgb { static_cast<int>(h & 255), static_cast<int>(h >> 8 & 255), 0 };
        },
        options);
}

inline std::string CutShort(const Bytes& jpeg)
{
    return std::string(jpeg.begin(), jpeg.begin() + static_cast<std::ptrdiff_t>(jpeg.size() * 2 / 3));
}

// What identifies a finding: line, page, severity, code.
using Key = std::tuple<std::int64_t, std::int32_t, Finding::Severity, std::string>;

inline std::vector<Key> KeysOf(const CheckReport& report)
{
    std::vector<Key> keys;
    for (const Finding& finding : report.findings) {
        keys.emplace_back(finding.line, finding.page, finding.severity, finding.code);
    }
    return keys;
}

} // namespace pavo::testing
