// The few file operations that differ between platforms; file.cpp and in_place.cpp build
// everything on them.
#pragma once

#include "owned_handle.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace io::platform {

// Opens an existing file for reading and keeps every other run out of it until it is closed;
// refuses directories, files another run holds, and anything else that cannot be read. Empty on
// failure.
[[nodiscard]] OwnedHandle openForReading(const char* path);

// Opens an existing file only to look at it: other runs may read and write it meanwhile, and a
// FIFO that no program writes to opens at once, with nothing to read. Refuses directories.
[[nodiscard]] OwnedHandle openForLooking(const char* path);

// Opens a FIFO to read what its writer sends, waiting for a writer as any reader of it does; keeps
// no other run out.
[[nodiscard]] OwnedHandle openFifoForReading(const char* path);

// What a name stands for, learned without opening it: opening a FIFO for reading would disturb a
// program that waits to write into it.
enum class FileKind { Missing, Regular, Device, Fifo, Directory, Other };
[[nodiscard]] FileKind kindOfFile(const char* path);

// Whether reads can be placed at any offset; false for pipes, FIFOs and terminals.
[[nodiscard]] bool canPosition(Handle handle);

// A file as its system knows it under every name: to tell whether a name still leads to it.
struct FileId {
    std::uint64_t volume = 0;
    std::uint64_t index = 0;
    bool operator==(const FileId&) const = default;
};

// Where a conversion's output goes. An existing regular file is replaced: the image goes into a
// new file (beside it where one can be made there, else in the system's temporary folder),
// `replaced` holds the old one (and keeps other runs out) until the end, and only commitTarget()
// puts the new image in its place. Anything else is written in place.
struct Target {
    OwnedHandle image;           // what the image is written to
    OwnedHandle replaced;        // the existing file, while a new one is written
    OwnedHandle folder;          // the folder the target's name leads into, where known (POSIX)
    std::string place;           // the target's name in that folder (on Windows, its full name)
    std::optional<FileId> named; // the file the name led to when opened, where it can be asked again
    OwnedHandle newFolder;       // the folder of the new file (POSIX)
    std::string newFolderName;   // that folder as a name the user can find, where known
    std::string newFile;         // the new file's name; empty for a file that has none yet
    bool besideTarget = false;   // the new file lies in the existing file's folder
};

// Opens descriptors 0, 1 and 2 on the null device where they are closed, so that no file opened
// later takes the place of a standard stream. Called before any file is opened; true where
// standard output was closed, so that nothing written to it reaches anyone.
[[nodiscard]] bool keepStandardStreamsOpen();

// Opens the target for writing, creating it when there is none; nothing is cut or written.
// Refuses directories, `source` itself under any name (a hard or symbolic link included), the
// file or pipe that standard output or standard error writes to, files another run holds, and
// an existing file for whose new image no file can be made anywhere. A file that lost its name to
// another while this run waited for it is let go, and the name opened again.
[[nodiscard]] std::optional<Target> openTarget(const char* path, std::optional<Handle> source);

enum class Committed {
    Done,          // the whole image is in the file the target's name leads to
    Failed,        // nothing reached the target's name: an existing target is as it was
    NameTaken,     // the target's name was given to another file during the run; that file is untouched
    OldBytesKept,  // writing into the old target failed and it could not be put back; see `keptIn`
};
struct CommitResult {
    Committed outcome = Committed::Failed;
    std::string keptIn;  // the file that holds the old target's bytes (OldBytesKept)
};

// Makes sure the image reached the file and, when replacing, puts it in the old file's place: by
// a rename where that keeps everything the old file had (owner, group, permissions, ACL and
// extended attributes, its one name), otherwise by writing the image into the old file itself
// (in_place.cpp). Catchable signals wait until the target is whole again. Closes every handle.
[[nodiscard]] CommitResult commitTarget(Target& target);

// Closes the target after a failed conversion: a new target keeps what was written, while a
// replacement is removed and the old file stays as it was.
void abandonTarget(Target& target);

// Whether the target's name still leads to `file`; true where the name cannot be asked again.
[[nodiscard]] bool nameLeadsTo(const Target& target, Handle file);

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

// The calls the in-place route is written over.

// Writes every byte at `offset` or reports failure.
[[nodiscard]] bool writeAt(Handle handle, std::uint64_t offset, std::span<const std::uint8_t> bytes);
// Cuts or extends the file to `length` bytes.
[[nodiscard]] bool setLength(Handle handle, std::uint64_t length);
// Sets room aside for `length` bytes where the file system can; NoRoom only for a real lack of it.
enum class Room { SetAside, NoRoom, NotSupported };
[[nodiscard]] Room setRoomAside(Handle handle, std::uint64_t length);
// Waits until everything written is on the disk.
[[nodiscard]] bool flushToDisk(Handle handle);

// A copy of the old target's bytes, made before the first of them is overwritten: on the disk and
// under a name of its own (beside the target where its folder takes one, else in the temporary
// folder), so that after a crash, or a failure that cannot be undone, the old bytes are there.
struct Backup {
    enum class Made { Yes, Unreadable, Failed };
    Made made = Made::Failed;
    OwnedHandle file;
    std::string name;   // in the new file's folder
    std::string shown;  // the name as the user can find it
};
[[nodiscard]] Backup backUp(const Target& target, std::uint64_t size);
// Removes the copy's name once it is no longer needed.
void dropBackup(const Target& target, Backup& backup);

// Keeps the signals that end a run waiting while it exists: the target changes only whole.
class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;
};

// The line a signal that ends the run writes to standard error (empty: none); copied aside for
// the signal handler.
void setInterruptionLine(std::string_view line);
// Has every signal whose default ends the run without a core (and that the caller neither ignores
// nor handles) write that line, remove a named new file, then end the run as before.
void endRunsWithTheLine();

}  // namespace io::platform
