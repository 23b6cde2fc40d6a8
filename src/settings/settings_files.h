#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pavo {

// Where the player keeps what it remembers between runs, by the XDG base
// directory rules: settings in $XDG_CONFIG_HOME/pavolinde (default
// ~/.config/pavolinde), state such as the last folder chosen in
// $XDG_STATE_HOME/pavolinde (default ~/.local/state/pavolinde). A variable
// that is unset, empty or not an absolute path counts as unset. Empty when
// neither the variable nor HOME gives a place.
struct SettingsPlaces {
    std::filesystem::path config;
    std::filesystem::path state;
};

// `environment` reads a variable (empty when unset); by default getenv.
SettingsPlaces SettingsPlacesFrom(std::string (*environment)(const char* name) = nullptr);

// The whole content of a small settings file, or nothing when there is none
// or it cannot be read; never throws. A file that is there but cannot be read
// (not a file, a read error, more than `largest` bytes) is told on standard
// error.
inline constexpr std::uintmax_t kLargestSettingsFile = 64 * 1024;
std::optional<std::string> ReadSettingsFile(
    const std::filesystem::path& file, std::uintmax_t largest = kLargestSettingsFile);
// One line on standard error: `file` is not used, and why; the built-in
// default stands.
void TellSettingsProblem(const std::filesystem::path& file, const std::string& why);
// Writes `content` as the whole file, making its folder first; false when
// that fails. The file is written beside and renamed into place, so a reader
// never sees half of it.
bool WriteSettingsFile(const std::filesystem::path& file, const std::string& content);

} // namespace pavo
