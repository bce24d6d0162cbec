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

// One track block's place in the file and the room its header gives it.
struct TrackBlockRoom {
    ImageFormat format = ImageFormat::Extended;
    std::uint64_t offset = 0;
    std::uint32_t length = 0;  // 0: unformatted, no block in the file
};

// Where an image's header puts its track blocks.
struct ImageLayout {
    ImageFormat format = ImageFormat::Extended;
    std::size_t blockCount = 0;    // tracks x sides, as the header claims
    std::size_t placedBlocks = 0;  // those the header places: at most 204
    std::uint64_t length = 0;      // the image's length by its header
    std::array<TrackBlockRoom, kMaxTrackBlocks> blocks{};
};

// Extended: each block as long as its table entry in units of 256 bytes. Standard: block p at
// 256 + p x the header's track size, every block that long; a track size of 0 formats none.
[[nodiscard]] ImageLayout imageLayout(const DecodedDiskInfo& info, ImageFormat format);

// Bytes that entry j of a track takes in its block. Extended: the track's size code, or the
// entry's own N when the track's code is 0. Standard: always the track's code. Only the two low
// bits count.
[[nodiscard]] std::size_t placedSectorSize(const TrackInfoBlock& track, std::size_t entry,
                                           ImageFormat format = ImageFormat::Extended);

// Bytes the track's Track-Info block and its sectors take, at their placed sizes; the sector count
// must be at most 29.
[[nodiscard]] std::size_t trackBlockBytesUsed(const TrackInfoBlock& track, ImageFormat format);

// True when the track's sectors, laid one after another at their placed sizes behind the
// Track-Info block, fit the room the header gives the block. Extended: they fill exactly the
// length of its table entry (rounded up to 256 bytes, as every writer pads); when they do not, the
// sizes the reader would use are not those the image was written with: larger sectors under a
// smaller code, several stored copies of a weak sector, stored gap bytes. Standard: they end
// within the one track size, which is that of the longest track. A track without sectors always
// fits. The sector count must be at most 29.
[[nodiscard]] bool sectorsFitTrackBlock(const TrackInfoBlock& track, const TrackBlockRoom& room);

}  // namespace dsk
