// The second image reader that tests hold sekinfo's "loses" claims against: each kind of loss is
// found as itself and as nothing else, in Extended and standard images, and on a real disk.
#include "support/fixtures.hpp"
#include "support/image_losses.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

struct LossCase {
    std::string name;
    SectorPlan sector;  // the second sector of track 0, its data filled in to its length
    std::size_t dataLength = 512;
    std::vector<LossKind> losses;
    std::size_t copies = 1;
};

class SectorLosses : public testing::TestWithParam<LossCase> {};

TEST_P(SectorLosses, FoundAsItselfOnly) {
    const LossCase& c = GetParam();
    TrackPlan track = uniformTrack(0, 0, 2, 2);
    SectorPlan sector = c.sector;
    sector.sector = 2;
    sector.data = Bytes(c.dataLength, 0xE5);
    track.sectors[1] = sector;
    const auto reading = readImageLosses(dskImage({.tracks = 1, .sides = 1, .trackBlocks = {track}}));
    ASSERT_TRUE(reading);
    ASSERT_EQ(reading->sectors.size(), 2u);
    EXPECT_TRUE(reading->complete);
    EXPECT_TRUE(reading->sectors[0].losses.empty());
    const ImageSector& s = reading->sectors[1];
    EXPECT_EQ(s.r, 2);
    EXPECT_EQ(s.storedLength, c.dataLength);
    EXPECT_EQ(s.losses, c.losses);
    EXPECT_EQ(s.copies, c.copies);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SectorLosses, testing::Values(
    LossCase{.name = "none"},
    LossCase{.name = "dataCrc", .sector = {.status1 = 0x20, .status2 = 0x20}, .losses = {LossKind::DataCrcError}},
    LossCase{.name = "idCrc", .sector = {.status1 = 0x20}, .losses = {LossKind::IdCrcError}},
    LossCase{.name = "deleted", .sector = {.status2 = 0x40}, .losses = {LossKind::DeletedData}},
    LossCase{.name = "noIdMark", .sector = {.status1 = 0x01}, .losses = {LossKind::MissingAddressMark}},
    LossCase{.name = "noDataMark", .sector = {.status2 = 0x01}, .losses = {LossKind::MissingAddressMark}},
    LossCase{.name = "endOfCylinder", .sector = {.status1 = 0x80}, .losses = {LossKind::OtherStatusBits}},
    LossCase{.name = "weak", .sector = {.status1 = 0x20, .status2 = 0x20}, .dataLength = 1536,
             .losses = {LossKind::DataCrcError, LossKind::WeakCopies}, .copies = 3},
    LossCase{.name = "otherTrack", .sector = {.idTrack = 5}, .losses = {LossKind::TrackIdDiffers}},
    LossCase{.name = "otherSide", .sector = {.idSide = 1}, .losses = {LossKind::SideIdDiffers}},
    LossCase{.name = "largerCode", .sector = {.sizeCode = 3}, .dataLength = 1024, .losses = {LossKind::SizeCodeDiffers}},
    LossCase{.name = "cut8K", .sector = {.sizeCode = 6}, .dataLength = 6144,
             .losses = {LossKind::SizeCodeDiffers, LossKind::StoredLengthDiffers}},
    LossCase{.name = "gapBytes", .dataLength = 600, .losses = {LossKind::StoredLengthDiffers}}),
    [](const auto& info) { return info.param.name; });

// The same bytes under the standard signature, every block the one length of the header: the
// reader takes sector lengths from the track's size code and places sides by block.
TEST(ImageLosses, StandardImage) {
    DskPlan plan{.tracks = 2, .sides = 2};
    for (int t = 0; t < 2; ++t) {
        for (int side = 0; side < 2; ++side) plan.trackBlocks.push_back(uniformTrack(t, side, 9, 2, 0xC1));
    }
    plan.trackBlocks[3].sectors[4].sizeCode = 3;  // a 1024-byte ID stored in a 512-byte slot
    Bytes image = dskImage(plan);
    const std::string magic = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    std::copy(magic.begin(), magic.end(), image.begin());
    const std::size_t block = 256 + 9 * 512;
    image[0x32] = block & 0xFF;
    image[0x33] = block >> 8;
    std::fill(image.begin() + 0x34, image.begin() + 0x100, 0);
    const auto reading = readImageLosses(image);
    ASSERT_TRUE(reading);
    EXPECT_FALSE(reading->extended);
    ASSERT_EQ(reading->sectors.size(), 36u);
    const ImageSector& s = reading->sectors[27 + 4];
    EXPECT_EQ(s.block, 3u);
    EXPECT_EQ(s.track, 1);
    EXPECT_EQ(s.side, 1);
    EXPECT_EQ(s.r, 0xC5);
    EXPECT_EQ(s.size, 1024u);
    EXPECT_EQ(s.storedLength, 512u);
    EXPECT_EQ(s.losses, (std::vector{LossKind::SizeCodeDiffers, LossKind::StoredLengthDiffers}));
    for (std::size_t k = 0; k < reading->sectors.size(); ++k) {
        if (k != 31) {
            EXPECT_TRUE(reading->sectors[k].losses.empty()) << k;
        }
    }

    image[256 + block + 3] = 'X';  // the second block's magic: its sectors are unknown
    EXPECT_EQ(readImageLosses(image)->blocksWithoutMagic, 1u);
    EXPECT_EQ(readImageLosses(image)->sectors.size(), 27u);

    image.pop_back();
    EXPECT_FALSE(readImageLosses(image)->complete);
    EXPECT_FALSE(readImageLosses(Bytes(image.begin() + 1, image.end())));
}

// A disk whose protection a RAW image cannot keep: deleted data on tracks 3 to 14 and a weak
// sector of three copies with a data CRC error on track 0.
TEST(ImageLosses, AfterburnerCorpusImage) {
    const fs::path path = fs::path(SEK_DSK_CORPUS) / "cpccore-afterburner-weak.dsk";
    if (!fs::is_directory(SEK_DSK_CORPUS)) GTEST_SKIP() << "no disk image corpus at " << SEK_DSK_CORPUS;
    if (!fs::exists(path)) GTEST_SKIP() << "not in the disk image corpus: " << path;
    const auto reading = readImageLosses(readFile(path));
    ASSERT_TRUE(reading);
    EXPECT_EQ(reading->sectors.size(), 273u);
    EXPECT_EQ(countLosses(*reading, LossKind::DeletedData), 56u);
    EXPECT_EQ(countLosses(*reading, LossKind::DataCrcError), 1u);
    EXPECT_EQ(countLosses(*reading, LossKind::WeakCopies), 1u);
    std::size_t losing = 0;
    for (const ImageSector& s : reading->sectors) {
        if (s.losses.empty()) continue;
        ++losing;
        if (s.loses(LossKind::DeletedData)) {
            EXPECT_EQ(s.losses.size(), 1u);
            EXPECT_GE(s.track, 3);
            EXPECT_LE(s.track, 14);
        } else {
            EXPECT_EQ(s.track, 0);
            EXPECT_EQ(s.r, 0x48);
            EXPECT_EQ(s.copies, 3u);
            EXPECT_EQ(s.losses, (std::vector{LossKind::DataCrcError, LossKind::WeakCopies}));
        }
    }
    EXPECT_EQ(losing, 57u);
}

}  // namespace
