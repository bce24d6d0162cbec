// The Windows calls that both of io's Windows files use.
#pragma once

#include "platform_file.hpp"

#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX  // std::min, not the macro
#endif
#include <windows.h>

#include <optional>

namespace io::platform::windows {

inline HANDLE native(Handle handle) { return reinterpret_cast<HANDLE>(handle); }
inline Handle portable(HANDLE handle) { return reinterpret_cast<Handle>(handle); }

// Neither file is shared with any other program while a conversion runs: a file another
// program holds open cannot be opened here, and the source cannot be opened a second time as
// the target; nor can the target be renamed or removed meanwhile.
constexpr DWORD kNoSharing = 0;

inline bool isFolder(HANDLE handle) {
    BY_HANDLE_FILE_INFORMATION information{};
    return !GetFileInformationByHandle(handle, &information) ||
           (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// A file is one file under every name by its volume and its index on that volume; nothing when
// the system cannot tell.
inline std::optional<bool> sameFile(HANDLE first, HANDLE second) {
    BY_HANDLE_FILE_INFORMATION a{};
    BY_HANDLE_FILE_INFORMATION b{};
    if (!GetFileInformationByHandle(first, &a) || !GetFileInformationByHandle(second, &b)) return std::nullopt;
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

inline bool isDisk(HANDLE handle) { return GetFileType(handle) == FILE_TYPE_DISK; }

}  // namespace io::platform::windows
