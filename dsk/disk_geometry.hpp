// The geometry of a disk as a RAW image holds it: tracks per side, sectors per track, sector
// size code and side layout.
#pragma once

#include "side_layout.hpp"

#include <cstddef>
#include <cstdint>

namespace dsk {

struct DiskGeometry {
    int tracks = 40;  // per side
    int sectors = 9;  // per track
    int sizeCode = 2;  // sectors of 128 << sizeCode bytes
    SideLayout layout = SideLayout::Alternated;

    [[nodiscard]] constexpr int sides() const { return sidesOf(layout); }
    [[nodiscard]] constexpr std::size_t sectorSize() const { return std::size_t{128} << sizeCode; }
    // Bytes of a RAW image that holds every sector once.
    [[nodiscard]] constexpr std::uint64_t rawSize() const {
        return std::uint64_t(tracks) * unsigned(sides()) * unsigned(sectors) * sectorSize();
    }
};

}  // namespace dsk
