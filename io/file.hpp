// Buffered source and target files that close themselves on every path.
#pragma once

#include "platform_file.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace io {

struct ReadResult {
    bool failed = false;        // the system reported an error
    std::size_t delivered = 0;  // fewer than asked at the end of the file
};

// What a name stands for, learned without opening it.
using FileKind = platform::FileKind;
[[nodiscard]] inline FileKind kindOfFile(const char* path) { return platform::kindOfFile(path); }

// A file read at absolute positions. Reads are served from two windows of the file, so that
// sectors read in any order within a track, or from two distant places of the file in turn,
// cost one system call per window rather than one per sector.
//
// A file that cannot be positioned (a pipe, a FIFO, a terminal) is read front to back instead,
// through one window that keeps the last kStreamKept bytes below the end of each read: reads that
// move forward track block by track block, each within kStreamKept bytes of its block's start,
// get every byte; a read of bytes already dropped fails.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(); }

    [[nodiscard]] bool open(const char* path);
    // Only to look at the file: keeps no other run out, and a FIFO that nothing writes to opens
    // at once rather than waiting for a writer.
    [[nodiscard]] bool openToLook(const char* path);
    // Only to read a FIFO front to back: waits for a writer, and keeps no other run out.
    [[nodiscard]] bool openFifo(const char* path);
    // False for a pipe, a FIFO or a terminal, which are read front to back.
    [[nodiscard]] bool canPosition() const { return positionable_; }
    void seek(std::uint64_t offset) { position_ = offset; }
    [[nodiscard]] ReadResult read(std::span<std::uint8_t> into);
    void close();

    [[nodiscard]] std::optional<platform::Handle> handle() const { return handle_.optional(); }
    // The file's length in bytes; none for an unopened file or one without a length (a pipe).
    [[nodiscard]] std::optional<std::uint64_t> length() const;

    static constexpr std::size_t kWindowSize = 32 * 1024;  // holds any whole track block
    static constexpr std::size_t kStreamKept = 32 * 1024;
    static constexpr std::size_t kStreamWindowSize = 64 * 1024;

private:
    struct Window {
        std::array<std::uint8_t, kWindowSize> bytes{};
        std::uint64_t start = 0;
        std::size_t length = 0;
        bool filled = false;
        bool reachesEnd = false;  // the file ended inside this window
    };
    struct StreamWindow {
        std::array<std::uint8_t, kStreamWindowSize> bytes;  // only what was read is ever looked at
        std::uint64_t start = 0;
        std::size_t length = 0;
        bool ended = false;  // the input has no more bytes
    };
    [[nodiscard]] bool covers(const Window& window, std::size_t wanted) const;
    [[nodiscard]] ReadResult readPositioned(std::span<std::uint8_t> into);
    [[nodiscard]] ReadResult readInOrder(std::span<std::uint8_t> into);
    [[nodiscard]] bool slideStreamTo(std::uint64_t keepFrom);

    platform::OwnedHandle handle_;
    bool positionable_ = true;
    std::uint64_t position_ = 0;
    std::array<Window, 2> windows_{};
    std::size_t lastUsed_ = 0;
    StreamWindow stream_;
};

// A file written front to back. A write that fails is reported by the call that makes it reach
// the system, and close() reports every failure not reported before, so nothing is lost silently.
// An existing regular file is replaced only by close(): until then the image goes into a new file
// (beside it where its folder takes one, else in the temporary folder), and abandon() removes
// that file and leaves the old one as it was.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Refuses a directory, the file `source` is reading under whatever name, the file or pipe the
    // console writes to, and a file another run holds.
    [[nodiscard]] bool create(const char* path, const InputFile& source);
    [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);
    // Flushes, closes and puts a replacement in its place, by a rename where that keeps
    // everything the old file had, else by writing it into the old file; false when any byte
    // written did not reach the file, the replacement could not take its place, or the target's
    // name led to another file by the end (targetNews() says which).
    [[nodiscard]] bool close();
    // Closes after a failed conversion: a new target keeps what was written before the failure,
    // an existing one stays as it was.
    void abandon();
    // Ends a conversion: close() after success, abandon() after a failure. False only when a
    // conversion that succeeded did not reach the file after all.
    [[nodiscard]] bool finish(bool converted) {
        if (!converted) {
            abandon();
            return true;
        }
        return close();
    }

private:
    [[nodiscard]] bool flush();

    std::optional<platform::Target> target_;
    std::array<std::uint8_t, 64 * 1024> buffer_{};
    std::size_t buffered_ = 0;
    bool failed_ = false;
    static constexpr std::size_t kWriteBackStep = 512 * 1024;
    std::size_t notWrittenBack_ = 0;
};

}  // namespace io
