// The byte layout of the Disk-Info and Track-Info blocks, checked against the format's published
// offsets, and the placing of track blocks by the track size table.
#include "dsk/disk_info.hpp"
#include "dsk/track_block.hpp"
#include "dsk/track_info.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Copies length bytes from offset into a std::string, embedded zero bytes included, so
// expectations built with an explicit length compare byte for byte; offset plus length must stay
// within the 256-byte block.
std::string text(const dsk::Block& block, std::size_t offset, std::size_t length) {
    return std::string(block.begin() + static_cast<std::ptrdiff_t>(offset),
                       block.begin() + static_cast<std::ptrdiff_t>(offset + length));
}

TEST(DiskInfoBlock, EncodesEveryFieldAtItsOffset) {
    dsk::DiskInfoBlock info;
    info.creator = "Sekpack v1.2";
    info.tracks = 80;
    info.sides = 2;
    std::fill_n(info.trackSizes.begin(), 160, std::uint8_t{0x15});
    dsk::Block block;
    // The 0xAA fill makes any byte the encoder leaves untouched show up, so the zeros expected
    // below prove the padding, the two bytes at 0x32 and 0x33 and the unused table entries are
    // written, not inherited.
    block.fill(0xAA);
    dsk::encodeDiskInfo(info, block);
    EXPECT_EQ(text(block, 0, 34), "EXTENDED CPC DSK File\r\nDisk-Info\r\n");
    // The creator text is 12 characters, so the 14-byte field ends in two zero bytes.
    EXPECT_EQ(text(block, 0x22, 14), std::string("Sekpack v1.2\0\0", 14));
    EXPECT_EQ(block[0x30], 80);
    EXPECT_EQ(block[0x31], 2);
    EXPECT_EQ(block[0x32], 0);
    EXPECT_EQ(block[0x33], 0);
    // The table starts at 0x34 and has 204 entries, ending exactly at 0x100; only the first 160
    // were set, so entries 160 to 203 must read zero.
    for (std::size_t p = 0; p < 204; ++p) EXPECT_EQ(block[0x34 + p], p < 160 ? 0x15 : 0) << p;
}

TEST(DiskInfoBlock, CreatorIsCutAtFourteenCharacters) {
    dsk::DiskInfoBlock info;
    info.creator = "a creator name that is far too long";
    dsk::Block block{};
    dsk::encodeDiskInfo(info, block);
    // The text is cut to its first 14 bytes and, with byte 0x30 still 0, does not run on into the
    // track count.
    EXPECT_EQ(text(block, 0x22, 14), "a creator name");
    EXPECT_EQ(block[0x30], 0);
}

TEST(DiskInfoBlock, DecodeNeedsAllMagicBytesCaseIncluded) {
    dsk::DiskInfoBlock info;
    info.tracks = 40;
    info.sides = 1;
    info.trackSizes[0] = 19;
    dsk::Block good{};
    dsk::encodeDiskInfo(info, good);
    const dsk::DecodedDiskInfo decoded = dsk::decodeDiskInfo(good);
    EXPECT_TRUE(decoded.magicMatches);
    EXPECT_EQ(decoded.tracks, 40);
    EXPECT_EQ(decoded.sides, 1);
    EXPECT_EQ(decoded.trackSizes[0], 19);
    // 40 tracks on one side place 40 track blocks.
    EXPECT_EQ(dsk::trackBlockCount(decoded), 40u);
    for (std::size_t i = 0; i < 34; ++i) {
        dsk::Block bad = good;
        // Letters flip case, for example 'E' 0x45 becomes 'e' 0x65, and other bytes such as CR,
        // LF, space and '-' flip their low bit, so every one of the 34 magic bytes is shown to be
        // compared exactly.
        bad[i] = static_cast<std::uint8_t>(bad[i] ^ (bad[i] >= 'A' && bad[i] <= 'z' ? 0x20 : 0x01));
        EXPECT_FALSE(dsk::decodeDiskInfo(bad).magicMatches) << "byte " << i;
    }
    // The old "MV - CPC" format is not this one.
    dsk::Block standard{};
    // The older header's first 34 bytes differ from the extended magic, so decoding reports no
    // match.
    const std::string old = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    std::copy(old.begin(), old.end(), standard.begin());
    EXPECT_FALSE(dsk::decodeDiskInfo(standard).magicMatches);
}

