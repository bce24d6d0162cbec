// CP/M's disk parameters from the format table or a format record, and the place of each record.
#include "disk_parameters.hpp"

namespace cpm {
namespace {

// The bytes of a +3/PCW format record.
constexpr std::size_t kRecordType = 0;
constexpr std::size_t kRecordSidedness = 1;
constexpr std::size_t kRecordTracks = 2;
constexpr std::size_t kRecordSectors = 3;
constexpr std::size_t kRecordSizeShift = 4;  // log2(sector size) - 7
constexpr std::size_t kRecordReserved = 5;
constexpr std::size_t kRecordBlockShift = 6;  // log2(block size / 128)
constexpr std::size_t kRecordDirectoryBlocks = 7;
// Only bytes 0 to 7 are read, but a record shorter than ten bytes is refused outright.
constexpr std::size_t kRecordLength = 10;

}  // namespace

// Counts the sides' tracks less the reserved ones, times the bytes of a track, divided by the
// block size and rounded down; e.g. 40 tracks, one side, 9 sectors of 512 and none reserved give
// 40 · 4608 / 1024 = 180 blocks.
std::size_t DiskParameters::blockCount() const {
    const int dataTracks = tracks * sides - reservedTracks;
    // More reserved tracks than the disk holds, or a zero block size, give no blocks instead of a
    // wrapped count or a division by zero.
    if (dataTracks <= 0 || blockSize == 0) return 0;
    return std::size_t(dataTracks) * trackBytes() / blockSize;
}

unsigned DiskParameters::extentMask() const {
    // An entry holds 16 one-byte or 8 two-byte block numbers, so it spans blockSize/1024 or
    // blockSize/2048 extents of 16K; e.g. 4096-byte blocks give a mask of 3 narrow or 1 wide.
    const std::size_t perEntry = wideBlockNumbers() ? blockSize / 2048 : blockSize / 1024;
    // Wide numbers with 1024-byte blocks give no whole extent; the mask is then 0, not an
    // underflow.
    return perEntry == 0 ? 0 : unsigned(perEntry - 1);
}

std::optional<DiskParameters> parametersOf(const dsk::DiskFormat& format) {
    // A format row whose block size is 0 carries no CP/M file system, so nothing is built from it.
    if (format.cpm.blockSize == 0) return std::nullopt;
    DiskParameters disk;
    disk.tracks = format.geometry.tracks;
    disk.sides = format.geometry.sides();
    disk.sectorsPerTrack = format.geometry.sectors;
    disk.sectorSize = format.geometry.sectorSize();
    disk.firstSector = format.firstSector;
    disk.blockSize = format.cpm.blockSize;
    disk.directoryEntries = format.cpm.directoryEntries;
    disk.reservedTracks = format.cpm.reservedTracks;
    return disk;
}

std::optional<DiskParameters> parametersFromFormatRecord(std::span<const std::uint8_t> record) {
    if (record.size() < kRecordLength) return std::nullopt;
    const std::uint8_t type = record[kRecordType];
    // Types 0 and 3 are +3 and PCW disks; 1 and 2 name the CPC's own formats, numbered from 41
    // and C1.
    if (type > 3) return std::nullopt;
    // Only the low two bits count: 0 is one side, 1 is two sides alternated track by track.
    const unsigned sidedness = record[kRecordSidedness] & 0x03u;
    if (sidedness > 1) return std::nullopt;  // sides one after the other: not written by these machines
    DiskParameters disk;
    disk.sides = sidedness == 0 ? 1 : 2;
    disk.tracks = record[kRecordTracks];
    disk.sectorsPerTrack = record[kRecordSectors];
    const unsigned sizeShift = record[kRecordSizeShift];
    const unsigned blockShift = record[kRecordBlockShift];
    const unsigned directoryBlocks = record[kRecordDirectoryBlocks];
    disk.reservedTracks = record[kRecordReserved];
    // Sectors per track must be 1 to 29, sectors 128 to 1024 bytes, blocks 1K to 16K, and the
    // directory 1 to 16 blocks.
    if (disk.tracks == 0 || disk.sectorsPerTrack == 0 || disk.sectorsPerTrack > 29 || sizeShift > 3 ||
        blockShift < 3 || blockShift > 7 || directoryBlocks == 0 || directoryBlocks > 16) {
        return std::nullopt;
    }
    disk.sectorSize = std::size_t{128} << sizeShift;
    disk.blockSize = std::size_t{128} << blockShift;
    // E.g. two directory blocks of 1024 bytes give 2048 / 32 = 64 entries.
    disk.directoryEntries = directoryBlocks * disk.blockSize / kEntrySize;
    disk.firstSector = type == 1 ? 0x41 : type == 2 ? 0xC1 : 0x01;
    // At least the directory and one block more.
    if (disk.blockCount() <= directoryBlocks || (disk.blockCount() > 256 && disk.blockSize < 2048)) return std::nullopt;
    return disk;
}

// Counts from the data area's start and adds the reserved tracks; e.g. two sides of 9×512, one
// reserved track, byte 10000 gives logical track 2 + 1 = 3, so track 1, side 1, sector firstSector
// + 1, offset 272.
SectorAddress addressOf(const DiskParameters& disk, std::uint64_t dataByte) {
    const std::uint64_t logicalTrack = dataByte / disk.trackBytes() + std::uint64_t(disk.reservedTracks);
    const std::size_t inTrack = static_cast<std::size_t>(dataByte % disk.trackBytes());
    SectorAddress address;
    address.track = static_cast<int>(logicalTrack / unsigned(disk.sides));
    address.side = static_cast<int>(logicalTrack % unsigned(disk.sides));
    address.sectorId = static_cast<std::uint8_t>(disk.firstSector + inTrack / disk.sectorSize);
    address.offset = inTrack % disk.sectorSize;
    return address;
}

}  // namespace cpm
