#pragma once

#include <filesystem>

namespace pavo {

// The story folder (the folder that holds data/) that a command-line argument
// names: the story folder itself, its data folder, or the scenario data.txt
// in it. Names are matched ignoring case, as story files are. An argument
// that is none of these is taken as the story folder, so that the program
// says that it holds no scenario.
std::filesystem::path StoryRootFor(const std::filesystem::path& argument);

// The story folder `root` that StoryRootFor gave for `argument`, named as the
// user named it: relative to the working directory when `argument` is
// relative ("." for the working directory itself), so that the paths shown
// begin as the user's own.
std::filesystem::path StoryRootAsGiven(
    const std::filesystem::path& argument, const std::filesystem::path& root);

} // namespace pavo
