// Byte layout of the Track-Info block and its sector information entries.
#include "track_info.hpp"

#include "byte_order.hpp"

#include <algorithm>
#include <string_view>

namespace dsk {
namespace {

// The reader compares the magic together with the zero byte after it.
constexpr std::string_view kTrackInfoMagic{"Track-Info\r\n\0", 13};
// The string_view is built with an explicit length so that the embedded zero byte counts: 12
// characters of "Track-Info\r\n" plus the zero.
static_assert(kTrackInfoMagic.size() == 13);

// Bytes 0x0D to 0x0F come between the magic and the first field and are never named, so an encoded
// block keeps them zero.
constexpr std::size_t kTrackOffset = 0x10;
constexpr std::size_t kSideOffset = 0x11;
constexpr std::size_t kDataRateOffset = 0x12;
constexpr std::size_t kRecordingModeOffset = 0x13;
constexpr std::size_t kSizeCodeOffset = 0x14;
constexpr std::size_t kSectorCountOffset = 0x15;
constexpr std::size_t kGap3Offset = 0x16;
constexpr std::size_t kFillerOffset = 0x17;
constexpr std::size_t kSectorListOffset = 0x18;

// Each entry is C, H, R, N, ST1, ST2, then a two-byte data length.
constexpr std::size_t kSectorInfoSize = 8;
constexpr std::size_t kEntryTrack = 0;
constexpr std::size_t kEntrySide = 1;
constexpr std::size_t kEntrySector = 2;
constexpr std::size_t kEntrySizeCode = 3;
constexpr std::size_t kEntryStatus1 = 4;
constexpr std::size_t kEntryStatus2 = 5;
constexpr std::size_t kEntryDataLength = 6;
// 0x18 + 29 × 8 = 256, so 29 entries exactly fill the block, which is why kMaxSectorsPerTrack is
// 29.
static_assert(kSectorListOffset + kMaxSectorsPerTrack * kSectorInfoSize == kBlockSize);

// For example, entry 2 starts at 0x18 + 16 = 0x28.
constexpr std::size_t entryOffset(std::size_t index) {
    return kSectorListOffset + index * kSectorInfoSize;
}

}  // namespace

// Only offsets 0x12 and 0x13 are recognised; every other offset gives Other.
UnnamedTrackByte unnamedTrackByte(std::size_t offset) {
    if (offset == kDataRateOffset) return UnnamedTrackByte::DataRate;
    if (offset == kRecordingModeOffset) return UnnamedTrackByte::RecordingMode;
    return UnnamedTrackByte::Other;
}

void encodeTrackInfo(const TrackInfoBlock& info, Block& block) {
    // Zeroing first leaves the data rate, recording mode and every entry past the count at zero,
    // since they are not written below.
    block.fill(0);
    std::copy(kTrackInfoMagic.begin(), kTrackInfoMagic.end(), block.begin());
    block[kTrackOffset] = info.track;
    block[kSideOffset] = info.side;
    block[kSizeCodeOffset] = info.sizeCode;
    // The count is stored as given, even above 29, while only 29 entries are encoded.
    block[kSectorCountOffset] = info.sectorCount;
    block[kGap3Offset] = info.gap3Length;
    block[kFillerOffset] = info.fillerByte;
    const std::size_t used = std::min<std::size_t>(info.sectorCount, kMaxSectorsPerTrack);
    for (std::size_t i = 0; i < used; ++i) {
        const SectorInfo& sector = info.sectors[i];
        const std::size_t at = entryOffset(i);
        block[at + kEntryTrack] = sector.track;
        block[at + kEntrySide] = sector.side;
        block[at + kEntrySector] = sector.sector;
        block[at + kEntrySizeCode] = sector.sizeCode;
        block[at + kEntryStatus1] = sector.status1;
        block[at + kEntryStatus2] = sector.status2;
        // The data length is stored in little-endian order, low byte first.
        putLe16(block, at + kEntryDataLength, sector.dataLength);
    }
}

DecodedTrackInfo decodeTrackInfo(const Block& block) {
    DecodedTrackInfo info;
    // Compares all 13 bytes, so a block whose byte 12 is not zero fails the magic.
    info.magicMatches = std::equal(kTrackInfoMagic.begin(), kTrackInfoMagic.end(), block.begin());
    TrackInfoBlock& fields = info.fields;
    fields.track = block[kTrackOffset];
    fields.side = block[kSideOffset];
    fields.sizeCode = block[kSizeCodeOffset];
    fields.sectorCount = block[kSectorCountOffset];
    fields.gap3Length = block[kGap3Offset];
    fields.fillerByte = block[kFillerOffset];
    // The data rate and recording mode are kept apart from fields, so encoding the decoded fields
    // writes both as zero.
    info.dataRate = block[kDataRateOffset];
    info.recordingMode = block[kRecordingModeOffset];
    // Entries past the count hold whatever the block held there, or zero where the image ended
    // inside it.
    for (std::size_t i = 0; i < kMaxSectorsPerTrack; ++i) {
        const std::size_t at = entryOffset(i);
        SectorInfo& sector = fields.sectors[i];
        sector.track = block[at + kEntryTrack];
        sector.side = block[at + kEntrySide];
        sector.sector = block[at + kEntrySector];
        sector.sizeCode = block[at + kEntrySizeCode];
        sector.status1 = block[at + kEntryStatus1];
        sector.status2 = block[at + kEntryStatus2];
        sector.dataLength = getLe16(block, at + kEntryDataLength);
    }
    return info;
}

}  // namespace dsk
