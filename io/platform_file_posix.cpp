// File operations on POSIX systems.
#include "platform_file.hpp"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#ifdef __linux__
#include <sys/xattr.h>
#endif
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

// A named new file of a replacement under way, removed when a signal ends the run first. An
// unnamed one goes with the process by itself.
std::array<char, 256> pendingName{};
volatile std::sig_atomic_t pendingFolder = -1;

extern "C" void removePendingNewFile(int signal) {
    if (pendingFolder >= 0) (void)::unlinkat(pendingFolder, pendingName.data(), 0);
    (void)::signal(signal, SIG_DFL);
    (void)::raise(signal);
}

void watchForSignals(int folder, const std::string& name) {
    if (name.size() >= pendingName.size()) return;
    pendingFolder = -1;
    std::memcpy(pendingName.data(), name.c_str(), name.size() + 1);
    pendingFolder = folder;
    // Every signal whose default ends the run without a core; a signal the caller chose to
    // ignore or to handle stays as it was.
    for (const int signal : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGPIPE,
                             SIGXCPU}) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction removing {};
        removing.sa_handler = removePendingNewFile;
        (void)::sigaction(signal, &removing, nullptr);
    }
}

void stopWatching() { pendingFolder = -1; }

// A folder opened only to work inside it: no right to read it is needed, only to reach it.
int openFolder(int base, const char* path) {
#ifdef O_PATH
    return ::openat(base, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    return ::openat(base, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
}

// A name given as "folder/name" in its folder, opened; the folder is "." for a bare name.
struct Place {
    int folder = -1;
    std::string name;
};

Place splitAndOpen(int base, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {base == AT_FDCWD ? openFolder(AT_FDCWD, ".") : ::dup(base), path};
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return {openFolder(base, folder.c_str()), path.substr(slash + 1)};
}

void closePlace(Place& place) {
    if (place.folder >= 0) (void)::close(place.folder);
    place.folder = -1;
}

// Follows symbolic links from `name` in `folder` to the entry they end in, which may not exist.
// Takes over `place.folder`; none when a link cannot be read or there are too many of them.
std::optional<Place> followLinks(Place place) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::fstatat(place.folder, place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return place;
            break;
        }
        if (!S_ISLNK(status.st_mode)) return place;
        std::array<char, 4096> link{};
        const ssize_t length = ::readlinkat(place.folder, place.name.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) break;
        Place next = splitAndOpen(place.folder, std::string(link.data(), static_cast<std::size_t>(length)));
        closePlace(place);
        if (next.folder < 0) return std::nullopt;
        place = std::move(next);
    }
    closePlace(place);
    return std::nullopt;
}

struct OpenedTarget {
    int fd = -1;
    bool created = false;                 // a new file, not one that was there before
    std::optional<Place> place;           // where an existing regular file lives
};