TEST(TrackInfoBlock, EncodesEveryFieldAtItsOffset) {
    dsk::TrackInfoBlock info;
    info.track = 39;
    info.side = 1;
    info.sizeCode = 2;
    info.sectorCount = 2;
    info.gap3Length = 0x2A;
    info.fillerByte = 0xE5;
    info.sectors[0] = {39, 1, 7, 2, 0x40, 0x20, 512};
    info.sectors[1] = {39, 1, 0xC1, 2, 0, 0, 0x1234};
    info.sectors[2] = {1, 1, 1, 1, 1, 1, 1};  // beyond the count: never written
    dsk::Block block;
    block.fill(0xAA);
    // Fields land at 0x10 track, 0x11 side, 0x14 size code, 0x15 sector count, 0x16 gap, 0x17
    // filler, then 8-byte entries from 0x18 in the order track, side, sector, size code, two
    // status bytes, length.
    dsk::encodeTrackInfo(info, block);
    EXPECT_EQ(text(block, 0, 13), std::string("Track-Info\r\n\0", 13));
    EXPECT_EQ(text(block, 0x0D, 3), std::string(3, '\0'));
    EXPECT_EQ(block[0x10], 39);
    EXPECT_EQ(block[0x11], 1);
    EXPECT_EQ(block[0x12] | block[0x13], 0);
    EXPECT_EQ(block[0x14], 2);
    EXPECT_EQ(block[0x15], 2);
    EXPECT_EQ(block[0x16], 0x2A);
    EXPECT_EQ(block[0x17], 0xE5);
    // 39 is 0x27, and the length 512 (0x0200) is stored low byte first as 0x00 0x02.
    EXPECT_EQ(text(block, 0x18, 8), std::string("\x27\x01\x07\x02\x40\x20\x00\x02", 8));
    // 0x1234 is stored low byte first as 0x34 0x12.
    EXPECT_EQ(text(block, 0x20, 8), std::string("\x27\x01\xC1\x02\x00\x00\x34\x12", 8));
    // Both written entries end at 0x28; from there the block, which began as 0xAA, must be zero,
    // so the third entry set above is not encoded.
    EXPECT_TRUE(std::all_of(block.begin() + 0x28, block.end(), [](std::uint8_t b) { return b == 0; }));
}

TEST(TrackInfoBlock, HoldsTwentyNineEntriesExactly) {
    dsk::TrackInfoBlock info;
    info.sectorCount = 29;
    for (std::size_t i = 0; i < 29; ++i) info.sectors[i] = {1, 0, static_cast<std::uint8_t>(i + 1), 3, 0, 0, 1024};
    dsk::Block block{};
    dsk::encodeTrackInfo(info, block);
    // 0x18 plus 29 entries of 8 bytes is exactly 256, so entry 28 fills the block's last 8 bytes;
    // offset 2 of it is the sector number.
    EXPECT_EQ(block[0x18 + 28 * 8 + 2], 29);
    EXPECT_EQ(block[255], 0x04);  // high byte of the last entry's data length
    const dsk::DecodedTrackInfo decoded = dsk::decodeTrackInfo(block);
    EXPECT_EQ(decoded.fields.sectors[28].sector, 29);
    EXPECT_EQ(decoded.fields.sectors[28].dataLength, 1024);
}

