// Opening, replacing and closing a conversion's target on POSIX systems.
#include "in_place.hpp"
#include "interruption_posix.hpp"
#include "platform_file.hpp"
#include "target_fate.hpp"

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
#include <sys/random.h>
#include <sys/xattr.h>
#endif
#include <unistd.h>

namespace io::platform {
namespace {

int descriptor(Handle handle) { return static_cast<int>(handle); }
int descriptor(const OwnedHandle& handle) { return static_cast<int>(handle.get()); }

FileId idOf(const struct stat& status) {
    return {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

std::optional<FileId> idOfOpen(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return idOf(status);
}

// What `name` in `folder` is itself (a link is not followed); none where there is nothing.
std::optional<FileId> idOfName(int folder, const std::string& name) {
    struct stat status {};
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
    return idOf(status);
}

// Every file but character devices and sockets, shared by nature, is held against other runs
// with an advisory lock, which other runs of these programs respect. Any failure to take it
// counts as the file being held.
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
        if (::fstat(stream, &status) == 0 && idOf(status) == idOf(target)) return true;
    }
    return false;
}

// A folder opened only to work inside it: no right to read it is needed, only to reach it.
OwnedHandle openFolder(int base, const char* path) {
#ifdef O_PATH
    const int fd = ::openat(base, path, O_PATH | O_DIRECTORY | O_CLOEXEC);
#else
    const int fd = ::openat(base, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
#endif
    return fd < 0 ? OwnedHandle() : OwnedHandle(fd);
}

// A name given as "folder/name", its folder opened; the folder is "." for a bare name.
struct Place {
    OwnedHandle folder;
    std::string name;
};

Place splitAndOpen(int base, const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        if (base == AT_FDCWD) return {openFolder(AT_FDCWD, "."), path};
        const int copy = ::dup(base);
        return {copy < 0 ? OwnedHandle() : OwnedHandle(copy), path};
    }
    const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
    return {openFolder(base, folder.c_str()), path.substr(slash + 1)};
}

// Follows symbolic links from `place` to the entry they end in, which may not exist; none when a
// link cannot be read or there are too many of them.
std::optional<Place> followLinks(Place place) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat status {};
        if (::fstatat(descriptor(place.folder), place.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT) return place;
            return std::nullopt;
        }
        if (!S_ISLNK(status.st_mode)) return place;
        std::array<char, 4096> link{};
        const ssize_t length = ::readlinkat(descriptor(place.folder), place.name.c_str(), link.data(), link.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= link.size()) return std::nullopt;
        Place next = splitAndOpen(descriptor(place.folder), std::string(link.data(), static_cast<std::size_t>(length)));
        if (!next.folder) return std::nullopt;
        place = std::move(next);
    }
    return std::nullopt;
}

struct OpenedTarget {
    OwnedHandle file;
    bool created = false;        // a new file, not one that was there before
    std::optional<Place> place;  // where the name's links end
};

