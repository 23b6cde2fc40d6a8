#include "core/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace pavo {
namespace {

struct FileCloser {
    void operator()(std::FILE* stream) const { std::fclose(stream); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes, flushes, syncs and closes; true only when all of it worked.
bool WriteAndSync(int descriptor, std::string_view content, ByteWriter write)
{
    File stream(fdopen(descriptor, "wb"));
    if (!stream) {
        close(descriptor);
        return false;
    }
    const bool written = write(content.data(), 1, content.size(), stream.get()) == content.size()
        && std::fflush(stream.get()) == 0 && fsync(fileno(stream.get())) == 0;
    return std::fclose(stream.release()) == 0 && written;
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
    std::string temporary = file.string() + ".XXXXXX";
    const int descriptor = mkstemp(temporary.data());
    if (descriptor < 0) {
        // A folder that takes no new file: the bytes go into the file itself
        // (a failure then may leave it cut short; it is reported all the same).
        if (!existed || (errno != EACCES && errno != EPERM)) {
            return false;
        }
        const int in_place = open(file.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
        return in_place >= 0 && WriteAndSync(in_place, content, write);
    }
    // The new file gets the owner, group and permissions the old one had, or
    // the usual ones. Only root may give a file away; anyone may pass it to
    // another of their groups, and otherwise it stays the writer's own.
    if (existed && fchown(descriptor, old_file.st_uid, old_file.st_gid) != 0
        && fchown(descriptor, static_cast<uid_t>(-1), old_file.st_gid) != 0) {
        // Neither: the file stays the writer's own, as a new file is.
    }
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(descriptor, existed ? (old_file.st_mode & 07777) : (0666 & ~mask));
    if (!WriteAndSync(descriptor, content, write) || std::rename(temporary.c_str(), file.c_str()) != 0) {
        std::remove(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace pavo
