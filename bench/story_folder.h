#pragma once

// A story folder in the temporary directory, removed when done: data/ with
// two photo-like pictures that alternate page by page, so that every page
// turn decodes a picture.

#include "photo_picture.h"
#include "support/scenario_text.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace pavo::bench {

class StoryFolder {
public:
    StoryFolder(int width, int height, int pages, const std::string& first_cue = "off")
        : root_(std::filesystem::temp_directory_path()
            / ("pavo_bench_" + std::to_string(::getpid()) + "_" + std::to_string(next_++)))
    {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "data");
        for (int i = 0; i < 2; ++i) {
            PhotoOptions options;
            options.width = width;
            options.height = height;
            options.seed = static_cast<std::uint32_t>(i + 1);
            testing::WriteBytes(Picture(i), PhotoPicture(options));
        }
        std::vector<testing::PageLines> lines;
        for (int page = 1; page <= pages; ++page) {
            lines.push_back({ .picture = PictureName(page % 2 == 1 ? 0 : 1),
                .text1 = std::string("\x82\xcd\x82\xe9\x81\x42"), // はる。 in CP932
                .cue = page == 1 ? first_cue : std::string("on"),
                .colour = std::string("w") });
        }
        std::ofstream(root_ / "data" / "data.txt", std::ios::binary) << testing::ScenarioText(lines);
    }
    ~StoryFolder() { std::filesystem::remove_all(root_); }
    StoryFolder(const StoryFolder&) = delete;
    StoryFolder& operator=(const StoryFolder&) = delete;

    const std::filesystem::path& root() const { return root_; }
    static std::string PictureName(int i) { return i == 0 ? "a.jpg" : "b.jpg"; }
    std::filesystem::path Picture(int i) const { return root_ / "data" / PictureName(i); }
    // The picture that page `page` shows.
    std::filesystem::path PictureOfPage(int page) const { return Picture(page % 2 == 1 ? 0 : 1); }

private:
    static inline int next_ = 0;
    std::filesystem::path root_;
};

} // namespace pavo::bench