// Opens the target as the system names it, links and all; a file that is not there yet is
// created where the name's links end.
OpenedTarget openOrCreate(const char* path) {
    OpenedTarget opened;
    Place given = splitAndOpen(AT_FDCWD, path);
    if (given.folder < 0) return opened;
    opened.fd = ::openat(given.folder, given.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (opened.fd < 0 && errno != ENOENT) {
        closePlace(given);
        return opened;
    }
    std::optional<Place> place = followLinks(given);
    if (!place) return opened;
    if (opened.fd < 0) {
        opened.fd = ::openat(place->folder, place->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        opened.created = opened.fd >= 0;
        if (opened.fd < 0 && errno == EEXIST) {
            opened.fd = ::openat(place->folder, place->name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        }
    }
    opened.place = std::move(place);
    return opened;
}

std::uint64_t someNumber() {
    static std::uint64_t counter = 0;
    struct timespec now {};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    std::uint64_t mixed = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
                          (static_cast<std::uint64_t>(::getpid()) << 40) ^ ++counter * 0x9E3779B97F4A7C15u;
    mixed ^= mixed >> 29;
    return mixed * 0xBF58476D1CE4E5B9u;
}

// A hidden name beside `base`, short enough for any file system's name limit.
std::string hiddenName(const std::string& base) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name(1, '.');
    name.append(base, 0, 200);
    name.push_back('.');
    std::uint64_t number = someNumber();
    for (int i = 0; i < 6; ++i, number /= 62) name += kLetters[number % 62];
    return name;
}

// A new file in `folder`, readable and writable by this run alone: one without a name where the
// system can make one (nothing of it outlives the run), else a hidden one under a fresh name.
bool createNewFileIn(int folder, const std::string& base, Target& target) {
    int fd = -1;
#ifdef O_TMPFILE
    fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) {
        target.handle = fd;
        target.newFile.clear();
        return true;
    }
#endif
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string name = hiddenName(base);
        fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            target.handle = fd;
            target.newFile = name;
            watchForSignals(folder, name);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

// Makes the file the new image goes into: beside the existing one where its folder takes a new
// file, else in the system's temporary folder.
bool createNewFile(const std::optional<Place>& place, Target& target) {
    const std::string base = place ? place->name : "target";
    if (place) {
        const int folder = ::dup(place->folder);
        if (folder >= 0 && createNewFileIn(folder, base, target)) {
            target.newFolder = folder;
            target.besideTarget = true;
            return true;
        }
        if (folder >= 0) (void)::close(folder);
    }
    const char* temporary = std::getenv("TMPDIR");
    const int folder = openFolder(AT_FDCWD, temporary && *temporary ? temporary : "/tmp");
    if (folder >= 0 && createNewFileIn(folder, base, target)) {
        target.newFolder = folder;
        return true;
    }
    if (folder >= 0) (void)::close(folder);
    return false;
}

void removeNewFile(const Target& target) {
    (void)::close(descriptor(target.handle));
    if (!target.newFile.empty() && target.newFolder) {
        (void)::unlinkat(descriptor(*target.newFolder), target.newFile.c_str(), 0);
    }
    stopWatching();
}

void closeAll(const Target& target) {
    for (const std::optional<Handle>& handle : {target.replaced, target.folder, target.newFolder}) {
        if (handle) (void)::close(descriptor(*handle));
    }
}

// Gives the new file the old one's owner and group, each on its own: a run that may not give a
// file away can still give it a group it belongs to.
bool giveOwnership(int fd, const struct stat& old) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return false;
    if (now.st_uid != old.st_uid && ::fchown(fd, old.st_uid, static_cast<gid_t>(-1)) != 0) return false;
    if (now.st_gid != old.st_gid && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) return false;
    return true;
}

// Extended attribute lists and values are at most 64 KiB each on Linux.
std::array<char, 64 * 1024> attributeNames{};
std::array<char, 64 * 1024> attributeValue{};
std::array<char, 64 * 1024> newAttributeNames{};

// Gives the new file the old one's extended attributes, its ACL among them, and drops any it
// took from its folder that the old file has not. False where any of them cannot be copied.
bool copyAttributes(int from, int to) {
#ifdef __linux__
    const ssize_t listed = ::flistxattr(from, attributeNames.data(), attributeNames.size());
    if (listed < 0 && errno != ENOTSUP) return false;
    const std::size_t oldLength = listed < 0 ? 0 : static_cast<std::size_t>(listed);
    const std::string_view oldNames(attributeNames.data(), oldLength);
    const ssize_t newListed = ::flistxattr(to, newAttributeNames.data(), newAttributeNames.size());
    if (newListed < 0 && errno != ENOTSUP) return false;
    for (std::size_t at = 0; newListed > 0 && at < static_cast<std::size_t>(newListed);) {
        const std::string_view name(newAttributeNames.data() + at);
        at += name.size() + 1;
        bool kept = false;
        for (std::size_t old = 0; old < oldLength && !kept;) {
            kept = std::string_view(attributeNames.data() + old) == name;
            old += std::string_view(attributeNames.data() + old).size() + 1;
        }
        if (!kept && ::fremovexattr(to, name.data()) != 0) return false;
    }
    for (std::size_t at = 0; at < oldNames.size();) {
        const char* name = attributeNames.data() + at;
        at += std::strlen(name) + 1;
        const ssize_t size = ::fgetxattr(from, name, attributeValue.data(), attributeValue.size());
        if (size < 0 || ::fsetxattr(to, name, attributeValue.data(), static_cast<std::size_t>(size), 0) != 0) return false;
    }
    return true;
#else
    (void)from;
    (void)to;
    return true;
#endif
}

// Gives the new file a name in the existing file's folder, so that a rename can put it there.
bool nameNewFile(const Target& target, std::string& name) {
    if (!target.newFile.empty()) {
        name = target.newFile;
        return true;
    }
#ifdef __linux__
    const std::string self = "/proc/self/fd/" + std::to_string(target.handle);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = hiddenName(target.place);
        watchForSignals(descriptor(*target.folder), name);
        if (::linkat(AT_FDCWD, self.c_str(), descriptor(*target.folder), name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        stopWatching();
        if (errno != EEXIST) return false;
    }
#endif
    return false;
}

enum class Route { Done, Failed, NotTaken };

// Puts the new file in the old one's place by a rename, where that keeps everything the old file
// had: a regular file under this one name, whose owner, group, permissions, ACL and extended
// attributes the new file can be given.
Route replaceByRename(const Target& target) {
    if (!target.besideTarget || !target.folder) return Route::NotTaken;
    const int fd = descriptor(target.handle);
    const int folder = descriptor(*target.folder);
    struct stat old {};
    struct stat named {};
    if (::fstat(descriptor(*target.replaced), &old) != 0 || !S_ISREG(old.st_mode) || old.st_nlink != 1) {
        return Route::NotTaken;
    }
    // The name must still lead to the file this run holds.
    if (::fstatat(folder, target.place.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 || !sameFile(old, named)) {
        return Route::NotTaken;
    }
    // Owner and group go first: a change of either drops the set-user and set-group bits.
    if (!giveOwnership(fd, old) || ::fchmod(fd, old.st_mode & 07777) != 0 ||
        !copyAttributes(descriptor(*target.replaced), fd)) {
        return Route::NotTaken;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
        (now.st_mode & 07777) != (old.st_mode & 07777)) {
        return Route::NotTaken;
    }
    // The new file must be whole on the disk before it takes the old one's place.
    if (::fsync(fd) != 0) return Route::Failed;
    std::string name;
    if (!nameNewFile(target, name)) return Route::NotTaken;
    if (::renameat(folder, name.c_str(), folder, target.place.c_str()) != 0) {
        // Refused (a sticky folder, a file mounted on its name): the new image goes in place.
        if (target.newFile.empty()) (void)::unlinkat(folder, name.c_str(), 0);
        stopWatching();
        return Route::NotTaken;
    }
    stopWatching();
    return Route::Done;
}

std::array<std::uint8_t, 64 * 1024> copyBuffer{};

bool writeAllAt(int fd, const std::uint8_t* bytes, std::size_t size, off_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t put = ::pwrite(fd, bytes + done, size - done, offset + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        done += static_cast<std::size_t>(put);
    }
    return true;
}

// Copies the first `size` bytes of one file into another at the same places.
bool copyBytes(int from, int into, off_t size) {
    for (off_t at = 0; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<off_t>(size - at, copyBuffer.size()));
        const std::int64_t got = readAt(from, static_cast<std::uint64_t>(at), std::span(copyBuffer).first(want));
        if (got != static_cast<std::int64_t>(want) || !writeAllAt(into, copyBuffer.data(), want, at)) return false;
        at += static_cast<off_t>(want);
    }
    return true;
}

// A copy of the old file's bytes, in a file without a name beside the new image: none where the old file cannot be read or no such file can be made.
int backUp(const Target& target, off_t size) {
#if defined(O_TMPFILE) && defined(__linux__)
    const std::string self = "/proc/self/fd/" + std::to_string(*target.replaced);
    const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader < 0) return -1;
    int backup = ::openat(descriptor(*target.newFolder), ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (backup >= 0 && !copyBytes(reader, backup, size)) {
        (void)::close(backup);
        backup = -2;  // no room for it: nothing is written
    }
    (void)::close(reader);
    return backup;
#else
    (void)target;
    (void)size;
    return -1;
#endif
}

// Writes the new image into the old file itself, which keeps its identity, its links, its owner
// and everything else. The file is first made to hold the whole image, so that a disk without
// room fails while every old byte is still there; and where a copy of the old bytes could be
// kept aside, a write that fails part way puts them back.
bool writeInPlace(const Target& target) {
    const int from = descriptor(target.handle);
    const int into = descriptor(*target.replaced);
    struct stat image {};
    struct stat old {};
    if (::fstat(from, &image) != 0 || ::fstat(into, &old) != 0) return false;
    const int backup = backUp(target, old.st_size);
    if (backup == -2) return false;
    bool done = true;
    if (image.st_size > old.st_size) {
        int result = ::posix_fallocate(into, 0, image.st_size);
        // A file system that cannot set room aside still takes the longer size.
        if (result == EOPNOTSUPP || result == EINVAL) result = ::ftruncate(into, image.st_size) == 0 ? 0 : errno;
        done = result == 0;
    }
    bool written = done && copyBytes(from, into, image.st_size);
    written = written && ::ftruncate(into, image.st_size) == 0 && ::fsync(into) == 0;
    if (!written && backup >= 0) {
        (void)(copyBytes(backup, into, old.st_size) && ::ftruncate(into, old.st_size) == 0 && ::fsync(into) == 0);
    } else if (!done) {
        (void)::ftruncate(into, old.st_size);
    }
    if (backup >= 0) (void)::close(backup);
    return written;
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

void keepStandardStreamsOpen() {
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        // The lowest free descriptor is the one closed.
        const int fd = ::open("/dev/null", O_RDWR);
        if (fd >= 0 && fd != stream) (void)::close(fd);
    }
}

std::optional<Target> openTarget(const char* path, std::optional<Handle> source) {
    // Over a file-size limit a write then fails and is reported, rather than the signal ending the
    // program with its image half written.
    (void)::signal(SIGXFSZ, SIG_IGN);
    OpenedTarget opened = openOrCreate(path);
    if (opened.fd < 0) {
        if (opened.place) closePlace(*opened.place);
        return std::nullopt;
    }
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
        // Where the name reaches the file only in the system's own way (a link in /proc), the
        // file is known by no folder and is written in place.
        struct stat named {};
        if (opened.place && ::fstatat(opened.place->folder, opened.place->name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            sameFile(named, status)) {
            target.folder = opened.place->folder;
            target.place = opened.place->name;
            opened.place.reset();
        }
        usable = createNewFile(target.folder ? std::optional<Place>(Place{descriptor(*target.folder), target.place})
                                             : std::nullopt,
                               target);
    }
    if (opened.place) closePlace(*opened.place);
    if (!usable) {
        (void)::close(opened.fd);
        if (target.folder) (void)::close(descriptor(*target.folder));
        return std::nullopt;
    }
    return target;
}

bool commitTarget(const Target& target) {
    if (!target.replaced) return ::close(descriptor(target.handle)) == 0;
    Route route = replaceByRename(target);
    bool done = route == Route::Done || (route == Route::NotTaken && writeInPlace(target));
    removeNewFile(target);
    // Whatever reached the old file was flushed to the disk above; closing it loses nothing.
    closeAll(target);
    return done;
}

void abandonTarget(const Target& target) {
    if (!target.replaced) {
        (void)::close(descriptor(target.handle));
        return;
    }
    removeNewFile(target);
    closeAll(target);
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

void closeAfterReading(Handle handle) { (void)::close(descriptor(handle)); }

}  // namespace io::platform
