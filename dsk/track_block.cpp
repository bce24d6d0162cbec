// Track block offsets and the placing of sectors within a track block.
#include "track_block.hpp"

#include <algorithm>

namespace dsk {

TrackBlockOffsets trackBlockOffsets(std::size_t count, const TrackSizeTable& trackSizes) {
    TrackBlockOffsets offsets{};
    std::uint32_t next = kBlockSize;
    for (std::size_t p = 0; p < std::min(count, kMaxTrackBlocks); ++p) {
        offsets[p] = next;
        next += std::uint32_t{trackSizes[p]} * kBlockSize;
    }
    return offsets;
}

std::size_t placedSectorSize(const TrackInfoBlock& track, std::size_t entry) {
    return sectorSizeOf(track.sizeCode != 0 ? track.sizeCode : track.sectors[entry].sizeCode);
}

bool sectorsFillTrackBlock(const TrackInfoBlock& track, std::uint8_t tableEntry) {
    if (track.sectorCount == 0) return true;
    std::size_t length = kBlockSize;
    for (std::size_t j = 0; j < std::min<std::size_t>(track.sectorCount, kMaxSectorsPerTrack); ++j) {
        length += placedSectorSize(track, j);
    }
    return trackSizeEntry(length) == tableEntry;
}

}  // namespace dsk
