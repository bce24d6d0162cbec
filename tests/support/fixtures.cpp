// Builders of test images.
#include "fixtures.hpp"

#include "dsk/disk_info.hpp"
#include "dsk/track_info.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>

namespace testing_support {

// Fills a pattern of the index and all three numbers, then overwrites the first three bytes with
// them, so size must be at least 3. For track 2, side 1, sector 3, byte 5 starts as 35 + 26 + 101
// + 93 = 255 before the cast to a byte, and the cast wraps any sum above 255.
Bytes sectorBytes(int track, int side, int sector, std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(track) * 13 +
                                             static_cast<std::size_t>(side) * 101 +
                                             static_cast<std::size_t>(sector) * 31);
    }
    bytes[0] = static_cast<std::uint8_t>(track);
    bytes[1] = static_cast<std::uint8_t>(side);
    bytes[2] = static_cast<std::uint8_t>(sector);
    return bytes;
}

// Appends one track after another, each as geometry.sectors sectors of sectorSize() bytes from
// sectorBytes(), so any sector read back names the track, side and number it was built for.
Bytes rawImage(const RawImagePlan& plan) {
    const dsk::DiskGeometry& geometry = plan.geometry;
    const int sides = geometry.sides();
    Bytes image;
    auto appendTrack = [&](int track, int side) {
        // Side 1 takes its own order only when one is given. An order that is not empty must hold
        // at least geometry.sectors numbers, because it is indexed by position.
        const std::vector<int>& order =
            side == 1 && !plan.secondSourceOrder.empty() ? plan.secondSourceOrder : plan.sourceOrder;
        for (int position = 0; position < geometry.sectors; ++position) {
            const int sector = order.empty() ? position + 1 : order[static_cast<std::size_t>(position)];
            const Bytes data = sectorBytes(track, side, sector, geometry.sectorSize());
            image.insert(image.end(), data.begin(), data.end());
        }
    };
    // With 2 tracks and 2 sides, Continuous gives (track, side) blocks in the order (0,0), (1,0),
    // (0,1), (1,1); any other layout gives (0,0), (0,1), (1,0), (1,1).
    if (geometry.layout == dsk::SideLayout::Continuous) {
        for (int side = 0; side < sides; ++side)
            for (int track = 0; track < geometry.tracks; ++track) appendTrack(track, side);
    } else {
        for (int track = 0; track < geometry.tracks; ++track)
            for (int side = 0; side < sides; ++side) appendTrack(track, side);
    }
    return image;
}

Bytes rawImage(const dsk::DiskGeometry& geometry) { return rawImage(RawImagePlan{.geometry = geometry}); }

// Sector sizes are 128 << sizeCode, so the default code 2 gives 512-byte sectors numbered first,
// first + 1, and so on.
TrackPlan uniformTrack(int track, int side, int count, int sizeCode, int first) {
    TrackPlan plan;
    plan.track = static_cast<std::uint8_t>(track);
    plan.side = static_cast<std::uint8_t>(side);
    plan.sizeCode = static_cast<std::uint8_t>(sizeCode);
    for (int i = 0; i < count; ++i) {
        const int sector = first + i;
        plan.sectors.push_back({static_cast<std::uint8_t>(sector), static_cast<std::uint8_t>(sizeCode),
                                sectorBytes(track, side, sector, std::size_t{128} << sizeCode)});
    }
    return plan;
}

TrackPlan numberedTrack(int track, int side, const std::vector<int>& sectors, int sizeCode) {
    // Called with no sectors only to set the track, side and size code; the given numbers are then
    // added in order, duplicates included.
    TrackPlan plan = uniformTrack(track, side, 0, sizeCode);
    for (const int sector : sectors) {
        plan.sectors.push_back({static_cast<std::uint8_t>(sector), static_cast<std::uint8_t>(sizeCode),
                                sectorBytes(track, side, sector, std::size_t{128} << sizeCode)});
    }
    return plan;
}

DskPlan numberedImage(int tracks, int sides, const std::vector<int>& sectors, int sizeCode) {
    DskPlan plan{.tracks = static_cast<std::uint8_t>(tracks), .sides = static_cast<std::uint8_t>(sides)};
    // Blocks run track by track with the sides alternating: with 2 sides, p = 5 is track 2, side
    // 1. Zero sides makes no blocks.
    for (int p = 0; p < tracks * sides; ++p) plan.trackBlocks.push_back(numberedTrack(p / sides, p % sides, sectors, sizeCode));
    return plan;
}

// Takes the creator from like's Disk-Info block and every other field it rewrites from image's
// own, then encodes a fresh header over image's first block. If either image is shorter than one
// block, image comes back unchanged.
Bytes withCreatorOf(Bytes image, const Bytes& like) {
    if (image.size() < dsk::kBlockSize || like.size() < dsk::kBlockSize) return image;
    dsk::Block header{};
    std::copy_n(like.begin(), dsk::kBlockSize, header.begin());
    const dsk::DecodedDiskInfo likeHeader = dsk::decodeDiskInfo(header);
    std::copy_n(image.begin(), dsk::kBlockSize, header.begin());
    const dsk::DecodedDiskInfo decoded = dsk::decodeDiskInfo(header);
    dsk::DiskInfoBlock info;
    info.creator = std::string_view(likeHeader.creator.data(), likeHeader.creator.size());
    info.tracks = decoded.tracks;
    info.sides = decoded.sides;
    info.trackSizes = decoded.trackSizes;
    // The standard track size is carried over only when dsk::imageFormatOf takes the header as
    // Standard; otherwise it keeps the DiskInfoBlock default.
    if (dsk::imageFormatOf(decoded) == dsk::ImageFormat::Standard) info.standardTrackSize = decoded.standardTrackSize;
    dsk::encodeDiskInfo(info, header);
    std::copy(header.begin(), header.end(), image.begin());
    return image;
}

