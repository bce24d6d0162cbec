// Track block offsets and the placing of sectors within a track block.
#include "track_block.hpp"

#include <algorithm>

namespace dsk {

TrackBlockOffsets trackBlockOffsets(std::size_t count, const TrackSizeTable& trackSizes) {
    TrackBlockOffsets offsets{};
    // The first track block follows the 256-byte Disk-Info block. For example, table entries 19,
    // 0, 19 give offsets 256, 5120 and 5120.
    std::uint32_t next = kBlockSize;
    for (std::size_t p = 0; p < std::min(count, kMaxTrackBlocks); ++p) {
        offsets[p] = next;
        next += std::uint32_t{trackSizes[p]} * kBlockSize;
    }
    return offsets;
}

ImageLayout imageLayout(const DecodedDiskInfo& info, ImageFormat format) {
    ImageLayout layout;
    layout.format = format;
    layout.blockCount = trackBlockCount(info);
    // blockCount may exceed 204 while only 204 blocks are placed. Standard length uses the full
    // claimed count, while Extended length sums only the placed blocks.
    layout.placedBlocks = std::min(layout.blockCount, kMaxTrackBlocks);
    if (format == ImageFormat::Standard) {
        const std::uint32_t trackSize = info.standardTrackSize;
        for (std::size_t p = 0; p < layout.placedBlocks; ++p) {
            // For example, with a track size of 4864, block 2 lies at 256 + 2 × 4864 = 9984.
            layout.blocks[p] = {format, kBlockSize + std::uint64_t{p} * trackSize, trackSize};
        }
        layout.length = kBlockSize + std::uint64_t{layout.blockCount} * trackSize;
        return layout;
    }
    const TrackBlockOffsets offsets = trackBlockOffsets(layout.placedBlocks, info.trackSizes);
    layout.length = kBlockSize;
    for (std::size_t p = 0; p < layout.placedBlocks; ++p) {
        const std::uint32_t length = std::uint32_t{info.trackSizes[p]} * kBlockSize;
        layout.blocks[p] = {format, offsets[p], length};
        layout.length += length;
    }
    return layout;
}

std::size_t placedSectorSize(const TrackInfoBlock& track, std::size_t entry, ImageFormat format) {
    // For example, a track code of 2 gives every entry 512 bytes. In Extended, a track code of 0
    // lets each entry's N choose its own size.
    if (format == ImageFormat::Standard || track.sizeCode != 0) return sectorSizeOf(track.sizeCode);
    return sectorSizeOf(track.sectors[entry].sizeCode);
}

std::size_t trackBlockBytesUsed(const TrackInfoBlock& track, ImageFormat format) {
    std::size_t length = kBlockSize;
    for (std::size_t j = 0; j < std::min<std::size_t>(track.sectorCount, kMaxSectorsPerTrack); ++j) {
        length += placedSectorSize(track, j, format);
    }
    return length;
}

bool sectorsFitTrackBlock(const TrackInfoBlock& track, const TrackBlockRoom& room) {
    // A track without sectors fits even a room of length zero.
    if (track.sectorCount == 0) return true;
    const std::size_t used = trackBlockBytesUsed(track, room.format);
    if (room.format == ImageFormat::Standard) return used <= room.length;
    // Extended needs equality, not just room. Both sides are whole multiples of 256 bytes,
    // compared through the table entry the used length would take.
    return std::size_t{trackSizeEntry(used)} * kBlockSize == room.length;
}

}  // namespace dsk
