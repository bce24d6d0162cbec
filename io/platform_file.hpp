// The few file operations that differ between platforms; file.cpp builds everything on them.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace io::platform {

using Handle = std::intptr_t;  // a descriptor on POSIX, a HANDLE on Windows

// Opens an existing file for reading and keeps every other run out of it until it is closed;
// refuses directories, files another run holds, and anything else that cannot be read.
[[nodiscard]] std::optional<Handle> openForReading(const char* path);

// Opens an existing file only to look at it: other runs may read and write it meanwhile, and a
// FIFO that no program writes to opens at once, with nothing to read. Refuses directories.
[[nodiscard]] std::optional<Handle> openForLooking(const char* path);

// Opens a FIFO to read what its writer sends, waiting for a writer as any reader of it does; keeps
// no other run out.
[[nodiscard]] std::optional<Handle> openFifoForReading(const char* path);

// What a name stands for, learned without opening it: opening a FIFO for reading would disturb a
// program that waits to write into it.
enum class FileKind { Missing, Regular, Device, Fifo, Directory, Other };
[[nodiscard]] FileKind kindOfFile(const char* path);

// Whether reads can be placed at any offset; false for pipes, FIFOs and terminals.
[[nodiscard]] bool canPosition(Handle handle);

// Where a conversion's output goes. An existing regular file is replaced: the image goes into a
// new file (beside it where one can be made there, else in the system's temporary folder),
// `replaced` holds the old one (and keeps other runs out) until the end, and only commitTarget()
// puts the new image in its place. Anything else is written in place.
struct Target {
    Handle handle = 0;                // what the image is written to
    std::optional<Handle> replaced;   // the existing file, while a new one is written
    std::optional<Handle> folder;     // the folder the existing file lives in, where known (POSIX)
    std::string place;                // the existing file's name in that folder (on Windows, its full name)
    std::optional<Handle> newFolder;  // the folder of the new file (POSIX)
    std::string newFile;              // the new file's name; empty for a file that has none yet
    bool besideTarget = false;        // the new file lies in the existing file's folder
};

// Opens descriptors 0, 1 and 2 on the null device where they are closed, so that no file opened
// later takes the place of a standard stream. Called before any file is opened.
void keepStandardStreamsOpen();

// Opens the target for writing, creating it when there is none; nothing is cut or written.
// Refuses directories, `source` itself under any name (a hard or symbolic link included), the
// file or pipe that standard output or standard error writes to, files another run holds, and
// an existing file for whose new image no file can be made anywhere.
[[nodiscard]] std::optional<Target> openTarget(const char* path, std::optional<Handle> source);

// Makes sure the image reached the file and, when replacing, puts it in the old file's place: by
// a rename where that keeps everything the old file had (owner, group, permissions, ACL and
// extended attributes, its one name), otherwise by writing the image into the old file itself.
// False when anything failed; the new file is gone then. A failure before the old file is
// written leaves it as it was; only a write into it that fails part way leaves it mixed.
[[nodiscard]] bool commitTarget(const Target& target);

// Closes the target after a failed conversion: a new target keeps what was written, while a
// replacement is removed and the old file stays as it was.
void abandonTarget(const Target& target);

// Reads up to buffer.size() bytes at `offset`: the count read, 0 at the end of the file, or -1
// on an error.
[[nodiscard]] std::int64_t readAt(Handle handle, std::uint64_t offset, std::span<std::uint8_t> buffer);

// Reads on from where the last read stopped until the buffer is full or the input ends: the count
// read, or -1 on an error. For files that cannot be positioned.
[[nodiscard]] std::int64_t readNext(Handle handle, std::span<std::uint8_t> buffer);

// The length of an open file in bytes; none where the system gives none (a pipe, a device).
[[nodiscard]] std::optional<std::uint64_t> fileLength(Handle handle);

// Asks the system to start putting on the disk what was written so far, without waiting, so
// that a flush at the end has less left to wait for. Only a hint: nothing is reported.
void startWriteBack(Handle handle);

// Writes every byte or reports failure.
[[nodiscard]] bool writeAll(Handle handle, std::span<const std::uint8_t> bytes);

// Closes a file that was only read; there is nothing to lose.
void closeAfterReading(Handle handle);

}  // namespace io::platform
