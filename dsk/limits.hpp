// The fixed limits of the Extended DSK format, which every table and buffer is sized by.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dsk {

inline constexpr std::size_t kBlockSize = 256;            // Disk-Info and Track-Info blocks
inline constexpr std::size_t kMaxSectorsPerTrack = 29;    // sector information list entries
inline constexpr std::size_t kMaxTrackBlocks = 204;       // track size table entries
inline constexpr std::size_t kMaxSectorSize = 1024;       // size code 3
inline constexpr std::size_t kMaxSizeCode = 3;           // codes above it keep only their two low bits

// Bytes of sector data a size code stands for; only the two low bits count.
[[nodiscard]] constexpr std::size_t sectorSizeOf(std::uint8_t sizeCode) {
    return std::size_t{128} << (sizeCode & 3u);
}

// Bytes of a sector on the disk, as its ID's size code names them: 128 << N, a code above 8
// taken as 8 (the controller's own limit). What the sector is, not how a reader places it.
[[nodiscard]] constexpr std::size_t statedSectorSize(std::uint8_t sizeCode) {
    return std::size_t{128} << (sizeCode > 8 ? 8u : sizeCode);
}

}  // namespace dsk