// Opens the target as the system names it, links and all; a file that is not there yet is
// created where the name's links end.
OpenedTarget openOrCreate(const char* path) {
    OpenedTarget opened;
    Place given = splitAndOpen(AT_FDCWD, path);
    if (!given.folder) return opened;
    int fd = ::openat(descriptor(given.folder), given.name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0 && errno != ENOENT) return opened;
    if (fd >= 0) opened.file = OwnedHandle(fd);
    opened.place = followLinks(std::move(given));
    if (!opened.place) {
        opened.file.reset();
        return opened;
    }
    if (!opened.file) {
        const int folder = descriptor(opened.place->folder);
        fd = ::openat(folder, opened.place->name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
        opened.created = fd >= 0;
        if (fd < 0 && errno == EEXIST) fd = ::openat(folder, opened.place->name.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) opened.file = OwnedHandle(fd);
    }
    return opened;
}

// A number no other program can guess: from the system's source of randomness where there is
// one, else from the clock and the process.
std::uint64_t unguessableNumber() {
    std::uint64_t number = 0;
#ifdef __linux__
    if (::getrandom(&number, sizeof number, GRND_NONBLOCK) == static_cast<ssize_t>(sizeof number)) return number;
#endif
    static std::uint64_t counter = 0;
    struct timespec now {};
    (void)::clock_gettime(CLOCK_REALTIME, &now);
    number = (static_cast<std::uint64_t>(now.tv_nsec) << 20) ^ static_cast<std::uint64_t>(now.tv_sec) ^
             (static_cast<std::uint64_t>(::getpid()) << 40) ^ ++counter * 0x9E3779B97F4A7C15u;
    number ^= number >> 29;
    return number * 0xBF58476D1CE4E5B9u;
}

// A hidden name beside `base` that no one can have made in advance, short enough for any file
// system's name limit.
std::string hiddenName(const std::string& base) {
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name(1, '.');
    name.append(base, 0, 200);
    name.push_back('.');
    std::uint64_t number = unguessableNumber();
    for (int i = 0; i < 10; ++i, number /= 62) name += kLetters[number % 62];
    return name;
}

// Creates a file under a fresh hidden name in `folder`, readable and writable by this run alone.
OwnedHandle createHiddenFile(int folder, const std::string& base, std::string& name) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = hiddenName(base);
        const int fd = ::openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) return OwnedHandle(fd);
        if (errno != EEXIST) break;
    }
    name.clear();
    return {};
}

// A file in `folder` without a name, where the system can make one; nothing of it outlives the run.
OwnedHandle createUnnamedFile(int folder) {
#ifdef O_TMPFILE
    const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (fd >= 0) return OwnedHandle(fd);
#else
    (void)folder;
#endif
    return {};
}

// The folder's name as the user can find it, where the system tells it.
std::string folderName(int folder, const char* fallback) {
#ifdef __linux__
    std::array<char, 4096> name{};
    const std::string self = "/proc/self/fd/" + std::to_string(folder);
    const ssize_t length = ::readlink(self.c_str(), name.data(), name.size());
    if (length > 0 && static_cast<std::size_t>(length) < name.size()) return std::string(name.data(), static_cast<std::size_t>(length));
#else
    (void)folder;
#endif
    return fallback;
}

// Makes the file the new image goes into, in `folder`: one without a name where the system can
// make one, else a hidden one under a fresh name, removed if a signal ends the run.
bool createNewFileIn(OwnedHandle folder, const std::string& base, Target& target) {
    OwnedHandle file = createUnnamedFile(descriptor(folder));
    if (!file) {
        file = createHiddenFile(descriptor(folder), base, target.newFile);
        if (!file) return false;
        removeWhenInterrupted(descriptor(folder), target.newFile);
    }
    target.image = std::move(file);
    target.newFolder = std::move(folder);
    return true;
}

// Makes the file the new image goes into: beside the existing one where its folder takes a new
// file, else in the system's temporary folder.
bool createNewFile(Target& target) {
    const std::string base = target.folder ? target.place : "target";
    if (target.folder) {
        const int copy = ::dup(descriptor(target.folder));
        if (copy >= 0 && createNewFileIn(OwnedHandle(copy), base, target)) {
            target.besideTarget = true;
            return true;
        }
    }
    const char* temporary = std::getenv("TMPDIR");
    if (temporary == nullptr || *temporary == '\0') temporary = "/tmp";
    OwnedHandle folder = openFolder(AT_FDCWD, temporary);
    if (!folder) return false;
    target.newFolderName = folderName(descriptor(folder), temporary);
    return createNewFileIn(std::move(folder), base, target);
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

// Gives a file without a name a hidden one in `folder`; false where the system cannot.
bool nameUnnamedFile(int fd, int folder, const std::string& base, std::string& name) {
#ifdef __linux__
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = hiddenName(base);
        if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
        if (errno != EEXIST) break;
    }
#else
    (void)fd;
    (void)folder;
    (void)base;
#endif
    name.clear();
    return false;
}

enum class Route { Done, Failed, NotTaken };

