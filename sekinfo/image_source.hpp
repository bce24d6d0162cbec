// The bytes of a file sekinfo describes, as the walk of an image reads them. A regular file or a
// device that can be positioned is read at positions; a FIFO, a pipe or a terminal is read front
// to back once, holding its first 6 MiB (more than the largest image a reader reaches before its
// first fault) for a second walk, and then to its end, so that a program writing into it is never
// cut off; but never past the longest image a Disk-Info block can describe, so that an endless
// stream (a device of random bytes, `yes`) ends promptly.
#pragma once

#include "checksums.hpp"

#include "dsk/image_walk.hpp"
#include "dsk/limits.hpp"
#include "io/file.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace sekinfo {

class ImageSource final : public dsk::ImageBytes {
public:
    enum class Opened { Yes, CannotOpen };
    // Learns what the name stands for before opening it, and opens only what can be read.
    [[nodiscard]] Opened open(const char* path);
    Read readAt(std::uint64_t offset, std::span<std::uint8_t> into) override;
    // Reads a stream on to its end: Ended, ReadError, or TooLong once it runs past the longest
    // image; reads any other file front to back once more for its checksums.
    enum class StreamEnd { Ended, ReadError, TooLong };
    [[nodiscard]] StreamEnd readToEnd();
    // Every byte of the file, once readToEnd() has ended.
    [[nodiscard]] const FileDigest& fileDigest() const { return digest_; }
    // The file's length; for a stream, known once it is read to its end.
    [[nodiscard]] std::optional<std::uint64_t> length() const;

    static constexpr std::size_t kHeldBytes = 6 * 1024 * 1024;
    // Every track block as long as its two-byte size field allows, after the Disk-Info block.
    static constexpr std::uint64_t kLongestImage = dsk::kBlockSize + dsk::kMaxTrackBlocks * std::uint64_t{0xFFFF};

private:
    [[nodiscard]] bool holdUpTo(std::uint64_t end);
    // Reads the stream on from where it is to `end`, for the digest alone.
    [[nodiscard]] bool streamTo(std::uint64_t end);
    // Reads a file that can be positioned front to back for the digest; false on a read error.
    [[nodiscard]] bool digestFile();
    // Digests the bytes at `from` of a read that the stream has not digested yet.
    void digestNew(std::uint64_t from, std::span<const std::uint8_t> bytes);

    io::InputFile file_;
    bool stream_ = false;
    std::vector<std::uint8_t> held_;  // the stream's first bytes, up to kHeldBytes
    bool ended_ = false;              // the stream has no more bytes
    std::uint64_t streamed_ = 0;      // bytes of the stream read so far, every one digested
    FileDigest digest_;
};

}  // namespace sekinfo
