#include "core/file_replace.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace pavo {
namespace {

namespace fs = std::filesystem;

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Temporary files are named "<file>.<pid>.XXXXXX" after the process writing
// them, which holds an flock on its file until the rename is done.
std::string TemporaryPattern(const fs::path& file)
{
    return file.string() + "." + std::to_string(getpid()) + ".XXXXXX";
}

// The writer's process id if `entry` is a temporary file of `name`, else 0.
pid_t TemporaryFileWriter(const std::string& entry, const std::string& name)
{
    constexpr std::size_t kSuffixSize = 6; // mkstemp's XXXXXX
    if (entry.size() <= name.size() + 1 + kSuffixSize + 1 || entry.compare(0, name.size(), name) != 0
        || entry[name.size()] != '.') {
        return 0;
    }
    const std::string_view rest = std::string_view(entry).substr(name.size() + 1);
    const std::string_view digits = rest.substr(0, rest.size() - kSuffixSize - 1);
    if (rest[digits.size()] != '.' || digits.empty() || digits.size() > 9) {
        return 0;
    }
    pid_t pid = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') {
            return 0;
        }
        pid = pid * 10 + (c - '0');
    }
    for (char c : rest.substr(digits.size() + 1)) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            return 0;
        }
    }
    return pid;
}

// Removes what saves killed between writing their temporary file and the
// rename left beside `file`. A temporary file is left alone while its writer
// runs (its pid names a live process, other than this one, which saves one
// bookmark at a time) or while anyone holds its lock (a writer in another pid
// namespace sharing the folder).
void RemoveLeftovers(const fs::path& file)
{
    const std::string name = file.filename().string();
    std::error_code error;
    fs::directory_iterator entries(file.parent_path().empty() ? fs::path(".") : file.parent_path(), error);
    if (error) {
        return;
    }
    for (const auto& entry : entries) {
        const pid_t writer = TemporaryFileWriter(entry.path().filename().string(), name);
        if (writer <= 0 || (writer != getpid() && (kill(writer, 0) == 0 || errno != ESRCH))) {
            continue;
        }
        const int descriptor = open(entry.path().c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (descriptor < 0) {
            continue;
        }
        struct stat info { };
        if (fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode)
            && flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
            unlink(entry.path().c_str());
        }
        close(descriptor);
    }
}

bool WriteAndSync(File& stream, std::string_view content, ByteWriter write)
{
    const bool written = write(content.data(), 1, content.size(), stream.get()) == content.size()
        && std::fflush(stream.get()) == 0 && fsync(fileno(stream.get())) == 0;
    const bool closed = std::fclose(stream.release()) == 0;
    return written && closed;
}

// For a folder that takes no new file: the bytes go into the file itself.
// A failure here may leave the file cut short; it is reported all the same.
bool WriteInPlace(const fs::path& file, std::string_view content, ByteWriter write)
{
    const int descriptor = open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    File stream(fdopen(descriptor, "wb"));
    if (!stream) {
        close(descriptor);
        return false;
    }
    return WriteAndSync(stream, content, write);
}

} // namespace

bool ReplaceFileContent(const std::filesystem::path& file, std::string_view content, ByteWriter write)
{
    struct stat old_file { };
    const bool existed = stat(file.c_str(), &old_file) == 0;
    // A file the user may not write is kept, even where the folder would let
    // a new file take its place.
    if (existed && (!S_ISREG(old_file.st_mode) || faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) != 0)) {
        return false;
    }
    RemoveLeftovers(file);

    std::string temporary = TemporaryPattern(file);
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        return existed && (errno == EACCES || errno == EPERM) && WriteInPlace(file, content, write);
    }
    // Held until the rename, through a second descriptor: the first one goes
    // with the stream.
    flock(descriptor, LOCK_EX | LOCK_NB);
    const int lock = dup(descriptor);
    struct LockCloser {
        int descriptor;
        ~LockCloser()
        {
            if (descriptor >= 0) {
                close(descriptor);
            }
        }
    } lock_closer { lock };

    // The new file gets the owner, group and permissions the bookmark had, or
    // the usual ones. Only root may give a file away; anyone may pass it to
    // another of their groups.
    const mode_t mask = umask(0);
    umask(mask);
    if (existed && fchown(descriptor, old_file.st_uid, old_file.st_gid) != 0
        && fchown(descriptor, static_cast<uid_t>(-1), old_file.st_gid) != 0) {
        // Neither: the file stays the writer's own, as a new file is.
    }
    fchmod(descriptor, existed ? (old_file.st_mode & 07777) : (0666 & ~mask));
    File stream(fdopen(descriptor, "wb"));
    if (!stream) {
        close(descriptor);
        std::remove(temporary.c_str());
        return false;
    }
    if (!WriteAndSync(stream, content, write) || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace pavo