TEST(TrackInfoBlock, DecodeComparesMagicAndTheZeroAfterIt) {
    dsk::TrackInfoBlock info;
    info.sizeCode = 6;
    info.sectorCount = 1;
    info.sectors[0] = {0, 0, 9, 2, 0, 0, 512};
    dsk::Block good{};
    dsk::encodeTrackInfo(info, good);
    // A size code of 6 is decoded as stored, not reduced to its low two bits.
    const dsk::DecodedTrackInfo decoded = dsk::decodeTrackInfo(good);
    EXPECT_TRUE(decoded.magicMatches);
    EXPECT_EQ(decoded.fields.sizeCode, 6);
    EXPECT_EQ(decoded.fields.sectorCount, 1);
    EXPECT_EQ(decoded.fields.sectors[0].sector, 9);
    // The magic spans 13 bytes, the zero at 0x0C included; a one-bit change to any of them fails
    // the match.
    for (std::size_t i = 0; i < 13; ++i) {
        dsk::Block bad = good;
        bad[i] ^= 0x01;
        EXPECT_FALSE(dsk::decodeTrackInfo(bad).magicMatches) << "byte " << i;
    }
    dsk::Block reservedSet = good;
    reservedSet[0x0D] = 0xFF;  // only the first reserved byte is part of the magic
    EXPECT_TRUE(dsk::decodeTrackInfo(reservedSet).magicMatches);
}

TEST(TrackBlockOffsets, FollowTheTableAndSkipUnformattedTracks) {
    dsk::TrackSizeTable table{};
    table[0] = 21;
    table[1] = 21;
    table[2] = 0;  // unformatted: takes no room
    table[3] = 19;
    table[4] = 117;
    const dsk::TrackBlockOffsets offsets = dsk::trackBlockOffsets(5, table);
    // The first track block follows the 256-byte Disk-Info block, and each entry counts 256-byte
    // units: offset[1] = 256 + 21 * 256.
    EXPECT_EQ(offsets[0], 256u);
    EXPECT_EQ(offsets[1], 256u + 21 * 256);
    EXPECT_EQ(offsets[2], 256u + 42 * 256);
    // Track 2's entry of 0 takes no room, so track 3 starts where track 2 does, after 21 + 21 = 42
    // units.
    EXPECT_EQ(offsets[3], 256u + 42 * 256);
    // 42 units plus track 3's 19 give 61.
    EXPECT_EQ(offsets[4], 256u + 61 * 256);
}

TEST(TrackBlockOffsets, LargestImageFitsInThirtyTwoBits) {
    dsk::TrackSizeTable table{};
    table.fill(0xFF);
    const dsk::TrackBlockOffsets offsets = dsk::trackBlockOffsets(204, table);
    // 203 full blocks of 255 units give 256 + 203 * 255 * 256 = 13,252,096.
    EXPECT_EQ(offsets[203], 256u + 203u * 255 * 256);
}

TEST(TrackSizeEntry, RoundsUpToWhole256ByteUnits) {
    // The entry is the byte count rounded up to 256: 4864 is exactly 19 units and 5376 exactly 21.
    EXPECT_EQ(dsk::trackSizeEntry(256 + 9 * 512), 19);
    EXPECT_EQ(dsk::trackSizeEntry(256 + 10 * 512), 21);
    EXPECT_EQ(dsk::trackSizeEntry(256 + 29 * 1024), 117);
    EXPECT_EQ(dsk::trackSizeEntry(256 + 9 * 128), 6);  // 1408 bytes padded to 1536
    // 896 bytes is 3.5 units, rounded up to 4.
    EXPECT_EQ(dsk::trackSizeEntry(256 + 5 * 128), 4);
}

// Builds a Track-Info block with the given track size code and one entry per element, numbered 1
// upward and carrying that element's size code; other fields keep their defaults.
dsk::TrackInfoBlock trackOf(std::uint8_t sizeCode, std::vector<std::uint8_t> entrySizeCodes) {
    dsk::TrackInfoBlock track;
    track.sizeCode = sizeCode;
    track.sectorCount = static_cast<std::uint8_t>(entrySizeCodes.size());
    for (std::size_t j = 0; j < entrySizeCodes.size(); ++j) {
        track.sectors[j].sector = static_cast<std::uint8_t>(j + 1);
        track.sectors[j].sizeCode = entrySizeCodes[j];
    }
    return track;
}

