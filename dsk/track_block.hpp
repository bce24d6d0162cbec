// Where the track blocks lie in an image, and where the sectors of one track lie in its block.
#pragma once

#include "disk_info.hpp"
#include "track_info.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dsk {

struct TrackAndSide {
    std::size_t track = 0;  // cylinder
    std::size_t side = 0;
};

// The track and side track block p holds: the sides of each track follow one another, so block p
// holds track p div sides on side p mod sides. A disk said to have no sides has one.
[[nodiscard]] constexpr TrackAndSide trackAndSideOf(std::size_t p, std::size_t sides) {
    if (sides == 0) sides = 1;
    return {p / sides, p % sides};
}

using TrackBlockOffsets = std::array<std::uint32_t, kMaxTrackBlocks>;

// Offset of each of the first `count` (at most 204) track blocks: the first at 256, each next one
// at the previous offset plus the previous block's table entry in units of 256 bytes. A block
// whose entry is 0 is unformatted and takes no room, so the next block starts at its offset.
[[nodiscard]] TrackBlockOffsets trackBlockOffsets(std::size_t count, const TrackSizeTable& trackSizes);

// Bytes that entry j of a track takes in its block: the track's size code, or the entry's own N
// when the track's code is 0; only the two low bits count.
[[nodiscard]] std::size_t placedSectorSize(const TrackInfoBlock& track, std::size_t entry);

// True when the track's sectors, laid one after another at their placed sizes behind the
// Track-Info block, fill exactly the block that the track size table entry gives (rounded up to
// 256 bytes, as every writer pads). When they do not, the sizes the reader would use are not
// those the image was written with: larger sectors under a smaller code, several stored copies of
// a weak sector, stored gap bytes. A track without sectors always fits. The sector count must be
// at most 29.
[[nodiscard]] bool sectorsFillTrackBlock(const TrackInfoBlock& track, std::uint8_t tableEntry);

}  // namespace dsk
