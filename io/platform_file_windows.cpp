// File operations on Windows, through the Win32 API.
#include "platform_file.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX  // std::min, not the macro
#endif
#include <windows.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace io::platform {
namespace {

HANDLE native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
Handle portable(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

// Largest count handed to one ReadFile or WriteFile, whose counts are 32-bit.
constexpr std::size_t kMaxTransfer = 1u << 30;

// Neither file is shared with any other program while a conversion runs: a file another
// program holds open cannot be opened here, and the source cannot be opened a second time as
// the target.
constexpr DWORD kNoSharing = 0;

bool isFolder(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return !GetFileInformationByHandle(handle, &information) ||
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file is one file under every name by its volume and its index on that volume; nothing when
// the system cannot tell.
std::optional<bool> sameFile(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!GetFileInformationByHandle(first, &a) || !GetFileInformationByHandle(second, &b)) return std::nullopt;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

bool isDisk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

// Whether the file is the one standard output or standard error writes to: then the image and
// the console text would end up in one file. The console itself and NUL are no such file.
bool isConsoleStream(HANDLE target) {
    for (const DWORD stream : {STD_OUTPUT_HANDLE, STD_ERROR_HANDLE}) {
        const HANDLE console = GetStdHandle(stream);
        if (console != nullptr && console != INVALID_HANDLE_VALUE && isDisk(console) && sameFile(console, target).value_or(false)) {
            return true;
        }
    }
    return false;
}

// The attributes a replacement takes over from the file it replaces.
DWORD keptAttributes(HANDLE existing) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(existing, &information)) return FILE_ATTRIBUTE_NORMAL;
    const DWORD kept = information.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                                       FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED);
    return kept != 0 ? kept : FILE_ATTRIBUTE_NORMAL;
}

// Creates a file for the new image in `folder` (which ends in a separator), readable so that its
// bytes can be copied into the old file.
bool createNewFileIn(const std::string& folder, const std::string& name, HANDLE existing, Target& target) {
    const std::string start = folder + "." + name.substr(0, 200) + "." + std::to_string(GetCurrentProcessId()) + "-";
    for (int attempt = 0; attempt < 100; ++attempt) {
        target.newFile = start + std::to_string(attempt);
        const HANDLE handle = CreateFileA(target.newFile.c_str(), GENERIC_READ | GENERIC_WRITE, kNoSharing, nullptr,
                                          CREATE_NEW, keptAttributes(existing), nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            target.handle = portable(handle);
            return true;
        }
        if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return false;
    }
    return false;
}

// Creates the file the new image goes into: beside `existing` where its folder takes a new file,
// so that ReplaceFile can put it there, else in the system's temporary folder.
bool createReplacement(const char* path, HANDLE existing, Target& target) {
    std::array<char, MAX_PATH> full{};
    char* name = nullptr;
    const DWORD length = GetFullPathNameA(path, static_cast<DWORD>(full.size()), full.data(), &name);
    if (length == 0 || length >= full.size() || name == nullptr) return false;
    target.place = full.data();
    if (createNewFileIn(std::string(full.data(), name), name, existing, target)) {
        target.besideTarget = true;
        return true;
    }
    std::array<char, MAX_PATH + 1> temporary{};
    const DWORD folderLength = GetTempPathA(static_cast<DWORD>(temporary.size()), temporary.data());
    return folderLength != 0 && folderLength < temporary.size() &&
           createNewFileIn(temporary.data(), name, existing, target);
}

bool setLength(HANDLE handle, std::uint64_t length) {
    LARGE_INTEGER at{};
    at.QuadPart = static_cast<LONGLONG>(length);
    return SetFilePointerEx(handle, at, nullptr, FILE_BEGIN) && SetEndOfFile(handle);
}

