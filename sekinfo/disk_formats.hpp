// The command line of sekpack for a geometry, and the common disk formats and other geometries
// sekpack accepts that give a RAW image of a given size.
#pragma once

#include "dsk/disk_formats.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace sekinfo {

using dsk::DiskFormat;

// sekpack's options for the geometry, without file names: -o, -t, -s, -l, and -g where a GAP 3
// length other than sekpack's own is given.
[[nodiscard]] std::vector<std::string> sekpackOptions(const dsk::DiskGeometry& geometry,
                                                      std::optional<std::uint8_t> gap3Length = std::nullopt);

// A common format with another track count, as --format=NAME -tN makes it.
struct FormatWithTracks {
    const DiskFormat* format = nullptr;
    int tracks = 0;
    [[nodiscard]] std::uint64_t rawSize() const;
};

struct RawSizeFacts {
    std::vector<const DiskFormat*> common;  // common formats of exactly this size
    std::vector<dsk::DiskGeometry> others;        // every other geometry sekpack accepts of this size
    std::vector<const DiskFormat*> nearest; // the common formats just below and above, when none fits
    // When none fits: those whose size, at a track count sekpack makes, is this size.
    std::vector<FormatWithTracks> otherTracks;
    // Shorter than every common format: each holds it, padded with its filler byte, as sekpack pads.
    bool shorterThanEvery = false;
};

[[nodiscard]] RawSizeFacts rawSizeFacts(std::uint64_t size);

}  // namespace sekinfo
