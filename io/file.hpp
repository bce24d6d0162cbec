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

// A file read at absolute positions. Reads are served from two windows of the file, so that
// sectors read in any order within a track, or from two distant places of the file in turn,
// cost one system call per window rather than one per sector.
class InputFile {
public:
    InputFile() = default;
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;
    ~InputFile() { close(); }

    [[nodiscard]] bool open(const char* path);
    void seek(std::uint64_t offset) { position_ = offset; }
    [[nodiscard]] ReadResult read(std::span<std::uint8_t> into);
    void close();

    [[nodiscard]] std::optional<platform::Handle> handle() const { return handle_; }

    static constexpr std::size_t kWindowSize = 32 * 1024;  // holds any whole track block

private:
    struct Window {
        std::array<std::uint8_t, kWindowSize> bytes{};
        std::uint64_t start = 0;
        std::size_t length = 0;
        bool filled = false;
        bool reachesEnd = false;  // the file ended inside this window
    };
    [[nodiscard]] bool covers(const Window& window, std::size_t wanted) const;

    std::optional<platform::Handle> handle_;
    std::uint64_t position_ = 0;
    std::array<Window, 2> windows_{};
    std::size_t lastUsed_ = 0;
};

// A file written front to back. A write that fails is reported by the call that makes it reach
// the system, and close() reports every failure not reported before, so nothing is lost silently.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Refuses a directory and the file `source` is reading, under whatever name.
    [[nodiscard]] bool create(const char* path, const InputFile& source);
    [[nodiscard]] bool write(std::span<const std::uint8_t> bytes);
    // Flushes and closes; false when any byte written did not reach the file.
    [[nodiscard]] bool close();

private:
    [[nodiscard]] bool flush();

    std::optional<platform::Handle> handle_;
    std::array<std::uint8_t, 64 * 1024> buffer_{};
    std::size_t buffered_ = 0;
    bool failed_ = false;
};

}  // namespace io
