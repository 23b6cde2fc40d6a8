#include "music/audio_module_loader.h"

#include <cstring>
#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace pavo {
namespace {

// Why someone other than its owner, root or this program's user could have
// put or changed what `status` describes, or empty.
std::string WhyNotTrusted(const struct stat& status, const std::string& what)
{
    if (status.st_uid != 0 && status.st_uid != ::geteuid()) {
        return what + " belongs to another user";
    }
    if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return what + " can be written by others than its owner";
    }
    return {};
}

// Reads `count` bytes at `offset`; false when the file has fewer.
bool ReadAt(int fd, void* into, std::size_t count, off_t offset)
{
    return ::pread(fd, into, count, offset) == static_cast<ssize_t>(count);
}

// Why the ELF file open as `fd` (of `size` bytes) is not whole: mapping a
// segment that runs past the end of the file would end the program with
// SIGBUS once the loader touches it. Empty when every table and loaded
// segment lies within the file.
std::string WhyNotWhole(int fd, std::uint64_t size)
{
    Elf64_Ehdr header;
    if (!ReadAt(fd, &header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64) {
        return "is not a 64-bit ELF file";
    }
    const auto within = [size](std::uint64_t offset, std::uint64_t length) {
        return offset <= size && length <= size - offset;
    };
    const std::string cut_short = "is damaged: it is cut short (" + std::to_string(size) + " bytes)";
    if (header.e_phentsize != sizeof(Elf64_Phdr)
        || !within(header.e_phoff, std::uint64_t { header.e_phnum } * sizeof(Elf64_Phdr))
        || (header.e_shoff != 0
            && !within(header.e_shoff, std::uint64_t { header.e_shnum } * header.e_shentsize))) {
        return cut_short;
    }
    for (std::uint16_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr segment;
        if (!ReadAt(fd, &segment, sizeof segment, static_cast<off_t>(header.e_phoff + i * sizeof segment))) {
            return "is damaged: it cannot be read";
        }
        if (segment.p_type == PT_LOAD && !within(segment.p_offset, segment.p_filesz)) {
            return cut_short;
        }
    }
    return {};
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd)
        : fd_(fd)
    {
    }
    ~FileDescriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

} // namespace

LoadedAudioModule LoadAudioModule(const std::filesystem::path& file)
{
    LoadedAudioModule loaded;
    if (!file.is_absolute()) {
        loaded.why_not = file.string() + " is not an absolute path";
        return loaded;
    }
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) {
        loaded.why_not = "there is no " + file.string();
        return loaded;
    }
    // Once the file and its folder are trusted, only their owner or root
    // could replace the file between the checks and the loading.
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
    struct stat status { };
    struct stat folder { };
    if (fd.get() < 0 || ::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
        loaded.why_not = file.string() + " cannot be opened";
        return loaded;
    }
    std::string why = ::stat(file.parent_path().c_str(), &folder) != 0 ? "its folder cannot be looked at"
                                                                       : WhyNotTrusted(folder, "its folder");
    if (why.empty()) {
        why = WhyNotTrusted(status, "it");
    }
    if (why.empty()) {
        why = WhyNotWhole(fd.get(), static_cast<std::uint64_t>(status.st_size));
    }
    if (!why.empty()) {
        loaded.why_not = file.string() + " is not loaded: " + why;
        return loaded;
    }
    void* const handle = ::dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* const reason = ::dlerror();
        loaded.why_not = reason != nullptr ? reason : file.string() + " cannot be loaded";
        return loaded;
    }
    const auto entry = reinterpret_cast<AudioModuleEntry>(::dlsym(handle, kAudioModuleEntry));
    const AudioModule* const module = entry != nullptr ? entry() : nullptr;
    if (module == nullptr) {
        loaded.why_not = file.string() + " is not the program's audio module";
    } else if (module->version != kAudioModuleVersion) {
        loaded.why_not = file.string() + " is an audio module of version " + std::to_string(module->version)
            + ", the program needs version " + std::to_string(kAudioModuleVersion);
    } else {
        loaded.module = module;
        return loaded;
    }
    // No device was made from it: nothing of its code runs any more.
    ::dlclose(handle);
    return loaded;
}

std::vector<std::filesystem::path> AudioModulePlaces(const std::filesystem::path& executable,
    const std::filesystem::path& installed_dir, const std::filesystem::path& build_dir)
{
    if (executable.empty() || !executable.is_absolute()) {
        return {};
    }
    const std::filesystem::path folder = executable.parent_path();
    std::vector<std::filesystem::path> places;
    if (!build_dir.empty() && folder == build_dir.lexically_normal()) {
        places.push_back(folder / kAudioModuleFileName);
    }
    if (!installed_dir.empty()) {
        places.push_back((folder / installed_dir / kAudioModuleFileName).lexically_normal());
    }
    return places;
}

LoadedAudioModule LoadAudioModuleFrom(const std::vector<std::filesystem::path>& places)
{
    LoadedAudioModule result;
    for (const std::filesystem::path& place : places) {
        LoadedAudioModule loaded = LoadAudioModule(place);
        if (loaded.module != nullptr) {
            return loaded;
        }
        result.why_not += (result.why_not.empty() ? "" : "; ") + loaded.why_not;
    }
    if (places.empty()) {
        result.why_not = "the program's own folder is unknown";
    }
    return result;
}

std::filesystem::path RunningExecutable()
{
    std::error_code error;
    std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : executable;
}

} // namespace pavo