bool writeAllAt(HANDLE handle, const std::uint8_t* bytes, std::size_t size, std::uint64_t offset) {
    std::size_t done = 0;
    while (done < size) {
        const std::uint64_t at = offset + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        DWORD put = 0;
        if (!WriteFile(handle, bytes + done, static_cast<DWORD>(size - done), &put, &position) || put == 0) return false;
        done += put;
    }
    return true;
}

std::array<std::uint8_t, 64 * 1024> copyBuffer{};

// Writes the new image into the old file itself, which keeps its identity, its links and its
// security. The file is first made to hold the whole image, so that a disk without room fails
// while every old byte is still there.
bool writeInPlace(HANDLE from, HANDLE into) {
    LARGE_INTEGER image{};
    LARGE_INTEGER old{};
    if (!GetFileSizeEx(from, &image) || !GetFileSizeEx(into, &old) || image.QuadPart < 0) return false;
    const auto size = static_cast<std::uint64_t>(image.QuadPart);
    if (image.QuadPart > old.QuadPart && !setLength(into, size)) {
        (void)setLength(into, static_cast<std::uint64_t>(old.QuadPart));
        return false;
    }
    for (std::uint64_t at = 0; at < size;) {
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(size - at, copyBuffer.size()));
        const std::int64_t got = readAt(portable(from), at, std::span(copyBuffer).first(want));
        if (got != static_cast<std::int64_t>(want) || !writeAllAt(into, copyBuffer.data(), want, at)) return false;
        at += want;
    }
    return setLength(into, size) && FlushFileBuffers(into);
}

std::uint32_t linkCount(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return GetFileInformationByHandle(handle, &information) ? information.nNumberOfLinks : 0;
}

std::optional<Handle> openExisting(const char* path, DWORD sharing) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open at all; the check below keeps
    // that from resting on a flag left out.
    const HANDLE handle = CreateFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    if (GetFileType(handle) == FILE_TYPE_DISK && isFolder(handle)) {
        CloseHandle(handle);
        return std::nullopt;
    }
    return portable(handle);
}

}  // namespace

std::optional<Handle> openForReading(const char* path) { return openExisting(path, kNoSharing); }

