// The common disk formats that README.md lists, and the geometries sekpack accepts that give a
// RAW image of a given size.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sekinfo {

struct RawGeometry {
    int tracks = 0;  // per side
    int sides = 0;
    int sectors = 0;
    int sizeCode = 0;
    std::optional<std::uint8_t> gap3Length;  // given where the format records one other than 4E

    [[nodiscard]] std::uint64_t rawSize() const {
        return std::uint64_t(tracks) * unsigned(sides) * unsigned(sectors) * (128u << sizeCode);
    }
};

struct DiskFormat {
    std::string_view disk;    // the disk and its systems, as README.md names it
    std::string_view libdsk;  // libdsk's name of the format
    RawGeometry geometry;
};

// In the order of README.md's table.
[[nodiscard]] std::span<const DiskFormat> commonDiskFormats();

// sekpack's options for the geometry, without file names: -o, -t, -s, -l and -g where needed.
[[nodiscard]] std::vector<std::string> sekpackOptions(const RawGeometry& geometry);

struct RawSizeFacts {
    std::vector<const DiskFormat*> common;  // common formats of exactly this size
    std::vector<RawGeometry> others;        // every other geometry sekpack accepts of this size
    std::vector<const DiskFormat*> nearest; // the common formats just below and above, when none fits
};

[[nodiscard]] RawSizeFacts rawSizeFacts(std::uint64_t size);

}  // namespace sekinfo
