// The one table of common disk formats, named as libdsk names them: what sekpack's --format
// stands for and what sekinfo matches a RAW image's size against.
#pragma once

#include "disk_geometry.hpp"

#include <cstdint>
#include <span>
#include <string_view>

namespace dsk {

struct DiskFormat {
    std::string_view name;         // libdsk's name of the format
    std::string_view description;  // the disk and its systems
    DiskGeometry geometry;         // the side layout of a RAW image that dd or dsktrans writes
    std::uint8_t firstSector;      // every track's sectors are numbered from it
    std::uint8_t gap3Length;
    std::uint8_t fillerByte;
};

// In the order of README.md's table.
[[nodiscard]] std::span<const DiskFormat> diskFormats();

// The format of that name, or nullptr.
[[nodiscard]] const DiskFormat* findDiskFormat(std::string_view name);

}  // namespace dsk