// Puts the new file in the old one's place by a rename, where that keeps everything the old file
// had: a regular file under this one name, whose owner, group, permissions, ACL and extended
// attributes the new file can be given.
Route replaceByRename(Target& target) {
    if (!target.besideTarget || !target.folder) return Route::NotTaken;
    const int fd = descriptor(target.image);
    const int folder = descriptor(target.folder);
    struct stat old {};
    if (::fstat(descriptor(target.replaced), &old) != 0 || !S_ISREG(old.st_mode) || old.st_nlink != 1) {
        return Route::NotTaken;
    }
    // Owner and group go first: a change of either drops the set-user and set-group bits.
    if (!giveOwnership(fd, old) || ::fchmod(fd, old.st_mode & 07777) != 0 ||
        !copyAttributes(descriptor(target.replaced), fd)) {
        return Route::NotTaken;
    }
    struct stat now {};
    if (::fstat(fd, &now) != 0 || now.st_uid != old.st_uid || now.st_gid != old.st_gid ||
        (now.st_mode & 07777) != (old.st_mode & 07777)) {
        return Route::NotTaken;
    }
    // The new file must be whole on the disk before it takes the old one's place.
    if (!flushToDisk(target.image.get())) return Route::Failed;
    std::string name = target.newFile;
    if (name.empty() && !nameUnnamedFile(fd, folder, target.place, name)) return Route::NotTaken;
    if (::renameat(folder, name.c_str(), folder, target.place.c_str()) != 0) {
        // Refused (a sticky folder, a file mounted on its name): the new image goes in place.
        if (target.newFile.empty()) (void)::unlinkat(folder, name.c_str(), 0);
        return Route::NotTaken;
    }
    target.newFile.clear();
    forgetNamedNewFile();
    return Route::Done;
}

void removeNewFile(Target& target) {
    target.image.reset();
    if (!target.newFile.empty() && target.newFolder) {
        (void)::unlinkat(descriptor(target.newFolder), target.newFile.c_str(), 0);
    }
    forgetNamedNewFile();
}

void closeAll(Target& target) {
    removeNewFile(target);
    target.replaced.reset();
    target.folder.reset();
    target.newFolder.reset();
}

// Opens the target once; the name is asked again when the lock is had (see openTarget).
enum class Opening { Opened, Refused, NameMoved };

Opening openOnce(const char* path, std::optional<Handle> source, Target& target) {
    OpenedTarget opened = openOrCreate(path);
    if (!opened.file) return Opening::Refused;
    const int fd = descriptor(opened.file);
    struct stat status {};
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) return Opening::Refused;
    if (source) {
        struct stat original {};
        if (::fstat(descriptor(*source), &original) != 0 || idOf(original) == idOf(status)) return Opening::Refused;
    }
    if (isConsoleStream(status) || !lockAgainstOtherRuns(fd, status)) return Opening::Refused;
    // Where the name reaches the file only in the system's own way (a link in /proc), the file is
    // known by no folder: it is written in place, and its name is not asked again.
    if (opened.place && idOfName(descriptor(opened.place->folder), opened.place->name) == idOf(status)) {
        target.folder = std::move(opened.place->folder);
        target.place = opened.place->name;
        target.named = idOf(status);
    } else if (opened.place && !opened.created && S_ISREG(status.st_mode)) {
        // Another file took the name, or none has it any more, while this run waited for the lock.
        return Opening::NameMoved;
    }
    // Devices and pipes are written in place, and so is a file this run created.
    if (!S_ISREG(status.st_mode) || opened.created) {
        target.image = std::move(opened.file);
        return Opening::Opened;
    }
    target.replaced = std::move(opened.file);
    return createNewFile(target) ? Opening::Opened : Opening::Refused;
}

}  // namespace

std::optional<Target> openTarget(const char* path, std::optional<Handle> source) {
    // Over a file-size limit a write then fails and is reported, rather than the signal ending the
    // program with its image half written.
    (void)::signal(SIGXFSZ, SIG_IGN);
    for (int attempt = 0; attempt < 8; ++attempt) {
        Target target;
        switch (openOnce(path, source, target)) {
        case Opening::Opened:
            setTargetFate(target.replaced ? TargetFate::KeptAsItWas : TargetFate::HoldsPart);
            return target;
        case Opening::Refused: return std::nullopt;
        case Opening::NameMoved: break;
        }
    }
    return std::nullopt;
}