// The room a header gives a track, against the sizes a reader places its sectors at: an Extended
// image's table entry must be the sectors' length rounded up to 256 bytes; a standard image's one
// track size must hold them.
TEST(SectorsFitTrackBlock, OnlyWhenThePlacedSizesFitTheRoom) {
    struct Case {
        const char* what;
        dsk::TrackInfoBlock track;
        dsk::ImageFormat format;
        // For Extended, the table entry times 256; for standard, the track size in bytes.
        std::uint32_t length;
        bool fits;
    };
    constexpr auto extended = dsk::ImageFormat::Extended;
    constexpr auto standard = dsk::ImageFormat::Standard;
    const std::vector<std::uint8_t> nine512(9, 2);
    // Under a nonzero track code every sector is placed at that code's size; under code 0 each
    // entry's own code sets it. For example 256 + 256 + 512 + 1024 = 2048 = 8 units; Extended
    // needs the exact rounded length, so 11 units placed as 19 or 21 fails, while standard only
    // needs the room to hold them.
    const Case cases[] = {
        {"9 x 512 under code 2", trackOf(2, nine512), extended, 19 * 256, true},
        {"entries' N ignored under a code", trackOf(2, std::vector<std::uint8_t>(9, 0)), extended, 19 * 256, true},
        {"code 6 is 512", trackOf(6, nine512), extended, 19 * 256, true},
        {"5 x 128 padded to 256", trackOf(0, std::vector<std::uint8_t>(5, 0)), extended, 4 * 256, true},
        {"mixed sizes under code 0", trackOf(0, {1, 2, 3}), extended, 8 * 256, true},
        {"N of 6 under code 0 placed at 512", trackOf(0, {6, 6}), extended, 5 * 256, true},
        {"no sectors, any entry", trackOf(2, {}), extended, 7 * 256, true},
        {"1024-byte sectors under code 2", trackOf(2, std::vector<std::uint8_t>(5, 3)), extended, 21 * 256, false},
        {"a weak sector stored twice", trackOf(2, nine512), extended, 21 * 256, false},
        {"gap bytes stored, 608 per sector", trackOf(2, nine512), extended, 23 * 256, false},
        {"8 KiB sectors (N 6) under code 0", trackOf(0, {6, 6}), extended, 65 * 256, false},
        {"a short entry", trackOf(2, nine512), extended, 18 * 256, false},
        {"standard: exactly the track size", trackOf(2, nine512), standard, 4864, true},
        {"standard: a shorter track in the longest's room", trackOf(2, std::vector<std::uint8_t>(8, 2)), standard, 4864, true},
        {"standard: a track size no multiple of 256", trackOf(0, std::vector<std::uint8_t>(9, 0)), standard, 1408, true},
        {"standard: sizes by the track's code, not the entries'", trackOf(0, {3, 3}), standard, 512, true},
        {"standard: one byte short", trackOf(2, nine512), standard, 4863, false},
        {"standard: no sectors in no room", trackOf(2, {}), standard, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dsk::sectorsFitTrackBlock(c.track, {c.format, 0, c.length}), c.fits) << c.what;
    }
}

// Only the low two bits select the size: 6 & 3 = 2 gives 512 and 0xFF & 3 = 3 gives 1024.
TEST(SectorSize, OnlyTheTwoLowBitsCount) {
    EXPECT_EQ(dsk::sectorSizeOf(0), 128u);
    EXPECT_EQ(dsk::sectorSizeOf(3), 1024u);
    EXPECT_EQ(dsk::sectorSizeOf(6), 512u);
    EXPECT_EQ(dsk::sectorSizeOf(0xFF), 1024u);
}

}  // namespace
