/*
 * Finds the player's folders from environment variables and reads or writes small files as a
 * whole. An empty path means "no place": BaseFolder returns it when no variable helps, and both
 * file functions answer it with an ordinary failure.
 */
#include "settings/settings_files.h"

#include <cstdlib>
#include <fstream>
#include <system_error>
#include <unistd.h>

namespace pavo {
namespace {

std::string GetEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

std::filesystem::path BaseFolder(
    std::string (*environment)(const char*), const char* variable, const char* below_home)
{
    const std::filesystem::path given = environment(variable);
    // A relative value falls through to HOME: with "conf" and HOME=/home/a the settings go to
    // /home/a/.config/pavolinde.
    if (given.is_absolute()) {
        return given / "pavolinde";
    }
    const std::filesystem::path home = environment("HOME");
    if (home.is_absolute()) {
        return home / below_home / "pavolinde";
    }
    return {};
}

constexpr std::uintmax_t kLargestSettingsFile = 64 * 1024;

} // namespace

SettingsPlaces SettingsPlacesFrom(std::string (*environment)(const char* name))
{
    if (environment == nullptr) {
        environment = GetEnvironment;
    }
    return SettingsPlaces { BaseFolder(environment, "XDG_CONFIG_HOME", ".config"),
        BaseFolder(environment, "XDG_STATE_HOME", ".local/state") };
}

std::optional<std::string> ReadSettingsFile(const std::filesystem::path& file)
{
    std::error_code error;
    // The file type is tested before opening, since opening a pipe could block. Exactly 65536
    // bytes still pass.
    if (file.empty() || !std::filesystem::is_regular_file(file, error)
        || std::filesystem::file_size(file, error) > kLargestSettingsFile || error) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        return std::nullopt;
    }
    return content;
}

bool WriteSettingsFile(const std::filesystem::path& file, const std::string& content)
{
    if (file.empty()) {
        return false;
    }
    std::error_code error;
    std::filesystem::create_directories(file.parent_path(), error);
    if (error) {
        return false;
    }
    std::filesystem::path part = file;
    // The process id keeps two running players from writing the same temporary file, and its place
    // in the target's folder keeps the rename within one file system.
    part += ".new-" + std::to_string(::getpid());
    {
        // The block closes the stream before the rename. The flush pushes buffered bytes out
        // first, so that a full disk shows in the stream's state while the old file is still
        // untouched.
        std::ofstream out(part, std::ios::binary | std::ios::trunc);
        out << content;
        out.flush();
        if (!out) {
            std::filesystem::remove(part, error);
            return false;
        }
    }
    std::filesystem::rename(part, file, error);
    if (error) {
        std::filesystem::remove(part, error);
        return false;
    }
    return true;
}

} // namespace pavo
