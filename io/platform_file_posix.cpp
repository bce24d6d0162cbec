// File operations on POSIX systems.
#include "platform_file.hpp"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io::platform {
namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }

}  // namespace

std::optional<Handle> openForReading(const char* path) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

std::optional<Handle> createForWriting(const char* path, std::optional<Handle> source) {
    // Open without truncating first: only once the file is known not to be the source may it
    // lose its contents.
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return std::nullopt;
    struct stat target {};
    bool usable = ::fstat(fd, &target) == 0 && !S_ISDIR(target.st_mode);
    if (usable && source) {
        struct stat original {};
        usable = ::fstat(descriptor(*source), &original) == 0 &&
                 !(original.st_dev == target.st_dev && original.st_ino == target.st_ino);
    }
    // Devices and pipes have no length to cut, and a new file none either. Cutting an empty file
    // is not free: some file systems (ext4) then write the whole new contents out when the file
    // is closed, as they do for a file replaced by truncation.
    if (usable && S_ISREG(target.st_mode) && target.st_size > 0) usable = ::ftruncate(fd, 0) == 0;
    if (!usable) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

std::int64_t readAt(Handle handle, std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(descriptor(handle), buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

bool writeAll(Handle handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::write(descriptor(handle), bytes.data() + done, bytes.size() - done);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

void closeAfterReading(Handle handle) { (void)::close(descriptor(handle)); }

bool closeAfterWriting(Handle handle) { return ::close(descriptor(handle)) == 0; }

}  // namespace io::platform
