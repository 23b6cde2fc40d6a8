/*
 * Ties a uniquely named directory on disk to an object's lifetime.
 */
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace pavo::testing {

// A fresh temporary folder holding an empty data folder, removed afterwards.
struct StoryFolder {
    StoryFolder()
    {
        // mkdtemp overwrites the six X's in place, so this must be a writable string.
        std::string pattern = (std::filesystem::temp_directory_path() / "pavo_story_XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a temporary folder");
        }
        path = pattern;
        std::filesystem::create_directory(path / "data");
    }
    ~StoryFolder()
    {
        // With an error code, a failed removal is ignored instead of throwing out of the
        // destructor.
        std::error_code error;
        std::filesystem::remove_all(path, error);
    }
    // A copy's destructor would delete the folder still in use.
    StoryFolder(const StoryFolder&) = delete;
    StoryFolder& operator=(const StoryFolder&) = delete;

    std::filesystem::path path;
};

} // namespace pavo::testing
