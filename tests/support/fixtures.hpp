// Test images built in code: RAW images whose every sector tells where it belongs, and Extended
// DSK images that a case can bend.
#pragma once

#include "dsk/disk_geometry.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// The contents of sector `sector` of track `track`, side `side`: its first bytes are the track,
// the side and the sector number, the rest a pattern of all three, so a misplaced sector shows.
[[nodiscard]] Bytes sectorBytes(int track, int side, int sector, std::size_t size);

// A RAW image to build: its geometry and, per side, the sector number at each RAW position of a
// track (empty for 1, 2, 3, ...).
struct RawImagePlan {
    dsk::DiskGeometry geometry;
    std::vector<int> sourceOrder;
    std::vector<int> secondSourceOrder;
};

// A RAW image of the geometry, tracks in the order of its side layout.
[[nodiscard]] Bytes rawImage(const RawImagePlan& plan);
[[nodiscard]] Bytes rawImage(const dsk::DiskGeometry& geometry);

// The contents of a test image, turned into its bytes by dskImage().
struct SectorPlan {
    std::uint8_t sector = 1;  // R
    std::uint8_t sizeCode = 2;
    Bytes data;  // written as given, whatever its length
    // Stored instead of the track's own track and side numbers (C, H) and of data.size().
    std::optional<std::uint8_t> idTrack;
    std::optional<std::uint8_t> idSide;
    std::optional<std::uint16_t> dataLength;
    std::uint8_t status1 = 0;
    std::uint8_t status2 = 0;
};

struct TrackPlan {
    std::uint8_t track = 0;
    std::uint8_t side = 0;
    std::uint8_t sizeCode = 2;
    std::uint8_t gap3Length = 0x4E;
    std::uint8_t fillerByte = 0xE5;
    std::optional<std::uint8_t> claimedSectorCount;  // stored instead of sectors.size()
    std::vector<SectorPlan> sectors;
};

struct DskPlan {
    std::uint8_t tracks = 0;
    std::uint8_t sides = 1;
    std::vector<TrackPlan> trackBlocks;
    // Stored instead of the length of each track block, rounded up to 256 bytes.
    std::optional<std::vector<std::uint8_t>> trackSizeTable;
};

// Every track block is padded to its table length; the table says what the block holds.
[[nodiscard]] Bytes dskImage(const DskPlan& plan);

// The same tracks as a standard DSK image ("MV - CPCEMU Disk-File"): no table, every track block
// padded (or cut) to one track size, by default the longest block rounded up to 256 bytes.
[[nodiscard]] Bytes standardDskImage(const DskPlan& plan, std::optional<std::uint16_t> trackSize = std::nullopt);

// A track of `count` sectors numbered from `first`, data from sectorBytes().
[[nodiscard]] TrackPlan uniformTrack(int track, int side, int count, int sizeCode, int first = 1);

// A track whose sectors carry these numbers, in this order, data from sectorBytes().
[[nodiscard]] TrackPlan numberedTrack(int track, int side, const std::vector<int>& sectors, int sizeCode = 2);

// An image whose every track is numberedTrack() with these numbers.
[[nodiscard]] DskPlan numberedImage(int tracks, int sides, const std::vector<int>& sectors, int sizeCode = 2);

// The image with the creator of `like`'s Disk-Info block, the one field in which two writers'
// images of the same disk may differ.
[[nodiscard]] Bytes withCreatorOf(Bytes image, const Bytes& like);

void writeFile(const std::filesystem::path& file, const Bytes& bytes);
[[nodiscard]] Bytes readFile(const std::filesystem::path& file);
[[nodiscard]] Bytes concat(const std::vector<Bytes>& parts);

// The names of the files in `folder`, to see that a run left none behind and lost none.
[[nodiscard]] std::set<std::string> namesIn(const std::filesystem::path& folder);

}  // namespace testing_support
