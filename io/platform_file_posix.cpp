// File operations on POSIX systems.
#include "platform_file.hpp"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace io::platform {
namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// Character devices (/dev/null, a terminal) are shared by every program by nature; every other
// file is held against other runs with an advisory lock, which other runs of these programs
// respect. Any failure to take it counts as the file being held.
bool lockAgainstOtherRuns(int fd, const struct stat& status) {
    if (S_ISCHR(status.st_mode) || S_ISSOCK(status.st_mode)) return true;
    int result = 0;
    do {
        result = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

// Whether the file is the one standard output or standard error writes to: then the image and
// the console text would end up in one file. Terminals and /dev/null are no such file.
bool isConsoleStream(const struct stat& target) {
    if (!S_ISREG(target.st_mode) && !S_ISFIFO(target.st_mode)) return false;
    for (const int stream : {STDOUT_FILENO, STDERR_FILENO}) {
        struct stat status {};
        if (::fstat(stream, &status) == 0 && sameFile(status, target)) return true;
    }
    return false;
}

// The new file of a replacement under way, removed when a signal ends the run first.
std::array<char, 4096> pendingNewFile{};
volatile std::sig_atomic_t replacing = 0;

extern "C" void removePendingNewFile(int signal) {
    if (replacing) (void)::unlink(pendingNewFile.data());
    (void)::signal(signal, SIG_DFL);
    (void)::raise(signal);
}

void watchForSignals(const std::string& newFile) {
    if (newFile.size() >= pendingNewFile.size()) return;
    std::memcpy(pendingNewFile.data(), newFile.c_str(), newFile.size() + 1);
    replacing = 1;
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM}) {
        struct sigaction current {};
        // A signal the caller chose to ignore stays ignored.
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction removing {};
        removing.sa_handler = removePendingNewFile;
        (void)::sigaction(signal, &removing, nullptr);
    }
}

void stopWatching() { replacing = 0; }

struct OpenedTarget {
    int fd = -1;
    bool created = false;  // a new file, not one that was there before
};

OpenedTarget openOrCreate(const char* path) {
    int fd = ::open(path, O_WRONLY | O_CLOEXEC);
    if (fd >= 0 || errno != ENOENT) return {fd, false};
    fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return {fd, fd >= 0};
    // Either the file appeared meanwhile, or the name is a symbolic link to nothing, which O_EXCL
    // refuses: then the file the link names is created.
    struct stat link {};
    const bool danglingLink = ::lstat(path, &link) == 0 && S_ISLNK(link.st_mode);
    fd = ::open(path, O_WRONLY | O_CLOEXEC | (danglingLink ? O_CREAT : 0), 0666);
    return {fd, fd >= 0 && danglingLink};
}

// Creates the file that will take the place of `existing`, in the same folder so that a rename
// can put it there, with the existing file's permissions and, where allowed, its owner.
bool createReplacement(const char* path, const struct stat& existing, Target& target) {
    char* resolved = ::realpath(path, nullptr);
    if (!resolved) return false;
    target.place = resolved;
    std::free(resolved);
    const std::size_t slash = target.place.rfind('/');
    const std::string name = target.place.substr(slash + 1);
    // Short enough for any file system's name limit, and hidden like the work file it is.
    target.newFile = target.place.substr(0, slash + 1) + "." + name.substr(0, 200) + ".XXXXXX";
    const int fd = ::mkostemp(target.newFile.data(), O_CLOEXEC);
    if (fd < 0) return false;
    watchForSignals(target.newFile);
    if (existing.st_uid != ::geteuid() || existing.st_gid != ::getegid()) {
        (void)::fchown(fd, existing.st_uid, existing.st_gid);
    }
    if (::fchmod(fd, existing.st_mode & 07777) != 0) {
        (void)::close(fd);
        (void)::unlink(target.newFile.c_str());
        stopWatching();
        return false;
    }
    target.handle = fd;
    return true;
}

// An opened descriptor, once it is known to be no directory and, for a conversion, locked against
// other runs.
std::optional<Handle> readableOrNone(int fd, bool lock) {
    if (fd < 0) return std::nullopt;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode) || (lock && !lockAgainstOtherRuns(fd, status))) {
        ::close(fd);
        return std::nullopt;
    }
    return fd;
}

}  // namespace

std::optional<Handle> openForReading(const char* path) {
    return readableOrNone(::open(path, O_RDONLY | O_CLOEXEC), true);
}

std::optional<Handle> openForLooking(const char* path) {
    // Opening a FIFO for reading waits for a writer unless it is asked not to block; reads then
    // block again as on any other file.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            ::close(fd);
            return std::nullopt;
        }
    }
    return readableOrNone(fd, false);
}

std::optional<Handle> openFifoForReading(const char* path) {
    return readableOrNone(::open(path, O_RDONLY | O_CLOEXEC), false);
}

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

std::optional<Target> openTarget(const char* path, std::optional<Handle> source) {
    // Over a file-size limit a write then fails and is reported, rather than the signal ending the
    // program with its image half written.
    (void)::signal(SIGXFSZ, SIG_IGN);
    const OpenedTarget opened = openOrCreate(path);
    if (opened.fd < 0) return std::nullopt;
    Target target;
    target.handle = opened.fd;
    struct stat status {};
    bool usable = ::fstat(opened.fd, &status) == 0 && !S_ISDIR(status.st_mode);
    if (usable && source) {
        struct stat original {};
        usable = ::fstat(descriptor(*source), &original) == 0 && !sameFile(original, status);
    }
    usable = usable && !isConsoleStream(status) && lockAgainstOtherRuns(opened.fd, status);
    // Devices and pipes are written in place, and so is a file this run created.
    if (usable && S_ISREG(status.st_mode) && !opened.created) {
        target.replaced = opened.fd;
        usable = createReplacement(path, status, target);
    }
    if (!usable) {
        (void)::close(opened.fd);
        return std::nullopt;
    }
    return target;
}

bool commitTarget(const Target& target) {
    const int fd = descriptor(target.handle);
    if (!target.replaced) return ::close(fd) == 0;
    // The new file must be whole on the disk before it takes the old one's place.
    bool done = ::fsync(fd) == 0;
    done = ::close(fd) == 0 && done;
    done = done && ::rename(target.newFile.c_str(), target.place.c_str()) == 0;
    if (!done) (void)::unlink(target.newFile.c_str());
    stopWatching();
    (void)::close(descriptor(*target.replaced));
    return done;
}

void abandonTarget(const Target& target) {
    (void)::close(descriptor(target.handle));
    if (!target.replaced) return;
    (void)::unlink(target.newFile.c_str());
    stopWatching();
    (void)::close(descriptor(*target.replaced));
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

}  // namespace io::platform
