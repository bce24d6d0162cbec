// The checksums of a file and of its disk's data: CRC32 and SHA-1 of every byte of the file, as
// disk image catalogues list them, and SHA-1 of the RAW image of the disk in numeric sector
// order, which two images of one disk share whichever tool wrote them.
#pragma once

#include "dsk/image_walk.hpp"
#include "dsk/limits.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace sekinfo {

using Crc32 = std::array<std::uint8_t, 4>;   // most significant byte first, as printed
using Sha1 = std::array<std::uint8_t, 20>;

// CRC32 (ISO 3309, as zlib and zip) and SHA-1 of the bytes added, in the order added.
class FileDigest {
public:
    FileDigest();
    ~FileDigest();
    FileDigest(const FileDigest&) = delete;
    FileDigest& operator=(const FileDigest&) = delete;
    void add(std::span<const std::uint8_t> bytes);
    // False when the library could not be started: no checksum can be given.
    [[nodiscard]] bool works() const { return handle_ != nullptr; }
    [[nodiscard]] Crc32 crc32() const;
    [[nodiscard]] Sha1 sha1() const;

private:
    void* handle_ = nullptr;  // the library's digest handle
};

// A checksum in lower-case hexadecimal, as catalogues of disk images list them.
template <std::size_t size>
[[nodiscard]] std::string checksumText(const std::array<std::uint8_t, size>& value) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    for (const std::uint8_t byte : value) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

struct Checksums {
    Crc32 fileCrc32{};
    Sha1 fileSha1{};
    std::optional<Sha1> dataSha1;  // where sekpeel gives a RAW image
};

// Hashes the sectors a walk gives, each track's in numeric order of their sector numbers (the
// stored order where numbers repeat): the RAW image sekpeel writes with a numeric -q list.
class DataDigestVisitor : public dsk::TrackVisitor {
public:
    bool trackBlock(const dsk::TrackBlockVisit& visit) override;
    bool sector(std::size_t p, const dsk::SectorSpan& span, std::span<const std::uint8_t> bytes) override;
    bool sectorsEnd(std::size_t p, bool allInImage) override;
    [[nodiscard]] FileDigest& digest() { return digest_; }

private:
    FileDigest digest_;
    std::array<std::uint8_t, dsk::kMaxSectorsPerTrack * dsk::kMaxSectorSize> track_{};
    std::array<std::uint8_t, dsk::kMaxSectorsPerTrack> numbers_{};  // by place in the RAW order
    std::array<std::uint32_t, dsk::kMaxSectorsPerTrack> starts_{};
    std::array<std::uint32_t, dsk::kMaxSectorsPerTrack> sizes_{};
    std::size_t placed_ = 0;
    std::uint32_t used_ = 0;
};

}  // namespace sekinfo
