// File operations on Windows, through the Win32 API: opening, reading and writing.
#include "windows_handles.hpp"

#include <algorithm>
#include <cstdint>

namespace io::platform {
using namespace windows;
namespace {

// Largest count handed to one ReadFile or WriteFile, whose counts are 32-bit.
constexpr std::size_t kMaxTransfer = 1u << 30;

// On a handle opened for synchronous use the offset in OVERLAPPED positions a read or write, and
// the call waits for it.
OVERLAPPED positionAt(std::uint64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(offset & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(offset >> 32);
    return position;
}

OwnedHandle openExisting(const char* path, DWORD sharing) {
    // Without FILE_FLAG_BACKUP_SEMANTICS a folder does not open at all; the check below keeps
    // that from resting on a flag left out.
    const HANDLE handle = CreateFileA(path, GENERIC_READ, sharing, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return {};
    OwnedHandle owned(portable(handle));
    if (GetFileType(handle) == FILE_TYPE_DISK && isFolder(handle)) return {};
    return owned;
}

}  // namespace

bool closeHandle(Handle handle) { return CloseHandle(native(handle)) != 0; }

OwnedHandle openForReading(const char* path) { return openExisting(path, kNoSharing); }

// Opening never waits on Windows: a named pipe with no server fails to open.
OwnedHandle openForLooking(const char* path) {
    return openExisting(path, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
}

OwnedHandle openFifoForReading(const char* path) { return openForLooking(path); }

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

std::int64_t readAt(Handle handle, std::uint64_t offset, std::span<std::uint8_t> buffer) {
    std::size_t done = 0;
    while (done < buffer.size()) {
        OVERLAPPED position = positionAt(offset + done);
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

bool writeAt(Handle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        OVERLAPPED position = positionAt(offset + done);
        const auto want = static_cast<DWORD>(std::min(bytes.size() - done, kMaxTransfer));
        DWORD put = 0;
        if (!WriteFile(native(handle), bytes.data() + done, want, &put, &position) || put == 0) return false;
        done += put;
    }
    return true;
}

bool setLength(Handle handle, std::uint64_t length) {
    FILE_END_OF_FILE_INFO end{};
    end.EndOfFile.QuadPart = static_cast<LONGLONG>(length);
    return SetFileInformationByHandle(native(handle), FileEndOfFileInfo, &end, sizeof end) != 0;
}

Room setRoomAside(Handle handle, std::uint64_t length) {
    FILE_ALLOCATION_INFO room{};
    room.AllocationSize.QuadPart = static_cast<LONGLONG>(length);
    if (SetFileInformationByHandle(native(handle), FileAllocationInfo, &room, sizeof room)) return Room::SetAside;
    const DWORD error = GetLastError();
    return error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL ? Room::NoRoom : Room::NotSupported;
}

bool flushToDisk(Handle handle) { return FlushFileBuffers(native(handle)) != 0; }

}  // namespace io::platform