bool nameLeadsTo(const Target& target, Handle file) {
    if (!target.folder || !target.named) return true;
    const std::optional<FileId> now = idOfName(descriptor(target.folder), target.place);
    return now && now == idOfOpen(descriptor(file));
}

CommitResult commitTarget(Target& target) {
    const SignalsHeld held;
    if (!target.replaced) {
        const bool namedStill = nameLeadsTo(target, target.image.get());
        const bool closed = target.image.close();
        target.folder.reset();
        if (!namedStill) {
            setTargetFate(TargetFate::NameTaken);
            return {Committed::NameTaken, {}};
        }
        setTargetFate(closed ? TargetFate::HoldsWholeImage : TargetFate::HoldsPart);
        return {closed ? Committed::Done : Committed::Failed, {}};
    }
    CommitResult result;
    if (!nameLeadsTo(target, target.replaced.get())) {
        result.outcome = Committed::NameTaken;
    } else {
        const Route route = replaceByRename(target);
        if (route == Route::Done) {
            result.outcome = Committed::Done;
        } else if (route == Route::NotTaken) {
            result = committedInPlace(writeInPlace(target, target.image.get(), target.replaced.get()));
        }
    }
    closeAll(target);
    noteReplacement(result);
    return result;
}

void abandonTarget(Target& target) {
    const bool replacing = static_cast<bool>(target.replaced);
    closeAll(target);
    setTargetFate(replacing ? TargetFate::KeptAsItWas : TargetFate::HoldsPart);
}

Backup backUp(const Target& target, std::uint64_t size) {
    Backup backup;
    // The old file was opened only to be written; reading it needs a descriptor of its own.
#ifdef __linux__
    const std::string self = "/proc/self/fd/" + std::to_string(target.replaced.get());
    const int fd = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
#else
    const int fd = target.folder ? ::openat(descriptor(target.folder), target.place.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW) : -1;
#endif
    if (fd < 0) {
        backup.made = Backup::Made::Unreadable;
        return backup;
    }
    const OwnedHandle reader(fd);
    if (idOfOpen(fd) != idOfOpen(descriptor(target.replaced))) {
        backup.made = Backup::Made::Unreadable;
        return backup;
    }
    const int folder = descriptor(target.newFolder);
    const std::string base = target.place.empty() ? "target" : target.place;
    // Made without a name where it can be, and named only once whole, so that a name never leads
    // to part of the old bytes; else made under its name from the start.
    for (const bool unnamed : {true, false}) {
        backup.file = unnamed ? createUnnamedFile(folder) : createHiddenFile(folder, base, backup.name);
        if (!backup.file) continue;
        const bool copied = copyBytes(fd, backup.file.get(), size) && flushToDisk(backup.file.get()) &&
                            (!unnamed || nameUnnamedFile(descriptor(backup.file), folder, base, backup.name));
        if (copied) break;
        if (!unnamed && !backup.name.empty()) (void)::unlinkat(folder, backup.name.c_str(), 0);
        backup.file.reset();
        backup.name.clear();
    }
    if (!backup.file) return backup;
    // The name itself must survive a crash of the system as well.
    const int folderForFlush = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderForFlush >= 0) {
        (void)::fsync(folderForFlush);
        (void)::close(folderForFlush);
    }
    std::string shownFolder = target.newFolderName;
    if (shownFolder.empty()) shownFolder = folderName(folder, ".");
    backup.shown = shownFolder + (shownFolder.ends_with('/') ? "" : "/") + backup.name;
    backup.made = Backup::Made::Yes;
    return backup;
}

void dropBackup(const Target& target, Backup& backup) {
    if (backup.name.empty()) return;
    const int folder = descriptor(target.newFolder);
    // A removal that fails once (an interrupted call on a network file system) is tried again.
    if (::unlinkat(folder, backup.name.c_str(), 0) != 0 && errno != ENOENT) (void)::unlinkat(folder, backup.name.c_str(), 0);
    backup.name.clear();
    backup.file.reset();
}

}  // namespace io::platform