// Opening never waits on Windows: a named pipe with no server fails to open.
std::optional<Handle> openForLooking(const char* path) {
    return openExisting(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

std::optional<Handle> openFifoForReading(const char* path) { return openForLooking(path); }

FileKind kindOfFile(const char* path) {
    const DWORD attributes = GetFileAttributesA(path);
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        // Devices such as NUL and CON have no attributes; they open as devices.
        return GetLastError() == ERROR_FILE_NOT_FOUND || GetLastError() == ERROR_PATH_NOT_FOUND ? FileKind::Missing
                                                                                                 : FileKind::Device;
    }
    return (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? FileKind::Directory : FileKind::Regular;
}

bool canPosition(Handle handle) { return isDisk(native(handle)); }

// A standard handle that is closed is never given to a file opened later, unlike a descriptor.
bool keepStandardStreamsOpen() { return false; }

std::optional<Target> openTarget(const char* path, std::optional<Handle> source) {
    // Open without creating or cutting first: an existing file is replaced only at the end.
    bool created = false;
    HANDLE handle = CreateFileA(path, GENERIC_WRITE, kNoSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_NOT_FOUND) {
        handle = CreateFileA(path, GENERIC_WRITE, kNoSharing, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        created = handle != INVALID_HANDLE_VALUE;
    }
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    Target target;
    target.handle = portable(handle);
    bool usable = true;
    // Devices such as NUL have neither an index nor anything to replace: they are written in place.
    if (isDisk(handle)) {
        usable = !isFolder(handle) && !(source && sameFile(native(*source), handle).value_or(true)) && !isConsoleStream(handle);
        if (usable && !created) {
            target.replaced = portable(handle);
            usable = createReplacement(path, handle, target);
        }
    }
    if (!usable) {
        CloseHandle(handle);
        return std::nullopt;
    }
    return target;
}

bool commitTarget(const Target& target) {
    // Data the system still holds can fail to reach the disk (a full volume, a lost network
    // share) after every WriteFile succeeded; only a flush brings that out. Devices such as NUL
    // have nothing to flush.
    HANDLE handle = native(target.handle);
    bool done = !isDisk(handle) || FlushFileBuffers(handle) != 0;
    if (!target.replaced) return CloseHandle(handle) != 0 && done;
    HANDLE old = native(*target.replaced);
    // ReplaceFile keeps the old file's attributes, security and streams, but not its other names.
    if (done && target.besideTarget && linkCount(old) == 1) {
        // A file that is open cannot be replaced: both are let go only now.
        done = CloseHandle(handle) != 0;
        (void)CloseHandle(old);
        if (done && ReplaceFileA(target.place.c_str(), target.newFile.c_str(), nullptr, REPLACEFILE_IGNORE_MERGE_ERRORS,
                                 nullptr, nullptr)) {
            return true;
        }
        // Refused: the image goes into the old file itself.
        old = CreateFileA(target.place.c_str(), GENERIC_WRITE, kNoSharing, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                          nullptr);
        handle = CreateFileA(target.newFile.c_str(), GENERIC_READ, kNoSharing, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
        done = done && old != INVALID_HANDLE_VALUE && handle != INVALID_HANDLE_VALUE;
    }
    done = done && writeInPlace(handle, old);
    if (handle != INVALID_HANDLE_VALUE) (void)CloseHandle(handle);
    if (old != INVALID_HANDLE_VALUE) done = CloseHandle(old) != 0 && done;
    (void)DeleteFileA(target.newFile.c_str());
    return done;
}

void abandonTarget(const Target& target) {
    (void)CloseHandle(native(target.handle));
    if (!target.replaced) return;
    (void)DeleteFileA(target.newFile.c_str());
    (void)CloseHandle(native(*target.replaced));
}

std::int64_t readAt(Handle handle, std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // On a handle opened for synchronous use the offset in OVERLAPPED positions the read and
        // the call waits for it.
        const std::uint64_t at = offset + done;
        OVERLAPPED position{};
        position.Offset = static_cast<DWORD>(at & 0xFFFFFFFFu);
        position.OffsetHigh = static_cast<DWORD>(at >> 32);
        const auto want = static_cast<DWORD>(std::min(buffer.size() - done, kMaxTransfer));
        DWORD got = 0;
        if (!ReadFile(native(handle), buffer.data() + done, want, &got, &position)) {
            if (GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t readNext(Handle handle, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto want = static_cast<DWORD>(std::min(buffer.size() - done, kMaxTransfer));
        DWORD got = 0;
        if (!ReadFile(native(handle), buffer.data() + done, want, &got, nullptr)) {
            // A pipe whose writer has gone has ended.
            if (GetLastError() == ERROR_BROKEN_PIPE || GetLastError() == ERROR_HANDLE_EOF) break;
            return -1;
        }
        if (got == 0) break;
        done += got;
    }
    return static_cast<std::int64_t>(done);
}

// FlushFileBuffers waits; Windows writes back on its own meanwhile.
void startWriteBack(Handle) {}

bool writeAll(Handle handle, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
        DWORD put = 0;
        if (!WriteFile(native(handle), bytes.data() + done, want, &put, nullptr) || put == 0) return false;
        done += put;
    }
    return true;
}

std::optional<std::uint64_t> fileLength(Handle handle) {
    if (GetFileType(native(handle)) != FILE_TYPE_DISK) return std::nullopt;
    LARGE_INTEGER length{};
    if (!GetFileSizeEx(native(handle), &length) || length.QuadPart < 0) return std::nullopt;
    return static_cast<std::uint64_t>(length.QuadPart);
}

void closeAfterReading(Handle handle) { (void)CloseHandle(native(handle)); }

}  // namespace io::platform
