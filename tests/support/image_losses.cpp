// A second reader of whole DSK images: its own offsets, so a fault in the programs' records cannot
// hide itself here.
#include "support/image_losses.hpp"

#include <algorithm>
#include <cstring>

namespace testing_support {
namespace {

constexpr char kExtendedMagic[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
constexpr std::size_t kExtendedMagicLength = 34;
constexpr char kStandardMagic[] = "MV - CPC";
constexpr std::size_t kStandardMagicLength = 8;
constexpr char kTrackMagic[] = "Track-Info";
constexpr std::size_t kTrackMagicLength = 10;
// Offsets within the 256-byte Disk-Info and Track-Info blocks. 204 table entries from 0x34 end the
// Disk-Info block at 0x34 + 204 = 256, and 29 eight-byte entries from 0x18 end a Track-Info block
// at 0x18 + 29 * 8 = 256.
constexpr std::size_t kBlock = 256;
constexpr std::size_t kTracksAt = 0x30;
constexpr std::size_t kSidesAt = 0x31;
constexpr std::size_t kStandardTrackSizeAt = 0x32;
constexpr std::size_t kTrackSizesAt = 0x34;
constexpr std::size_t kMaxBlocks = 204;
constexpr std::size_t kSizeCodeAt = 0x14;
constexpr std::size_t kSectorCountAt = 0x15;
constexpr std::size_t kEntriesAt = 0x18;
constexpr std::size_t kEntryLength = 8;
constexpr std::size_t kMaxEntries = 29;

// FDC status bits as the uPD765 sets them.
constexpr std::uint8_t kSt1MissingAddressMark = 0x01;
constexpr std::uint8_t kSt1DataError = 0x20;
constexpr std::uint8_t kSt2MissingDataAddressMark = 0x01;
constexpr std::uint8_t kSt2DataErrorInData = 0x20;
constexpr std::uint8_t kSt2ControlMark = 0x40;

// Codes above 8 are clamped, so the largest size is 128 << 8 = 32768 and the shift never runs past
// the width.
std::size_t sizeOfCode(std::uint8_t n) { return std::size_t{128} << std::min<std::uint8_t>(n, 8); }

// Reads a little-endian 16-bit value from at and at + 1; callers must keep at + 1 inside the
// vector.
std::size_t word(const std::vector<std::uint8_t>& b, std::size_t at) { return b[at] | (std::size_t{b[at + 1]} << 8); }

// A sector may collect several losses. ST2's data-in-data bit wins over ST1's data error, so with
// both bits set the sector gets DataCrcError alone, and IdCrcError comes only from ST1's bit
// without ST2's.
void judge(ImageSector& s, std::uint8_t trackCode) {
    auto add = [&](LossKind kind) { s.losses.push_back(kind); };
    if ((s.st2 & kSt2DataErrorInData) != 0) {
        add(LossKind::DataCrcError);
    } else if ((s.st1 & kSt1DataError) != 0) {
        add(LossKind::IdCrcError);
    }
    if ((s.st2 & kSt2ControlMark) != 0) add(LossKind::DeletedData);
    if ((s.st1 & kSt1MissingAddressMark) != 0 || (s.st2 & kSt2MissingDataAddressMark) != 0) add(LossKind::MissingAddressMark);
    if ((s.st1 & ~(kSt1DataError | kSt1MissingAddressMark)) != 0 ||
        (s.st2 & ~(kSt2DataErrorInData | kSt2ControlMark | kSt2MissingDataAddressMark)) != 0) {
        add(LossKind::OtherStatusBits);
    }
    // Stored data of 1536 bytes for a 512-byte sector gives copies = 3 and WeakCopies. 600 bytes
    // is no whole multiple, so copies stays 1 and StoredLengthDiffers is added below instead. size
    // is at least 128, so the modulo never divides by zero.
    if (s.storedLength > s.size && s.storedLength % s.size == 0) {
        s.copies = s.storedLength / s.size;
        add(LossKind::WeakCopies);
    }
    if (s.c != s.track) add(LossKind::TrackIdDiffers);
    if (s.h != s.side) add(LossKind::SideIdDiffers);
    if (s.n != trackCode) add(LossKind::SizeCodeDiffers);
    if (s.storedLength != s.size && s.copies == 1) add(LossKind::StoredLengthDiffers);
}

}  // namespace

std::string_view lossName(LossKind kind) {
    switch (kind) {
        case LossKind::DataCrcError: return "data CRC error";
        case LossKind::IdCrcError: return "ID CRC error";
        case LossKind::DeletedData: return "deleted data";
        case LossKind::MissingAddressMark: return "missing address mark";
        case LossKind::OtherStatusBits: return "other status bits";
        case LossKind::WeakCopies: return "weak copies";
        case LossKind::TrackIdDiffers: return "C differs from the track";
        case LossKind::SideIdDiffers: return "H differs from the side";
        case LossKind::SizeCodeDiffers: return "N differs from the track's size code";
        case LossKind::StoredLengthDiffers: return "stored length differs from the size";
    }
    // Reached only for a value outside the enumerators.
    return "?";
}

bool ImageSector::loses(LossKind kind) const { return std::find(losses.begin(), losses.end(), kind) != losses.end(); }

std::optional<ImageReading> readImageLosses(const std::vector<std::uint8_t>& image) {
    // Fewer bytes than one Disk-Info block, or neither signature, give no reading.
    if (image.size() < kBlock) return std::nullopt;
    ImageReading reading;
    if (std::memcmp(image.data(), kExtendedMagic, kExtendedMagicLength) == 0) {
        reading.extended = true;
    } else if (std::memcmp(image.data(), kStandardMagic, kStandardMagicLength) == 0) {
        reading.extended = false;
    } else {
        return std::nullopt;
    }
    reading.tracks = image[kTracksAt];
    reading.sides = image[kSidesAt];
    // Zero tracks or zero sides make no blocks, so the divisions by the side count below never see
    // zero.
    const std::size_t blocks = std::min(std::size_t{image[kTracksAt]} * image[kSidesAt], kMaxBlocks);
    std::size_t blockAt = kBlock;
    for (std::size_t p = 0; p < blocks; ++p) {
        // A standard image gives every track block one length; an Extended one lists each.
        const std::size_t length = reading.extended ? std::size_t{image[kTrackSizesAt + p]} * 256 : word(image, kStandardTrackSizeAt);
        // A zero length marks an unformatted track: it has no sectors, and blockAt does not move.
        if (length == 0) continue;
        // This checks only that the Track-Info block itself fits; sector data running past the end
        // is flagged after the sector loop.
        if (blockAt + kBlock > image.size()) {
            reading.complete = false;
            break;
        }
        // A block without the signature is counted and skipped by its announced length.
        if (std::memcmp(image.data() + blockAt, kTrackMagic, kTrackMagicLength) != 0) {
            ++reading.blocksWithoutMagic;
            blockAt += length;
            continue;
        }
        const std::uint8_t trackCode = image[blockAt + kSizeCodeAt];
        const std::size_t count = std::min<std::size_t>(image[blockAt + kSectorCountAt], kMaxEntries);
        std::size_t dataAt = blockAt + kBlock;
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t entry = blockAt + kEntriesAt + j * kEntryLength;
            ImageSector s;
            s.block = p;
            s.track = static_cast<int>(p / image[kSidesAt]);
            s.side = static_cast<int>(p % image[kSidesAt]);
            s.index = j;
            s.c = image[entry];
            s.h = image[entry + 1];
            s.r = image[entry + 2];
            s.n = image[entry + 3];
            s.st1 = image[entry + 4];
            s.st2 = image[entry + 5];
            s.size = sizeOfCode(s.n);
            s.trackCode = trackCode;
            // A standard image stores every sector at the size of the track's code.
            s.storedLength = reading.extended ? word(image, entry + 6) : sizeOfCode(trackCode);
            judge(s, trackCode);
            s.dataOffset = dataAt;
            // Sector data lie back to back after the 256-byte Track-Info block, in entry order.
            dataAt += s.storedLength;
            reading.sectors.push_back(std::move(s));
        }
        // The sectors already listed are kept; complete only tells the caller that some of their
        // data lies past the end of the file.
        if (dataAt > image.size()) reading.complete = false;
        blockAt += length;
    }
    return reading;
}

std::size_t countLosses(const ImageReading& reading, LossKind kind) {
    return static_cast<std::size_t>(
        std::count_if(reading.sectors.begin(), reading.sectors.end(), [&](const ImageSector& s) { return s.loses(kind); }));
}

}  // namespace testing_support