namespace {

// A Track-Info block and the data of its sectors, unpadded.
Bytes trackBlockBytes(const TrackPlan& track) {
    dsk::TrackInfoBlock info;
    info.track = track.track;
    info.side = track.side;
    info.sizeCode = track.sizeCode;
    // claimedSectorCount lets a case write a count that disagrees with the sectors actually
    // listed.
    info.sectorCount = track.claimedSectorCount.value_or(static_cast<std::uint8_t>(track.sectors.size()));
    info.gap3Length = track.gap3Length;
    info.fillerByte = track.fillerByte;
    // Sectors past the block's entry capacity get no entry, yet their data is still appended
    // below.
    for (std::size_t i = 0; i < track.sectors.size() && i < info.sectors.size(); ++i) {
        const SectorPlan& sector = track.sectors[i];
        info.sectors[i] = {sector.idTrack.value_or(track.track), sector.idSide.value_or(track.side),
                           sector.sector, sector.sizeCode, sector.status1, sector.status2,
                           sector.dataLength.value_or(static_cast<std::uint16_t>(sector.data.size()))};
    }
    dsk::Block header{};
    dsk::encodeTrackInfo(info, header);
    Bytes block(header.begin(), header.end());
    for (const SectorPlan& sector : track.sectors) block.insert(block.end(), sector.data.begin(), sector.data.end());
    return block;
}

}  // namespace

Bytes dskImage(const DskPlan& plan) {
    std::vector<Bytes> blocks;
    dsk::DiskInfoBlock disk;
    disk.creator = "test builder";
    disk.tracks = plan.tracks;
    disk.sides = plan.sides;
    for (std::size_t p = 0; p < plan.trackBlocks.size(); ++p) {
        Bytes block = trackBlockBytes(plan.trackBlocks[p]);
        // The entry is the block's length in 256-byte units as trackSizeEntry rounds it. The block
        // is then zero-padded to exactly that length, so the next block starts where the table
        // says.
        const std::uint8_t entry = dsk::trackSizeEntry(block.size());
        block.resize(std::size_t{entry} * dsk::kBlockSize, 0);
        // Blocks past the table's capacity are still written, only without an entry.
        if (p < disk.trackSizes.size()) disk.trackSizes[p] = entry;
        blocks.push_back(std::move(block));
    }
    // A given table replaces the computed one entirely: entries it does not supply become 0, while
    // the block bytes stay as built.
    if (plan.trackSizeTable) {
        disk.trackSizes.fill(0);
        for (std::size_t p = 0; p < plan.trackSizeTable->size() && p < disk.trackSizes.size(); ++p) {
            disk.trackSizes[p] = (*plan.trackSizeTable)[p];
        }
    }
    dsk::Block header{};
    dsk::encodeDiskInfo(disk, header);
    // The header goes first but is built last, because its table needs the length of every block.
    blocks.insert(blocks.begin(), Bytes(header.begin(), header.end()));
    return concat(blocks);
}

Bytes standardDskImage(const DskPlan& plan, std::optional<std::uint16_t> trackSize) {
    std::vector<Bytes> blocks;
    std::size_t longest = 0;
    for (const TrackPlan& track : plan.trackBlocks) {
        blocks.push_back(trackBlockBytes(track));
        longest = std::max(longest, blocks.back().size());
    }
    // By default the longest block is rounded up, so 4900 bytes become (4900 + 255) / 256 * 256 =
    // 5120. Shorter blocks are zero-padded to this length and longer ones are cut to it.
    const std::size_t length = trackSize.value_or(static_cast<std::uint16_t>((longest + 255) / 256 * 256));
    for (Bytes& block : blocks) block.resize(length, 0);
    const std::string magic = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    const std::string creator = "test builder";
    Bytes header(256, 0);
    std::copy(magic.begin(), magic.end(), header.begin());
    // The creator sits at offset 0x22, the counts at 0x30 and 0x31, and the track size as a
    // little-endian word at 0x32. A 5120-byte size is written as 0x00, then 0x14.
    std::copy(creator.begin(), creator.end(), header.begin() + 0x22);
    header[0x30] = plan.tracks;
    header[0x31] = plan.sides;
    header[0x32] = static_cast<std::uint8_t>(length & 0xFF);
    header[0x33] = static_cast<std::uint8_t>(length >> 8);
    blocks.insert(blocks.begin(), header);
    return concat(blocks);
}

void writeFile(const std::filesystem::path& file, const Bytes& bytes) {
    // Truncates any existing file, so the file ends up holding exactly these bytes.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

Bytes readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

Bytes concat(const std::vector<Bytes>& parts) {
    Bytes all;
    for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::set<std::string> namesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    // Lists only the file names of the folder's direct entries, not what its subfolders contain.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

}  // namespace testing_support
