#include "core/file_replace.h"

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <random>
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

// Makes a new file "<name>.XXXXXX" in `folder`, as mkstemp does there.
int MakeTemporaryFile(int folder, const std::string& name, std::string& temporary)
{
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    thread_local std::mt19937 random(std::random_device {}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = name + ".";
        for (int i = 0; i < 6; ++i) {
            temporary += kLetters[random() % (sizeof kLetters - 1)];
        }
        const int descriptor
            = openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (descriptor >= 0 || errno != EEXIST) {
            return descriptor;
        }
    }
    return -1;
}

} // namespace

bool ReplaceFileContentAt(int folder, const std::string& name, std::string_view content, ByteWriter write)
{
    struct stat old_file { };
    const bool existed = fstatat(folder, name.c_str(), &old_file, AT_SYMLINK_NOFOLLOW) == 0;
    // A file the user may not write is kept, even where the folder would let
    // a new file take its place.
    if (existed
        && (!S_ISREG(old_file.st_mode)
            || faccessat(folder, name.c_str(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)) {
        return false;
    }
    std::string temporary;
    const int descriptor = MakeTemporaryFile(folder, name, temporary);
    if (descriptor < 0) {
        // A folder that takes no new file: the bytes go into the file itself
        // (a failure then may leave it cut short; it is reported all the same).
        if (!existed || (errno != EACCES && errno != EPERM)) {
            return false;
        }
        const int in_place = openat(folder, name.c_str(), O_WRONLY | O_TRUNC | O_NOFOLLOW | O_CLOEXEC);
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
    if (!WriteAndSync(descriptor, content, write)
        || renameat(folder, temporary.c_str(), folder, name.c_str()) != 0) {
        unlinkat(folder, temporary.c_str(), 0);
        return false;
    }
    return true;
}

bool ReplaceFileContent(const std::filesystem::path& file, std::string_view content, ByteWriter write)
{
    const std::filesystem::path parent = file.parent_path().empty() ? "." : file.parent_path();
    const int folder = open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    const bool replaced = ReplaceFileContentAt(folder, file.filename().string(), content, write);
    close(folder);
    return replaced;
}

} // namespace pavo
