#include "settings/settings_files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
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

} // namespace

SettingsPlaces SettingsPlacesFrom(std::string (*environment)(const char* name))
{
    if (environment == nullptr) {
        environment = GetEnvironment;
    }
    return SettingsPlaces { BaseFolder(environment, "XDG_CONFIG_HOME", ".config"),
        BaseFolder(environment, "XDG_STATE_HOME", ".local/state") };
}

std::optional<std::string> ReadSettingsFile(const std::filesystem::path& file, std::uintmax_t largest)
{
    if (file.empty()) {
        return std::nullopt;
    }
    // Read by descriptor, never blocking (a FIFO), never throwing: a file that
    // cannot be read costs its setting, not the start.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT) {
            TellSettingsProblem(file, std::strerror(errno));
        }
        return std::nullopt;
    }
    std::string content;
    std::string why;
    struct stat status { };
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        why = "it is not a file";
    } else {
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                why = std::strerror(errno);
                break;
            }
            if (got == 0) {
                break;
            }
            content.append(buffer, static_cast<std::size_t>(got));
            if (content.size() > largest) {
                why = "it is larger than " + std::to_string(largest) + " bytes";
                break;
            }
        }
    }
    ::close(fd);
    if (!why.empty()) {
        TellSettingsProblem(file, why);
        return std::nullopt;
    }
    return content;
}

void TellSettingsProblem(const std::filesystem::path& file, const std::string& why)
{
    std::fprintf(stderr, "pavolinde: %s is not used (%s); the default stands\n", file.c_str(), why.c_str());
    std::fflush(stderr);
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
