// The one table of common disk formats, named as libdsk names them: what sekpack's --format
// stands for and what sekinfo matches a RAW image's size against.
#pragma once

#include "disk_geometry.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace dsk {

// What a CP/M file system on the format needs beyond the geometry. A block size of 0: the
// format holds no CP/M file system.
struct CpmParameters {
    std::uint16_t blockSize = 0;         // bytes of an allocation block
    std::uint16_t directoryEntries = 0;  // 32-byte entries in the directory's blocks
    std::uint8_t reservedTracks = 0;     // system tracks before the first block
};

struct DiskFormat {
    std::string_view name;         // libdsk's name of the format
    std::string_view description;  // the disk and its systems
    DiskGeometry geometry;         // the side layout of a RAW image that dd or dsktrans writes
    std::uint8_t firstSector;      // every track's sectors are numbered from it
    std::uint8_t gap3Length;
    std::uint8_t fillerByte;
    CpmParameters cpm;
};

// In the order of README.md's table.
[[nodiscard]] std::span<const DiskFormat> diskFormats();

// The format of that name, or nullptr.
[[nodiscard]] const DiskFormat* findDiskFormat(std::string_view name);

}  // namespace dsk
