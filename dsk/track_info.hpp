// The Track-Info block in front of each track's sector data, with its sector information list.
#pragma once

#include "disk_info.hpp"
#include "limits.hpp"

#include <array>
#include <cstdint>

namespace dsk {

struct SectorInfo {
    std::uint8_t track = 0;     // C
    std::uint8_t side = 0;      // H
    std::uint8_t sector = 0;    // R
    std::uint8_t sizeCode = 0;  // N
    std::uint8_t status1 = 0;
    std::uint8_t status2 = 0;
    std::uint16_t dataLength = 0;
};

struct TrackInfoBlock {
    std::uint8_t track = 0;
    std::uint8_t side = 0;
    std::uint8_t sizeCode = 0;
    std::uint8_t sectorCount = 0;  // entries of `sectors` in use
    std::uint8_t gap3Length = 0;
    std::uint8_t fillerByte = 0;
    std::array<SectorInfo, kMaxSectorsPerTrack> sectors{};
};

// Fills all 256 bytes; entries at and after sectorCount and every unnamed byte are zero.
void encodeTrackInfo(const TrackInfoBlock& info, Block& block);

struct DecodedTrackInfo {
    bool magicMatches = false;  // "Track-Info\r\n" and the zero byte after it
    // Every field as stored; sectorCount may claim more than the 29 entries, all of which are
    // decoded. A reader needs only the size codes, the count and each entry's R and N.
    TrackInfoBlock fields;
    // As stored; a writer that names none leaves them zero (libdsk reads 0-1 and 0 or 2).
    std::uint8_t dataRate = 0;
    std::uint8_t recordingMode = 0;
};

[[nodiscard]] DecodedTrackInfo decodeTrackInfo(const Block& block);

// What a byte of the Track-Info block that no field here names holds where other writers fill it.
enum class UnnamedTrackByte { DataRate, RecordingMode, Other };
[[nodiscard]] UnnamedTrackByte unnamedTrackByte(std::size_t offset);

}  // namespace dsk
