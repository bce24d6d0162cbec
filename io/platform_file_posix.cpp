// File operations on POSIX systems: opening, reading and writing.
#include "platform_file.hpp"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io::platform {
namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }

// An opened descriptor, once it is known to be no directory and, for a conversion, locked against
// other runs (character devices and sockets, shared by nature, are not locked).
OwnedHandle readableOrNone(int fd, bool lock) {
    if (fd < 0) return {};
    OwnedHandle owned(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return {};
    if (lock && !S_ISCHR(status.st_mode) && !S_ISSOCK(status.st_mode)) {
        int result = 0;
        do {
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        } while (result != 0 && errno == EINTR);
        if (result != 0) return {};
    }
    return owned;
}

}  // namespace

bool closeHandle(Handle handle) { return ::close(descriptor(handle)) == 0; }

OwnedHandle openForReading(const char* path) { return readableOrNone(::open(path, O_RDONLY | O_CLOEXEC), true); }

OwnedHandle openForLooking(const char* path) {
    // Opening a FIFO for reading waits for a writer unless it is asked not to block; reads then
    // block again as on any other file.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return {};
        }
    }
    return readableOrNone(fd, false);
}

OwnedHandle openFifoForReading(const char* path) { return readableOrNone(::open(path, O_RDONLY | O_CLOEXEC), false); }

FileKind kindOfFile(const char* path) {
    struct stat status {};
    if (::stat(path, &status) != 0) return FileKind::Missing;
    if (S_ISREG(status.st_mode)) return FileKind::Regular;
    if (S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode)) return FileKind::Device;
    if (S_ISFIFO(status.st_mode)) return FileKind::Fifo;
    if (S_ISDIR(status.st_mode)) return FileKind::Directory;
    return FileKind::Other;
}

bool canPosition(Handle handle) { return ::lseek(descriptor(handle), 0, SEEK_CUR) >= 0; }

bool keepStandardStreamsOpen() {
    bool outputClosed = false;
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        outputClosed = outputClosed || stream == STDOUT_FILENO;
        // The lowest free descriptor is the one closed.
        const int fd = ::open("/dev/null", O_RDWR);
        if (fd >= 0 && fd != stream) (void)::close(fd);
    }
    return outputClosed;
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

std::int64_t readNext(Handle handle, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::read(descriptor(handle), buffer.data() + done, buffer.size() - done);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(done);
}

std::optional<std::uint64_t> fileLength(Handle handle) {
    struct stat status {};
    if (::fstat(descriptor(handle), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
    return static_cast<std::uint64_t>(status.st_size);
}

void startWriteBack(Handle handle) {
#ifdef SYNC_FILE_RANGE_WRITE
    (void)::sync_file_range(descriptor(handle), 0, 0, SYNC_FILE_RANGE_WRITE);
#else
    (void)handle;
#endif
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

bool writeAt(Handle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t put = ::pwrite(descriptor(handle), bytes.data() + done, bytes.size() - done,
                                     static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

bool setLength(Handle handle, std::uint64_t length) {
    return ::ftruncate(descriptor(handle), static_cast<off_t>(length)) == 0;
}

Room setRoomAside(Handle handle, std::uint64_t length) {
#ifdef __linux__
    // The system call itself: glibc's posix_fallocate, where a file system has no fallocate (ext3,
    // FUSE, older NFS), writes a byte into every block through a descriptor it must also read.
    if (::fallocate(descriptor(handle), 0, 0, static_cast<off_t>(length)) == 0) return Room::SetAside;
    return errno == ENOSPC || errno == EDQUOT || errno == EFBIG ? Room::NoRoom : Room::NotSupported;
#else
    (void)handle;
    (void)length;
    return Room::NotSupported;
#endif
}

bool flushToDisk(Handle handle) { return ::fsync(descriptor(handle)) == 0; }

}  // namespace io::platform
