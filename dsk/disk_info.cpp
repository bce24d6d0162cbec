// Byte layout of the Disk-Info block.
#include "disk_info.hpp"

#include "byte_order.hpp"

#include <algorithm>

namespace dsk {
namespace {

// The length is given explicitly, so the string holds exactly the 34 magic bytes.
constexpr std::string_view kDiskInfoMagic{"EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34};
static_assert(kDiskInfoMagic.size() == 34);
constexpr std::string_view kStandardMagic{"MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34};
static_assert(kStandardMagic.size() == 34);
// What every standard DSK image begins with, however its writer goes on ("MV - CPCEMU Disk-File",
// "MV - CPC Disk-File", "MV - CPCEMU +3 Disk Image").
constexpr std::string_view kAnyDskSignature{"MV - CPC"};
// The signature length the header names equals the Extended magic's, so a caller that reads that
// many bytes can test the whole magic.
static_assert(kDiskInfoMagic.size() == kImageSignatureLength);

constexpr std::size_t kMagicOffset = 0x00;
constexpr std::size_t kCreatorOffset = 0x22;
constexpr std::size_t kCreatorLength = 14;
constexpr std::size_t kTracksOffset = 0x30;
constexpr std::size_t kSidesOffset = 0x31;
// A standard image's one track block length, which an Extended image's header leaves unused.
constexpr std::size_t kStandardTrackSizeOffset = 0x32;
constexpr std::size_t kTrackSizeTableOffset = 0x34;
// The table ends at the block's last byte, which leaves room for exactly kMaxTrackBlocks entries.
static_assert(kTrackSizeTableOffset + kMaxTrackBlocks == kBlockSize);

}  // namespace

void encodeDiskInfo(const DiskInfoBlock& info, Block& block) {
    // Zeroing first leaves a short creator padded with zeros and every unnamed byte zero.
    block.fill(0);
    // A given standard track size alone selects the standard magic.
    const std::string_view magic = info.standardTrackSize ? kStandardMagic : kDiskInfoMagic;
    std::copy(magic.begin(), magic.end(), block.begin() + kMagicOffset);
    const auto creator = info.creator.substr(0, kCreatorLength);
    std::copy(creator.begin(), creator.end(), block.begin() + kCreatorOffset);
    block[kTracksOffset] = info.tracks;
    block[kSidesOffset] = info.sides;
    // A standard image stores its one length and returns before the table is written, so the table
    // bytes stay zero.
    if (info.standardTrackSize) {
        putLe16(block, kStandardTrackSizeOffset, *info.standardTrackSize);
        return;
    }
    std::copy(info.trackSizes.begin(), info.trackSizes.end(), block.begin() + kTrackSizeTableOffset);
}

DecodedDiskInfo decodeDiskInfo(const Block& block) {
    DecodedDiskInfo info;
    // Extended needs all 34 bytes; the standard kind only the "MV - CPC" prefix, so its differing
    // wordings all match.
    info.magicMatches = std::equal(kDiskInfoMagic.begin(), kDiskInfoMagic.end(),
                                   block.begin() + kMagicOffset);
    info.standardMagicMatches = std::equal(kAnyDskSignature.begin(), kAnyDskSignature.end(),
                                           block.begin() + kMagicOffset);
    // Read whatever the kind; only a standard image gives it meaning.
    info.standardTrackSize = getLe16(block, kStandardTrackSizeOffset);
    std::copy_n(block.begin() + kCreatorOffset, kCreatorLength, info.creator.begin());
    info.tracks = block[kTracksOffset];
    info.sides = block[kSidesOffset];
    std::copy_n(block.begin() + kTrackSizeTableOffset, kMaxTrackBlocks, info.trackSizes.begin());
    return info;
}

// The length test comes first, so a file shorter than a magic is never read past its end.
bool beginsAsDskImage(std::span<const std::uint8_t> firstBytes) {
    auto beginsWith = [&](std::string_view magic) {
        return firstBytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), firstBytes.begin());
    };
    return beginsWith(kDiskInfoMagic) || beginsWith(kAnyDskSignature);
}

}  // namespace dsk
