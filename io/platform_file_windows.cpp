// File operations on Windows, through the Win32 API.
#include "platform_file.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX  // std::min, not the macro
#endif
#include <windows.h>

#include <algorithm>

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

// A file is one file under every name by its volume and its index on that volume.
bool sameFile(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!GetFileInformationByHandle(first, &a) || !GetFileInformationByHandle(second, &b)) return true;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

std::optional<Handle> openForReading(const char* path) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open at all; the check below keeps
    // that from resting on a flag left out.
    const HANDLE handle = CreateFileA(path, GENERIC_READ, kNoSharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    if (GetFileType(handle) == FILE_TYPE_DISK && isFolder(handle)) {
        CloseHandle(handle);
        return std::nullopt;
    }
    return portable(handle);
}

std::optional<Handle> createForWriting(const char* path, std::optional<Handle> source) {
    // Open without truncating first: only once the file is known not to be the source may it
    // lose its contents.
    const HANDLE handle = CreateFileA(path, GENERIC_WRITE, kNoSharing, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
    bool usable = true;
    // Devices such as NUL have neither an index nor a length to cut.
    if (GetFileType(handle) == FILE_TYPE_DISK) {
        usable = !isFolder(handle) && !(source && sameFile(native(*source), handle)) &&
                 SetEndOfFile(handle) != 0;
    }
    if (!usable) {
        CloseHandle(handle);
        return std::nullopt;
    }
    return portable(handle);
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

void closeAfterReading(Handle handle) { (void)CloseHandle(native(handle)); }

bool closeAfterWriting(Handle handle) {
    // Data the system still holds can fail to reach the disk (a full volume, a lost network
    // share) after every WriteFile succeeded; only a flush brings that out. Devices such as NUL
    // have nothing to flush.
    const bool flushed = GetFileType(native(handle)) != FILE_TYPE_DISK || FlushFileBuffers(native(handle)) != 0;
    const bool closed = CloseHandle(native(handle)) != 0;
    return flushed && closed;
}

}  // namespace io::platform
