// The few file operations that differ between platforms; file.cpp builds everything on them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

namespace io::platform {

using Handle = std::intptr_t;  // a descriptor on POSIX, a HANDLE on Windows

// Opens an existing file for reading; refuses directories and anything else that cannot be read.
[[nodiscard]] std::optional<Handle> openForReading(const char* path);

// Creates or truncates a file for writing. Refuses directories, and refuses `source` itself
// under any name (a hard or symbolic link included) before anything is truncated.
[[nodiscard]] std::optional<Handle> createForWriting(const char* path, std::optional<Handle> source);

// Reads up to buffer.size() bytes at `offset`: the count read, 0 at the end of the file, or -1
// on an error.
[[nodiscard]] std::int64_t readAt(Handle handle, std::uint64_t offset, std::span<std::uint8_t> buffer);

// Writes every byte or reports failure.
[[nodiscard]] bool writeAll(Handle handle, std::span<const std::uint8_t> bytes);

// Closes a file that was only read; there is nothing to lose.
void closeAfterReading(Handle handle);

// Closes a file that was written; false when the system reports that data did not reach it.
[[nodiscard]] bool closeAfterWriting(Handle handle);

}  // namespace io::platform
