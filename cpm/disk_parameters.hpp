// The parameters of a CP/M file system on a disk, and where each of its records lies: the
// disk's geometry, block size, directory size and reserved tracks.
#pragma once

#include "dsk/disk_formats.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace cpm {

inline constexpr std::size_t kRecordSize = 128;
inline constexpr std::size_t kEntrySize = 32;

struct DiskParameters {
    int tracks = 40;  // per side
    int sides = 1;    // two-sided disks go track 0 side 0, track 0 side 1, track 1 side 0, ...
    int sectorsPerTrack = 9;
    std::size_t sectorSize = 512;
    std::uint8_t firstSector = 0xC1;
    std::size_t blockSize = 1024;
    std::size_t directoryEntries = 64;
    int reservedTracks = 0;

    [[nodiscard]] std::size_t recordsPerTrack() const { return std::size_t(sectorsPerTrack) * sectorSize / kRecordSize; }
    [[nodiscard]] std::size_t trackBytes() const { return std::size_t(sectorsPerTrack) * sectorSize; }
    // Blocks of the data area, the directory's first among them (DSM + 1).
    [[nodiscard]] std::size_t blockCount() const;
    [[nodiscard]] std::size_t directoryBlocks() const { return (directoryEntries * kEntrySize + blockSize - 1) / blockSize; }
    // More than 256 blocks: an entry names 8 blocks of two bytes each, not 16 of one.
    [[nodiscard]] bool wideBlockNumbers() const { return blockCount() > 256; }
    // Logical 16K extents per directory entry, less one (EXM).
    [[nodiscard]] unsigned extentMask() const;
};

// The parameters of a format of the shared table, or none where it holds no CP/M file system.
[[nodiscard]] std::optional<DiskParameters> parametersOf(const dsk::DiskFormat& format);

// The parameters a +3/PCW format record (the first 16 bytes of track 0's first sector) gives,
// or none where the bytes are no such record or name a geometry no CP/M could use.
[[nodiscard]] std::optional<DiskParameters> parametersFromFormatRecord(std::span<const std::uint8_t> record);

// Where a byte of the data area lies: the track, side and sector number, and the offset in it.
struct SectorAddress {
    int track = 0;
    int side = 0;
    std::uint8_t sectorId = 0;
    std::size_t offset = 0;
};
[[nodiscard]] SectorAddress addressOf(const DiskParameters& disk, std::uint64_t dataByte);

}  // namespace cpm
