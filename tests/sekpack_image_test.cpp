// The images sekpack writes, decoded field by field: layouts, geometry limits, padding, short RAW
// images, option values and sector order lists. Every RAW sector carries its track, side and
// sector number, so a misplaced sector is caught.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include "dsk/disk_info.hpp"
#include "dsk/track_info.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// Defaults describe the disk most tests convert: 20 tracks on two sides, 5 sectors of 256 bytes,
// filler E5, GAP 3 4E and first sector 1. An empty initializer {} therefore checks the image that
// -t20 -s5 -l1 should give, and each case names only what differs.
struct Expected {
    int tracks = 20;
    int sides = 2;
    int sectors = 5;
    int sizeCode = 1;
    std::uint8_t filler = 0xE5;
    std::uint8_t gap3 = 0x4E;
    int firstSector = 1;  // the sector named 1 by the lists and by dataOf
    // Sector numbers of track block p in DSK order, counted from 1 whatever the first sector
    // number; natural order when empty.
    std::function<std::vector<int>(std::size_t)> order;
    // Which RAW sector's data sector R of track block p carries; R itself when empty.
    std::function<int(std::size_t, int)> dataOf;
    bool standard = false;  // "MV - CPCEMU" with one track size, no track size table
};

// Copies block.size() bytes from offset into a fresh block for the decoders. The range must lie
// inside the image; expectImage asserts the image length before it reads any block.
dsk::Block blockAt(const Bytes& image, std::size_t offset) {
    dsk::Block block{};
    std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), block.size(), block.begin());
    return block;
}

// Checks every header field and every sector's data; the data of sector R of track c, side s
// must be the RAW sector that calls itself R on that track and side.
void expectImage(const Bytes& image, const Expected& e) {
    // Sector bytes follow the -l rule 128 << n: code 0 gives 128 and code 3 gives 1024.
    const std::size_t size = std::size_t{128} << e.sizeCode;
    // A track block is its 256-byte Track-Info plus the sector data, rounded up to a multiple of
    // 256. For 5 sectors of 128 bytes that is 256 + 640 = 896, which becomes 1024. For 29 sectors
    // of 1024 bytes it is 29952, already 117 units.
    const std::size_t blockLength = (256 + e.sectors * size + 255) / 256 * 256;
    // Track blocks on the disk: tracks times sides, so 40 for the default two-sided 20 tracks.
    const std::size_t count = static_cast<std::size_t>(e.tracks * e.sides);
    // One 256-byte Disk-Info block followed by every track block, with nothing after them. This
    // also means an older, longer target must have been cut short. The assert stops the check
    // before any read past the end.
    ASSERT_EQ(image.size(), 256 + count * blockLength);
    const dsk::DecodedDiskInfo disk = dsk::decodeDiskInfo(blockAt(image, 0));
    // The first 34 bytes hold the signature, which tells the standard kind from the Extended kind.
    EXPECT_EQ(std::string(image.begin(), image.begin() + 34),
              e.standard ? "MV - CPCEMU Disk-File\r\nDisk-Info\r\n" : "EXTENDED CPC DSK File\r\nDisk-Info\r\n");
    // The creator field's 14 bytes must be the program name padded with two zero bytes.
    EXPECT_EQ(std::string(disk.creator.data(), 14), std::string("Sekpack v1.2\0\0", 14));
    EXPECT_EQ(disk.tracks, e.tracks);
    EXPECT_EQ(disk.sides, e.sides);
    // The standard image's one track size, little-endian; an Extended image leaves the two bytes zero.
    EXPECT_EQ(image[0x32] | image[0x33] << 8, e.standard ? blockLength : 0);
    // Every table entry is checked, used or not. Used entries hold the block length in 256-byte
    // units, for example 6 for 1536 bytes. Entries past the last block, and every entry of a
    // standard image, must be zero.
    for (std::size_t p = 0; p < dsk::kMaxTrackBlocks; ++p) {
        ASSERT_EQ(disk.trackSizes[p], p < count && !e.standard ? blockLength / 256 : 0) << "table entry " << p;
    }
    // Blocks lie back to back, block p at 256 + p * blockLength. This holds for both kinds because
    // blockLength already counts the padding.
    for (std::size_t p = 0; p < count; ++p) {
        const std::size_t offset = 256 + p * blockLength;
        const dsk::DecodedTrackInfo decoded = dsk::decodeTrackInfo(blockAt(image, offset));
        const dsk::TrackInfoBlock& t = decoded.fields;
        // On two sides, block p is track p/2, side p%2, whatever the RAW layout. For example block
        // 5 is track 2, side 1. -d and -e change only how the RAW image is read, never the DSK
        // order.
        const int track = e.sides == 2 ? static_cast<int>(p / 2) : static_cast<int>(p);
        const int side = e.sides == 2 ? static_cast<int>(p % 2) : 0;
        ASSERT_TRUE(decoded.magicMatches);
        ASSERT_EQ(t.track, track);
        ASSERT_EQ(t.side, side);
        ASSERT_EQ(t.sizeCode, e.sizeCode);
        ASSERT_EQ(t.sectorCount, e.sectors);
        ASSERT_EQ(t.gap3Length, e.gap3);
        ASSERT_EQ(t.fillerByte, e.filler);
        // Without an order function the block must list its sectors in natural order, 1 to n.
        std::vector<int> order(static_cast<std::size_t>(e.sectors));
        std::iota(order.begin(), order.end(), 1);
        if (e.order) order = e.order(p);
        // All kMaxSectorsPerTrack entries are checked. Entries past the sector count must be
        // entirely zero.
        for (std::size_t l = 0; l < dsk::kMaxSectorsPerTrack; ++l) {
            const dsk::SectorInfo& s = t.sectors[l];
            if (l >= order.size()) {
                // OR-ing the fields gives zero only when each of them is zero.
                ASSERT_EQ(s.sector | s.track | s.side | s.sizeCode | s.dataLength, 0) << "unused entry " << l;
                continue;
            }
            ASSERT_EQ(s.track, track);
            ASSERT_EQ(s.side, side);
            // List numbers count from 1, and the sector ID adds firstSector - 1. With -bC1, list
            // number 1 is sector C1 and list number 9 is sector C9.
            ASSERT_EQ(s.sector, order[l] + e.firstSector - 1) << "track block " << p << " position " << l;
            ASSERT_EQ(s.sizeCode, e.sizeCode);
            ASSERT_EQ(s.status1 | s.status2, 0);
            // A standard image leaves the per-sector data length zero; an Extended one stores the
            // real size.
            ASSERT_EQ(s.dataLength, e.standard ? 0 : size);
            // Sector data follow the Track-Info in the block's listed order, position l at 256 + l
            // * size. The data are therefore in DSK order, not in sector-number order.
            const auto data = image.begin() + static_cast<std::ptrdiff_t>(offset + 256 + l * size);
            // The label names which RAW sector's contents belong here. sectorBytes rebuilds that
            // sector's pattern from its track, side and label, so data from the wrong track, side
            // or position shows up.
            const int label = e.dataOf ? e.dataOf(p, order[l]) : order[l];
            ASSERT_TRUE(std::equal(data, data + static_cast<std::ptrdiff_t>(size),
                                   sectorBytes(track, side, label, size).begin()))
                << "data of track block " << p << " position " << l;
        }
        // The bytes between the last sector and the block's end must be zero. For 5 sectors of 128
        // bytes that is the final 128 bytes of the 1024-byte block.
        const auto padding = image.begin() + static_cast<std::ptrdiff_t>(offset + 256 + order.size() * size);
        ASSERT_TRUE(std::all_of(padding, image.begin() + static_cast<std::ptrdiff_t>(offset + blockLength),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

struct Converted {
    RunResult result;
    Bytes image;
};

// Runs the converter on raw in a new folder and returns the run's output together with whatever
// out.dsk then holds. A failing status is reported with the program's standard output, but the
// image is still read and returned.
Converted convert(const Bytes& raw, const std::vector<std::string>& options) {
    TempFolder folder;
    writeFile(folder / "in.raw", raw);
    std::vector<std::string> arguments = options;
    arguments.insert(arguments.end(), {"in.raw", "out.dsk"});
    Converted converted{runProgram(programPath("SEKPACK"), arguments, folder.path()), {}};
    converted.image = readFile(folder / "out.dsk");
    EXPECT_EQ(converted.result.exitStatus, 0) << converted.result.out;
    return converted;
}

// The RAW image is built in the same layout the option names, so each sector sits where that
// option expects it. expectImage then requires the same DSK order for -d and -e, and a single side
// for -o.
TEST(SekpackImage, SideLayoutsPlaceEveryTrack) {
    for (const auto& [layout, option, sides] :
         {std::tuple{dsk::SideLayout::Alternated, "-d", 2}, std::tuple{dsk::SideLayout::Continuous, "-e", 2},
          std::tuple{dsk::SideLayout::SingleSided, "-o", 1}}) {
        SCOPED_TRACE(option);
        const dsk::DiskGeometry geometry{.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = layout};
        const Converted c = convert(rawImage(geometry), {option, "-t40", "-s9", "-l2"});
        expectImage(c.image, {.tracks = 40, .sides = sides, .sectors = 9, .sizeCode = 2});
    }
}

// Each block is 256 + 5120 = 5376 bytes, exactly 21 units, so no padding is needed. The data of
// DSK block p must equal RAW bytes p * 5120 onward, with nothing reordered.
TEST(SekpackImage, DefaultLayoutIsAlternatedAndCopiesRawTracksUnchanged) {
    const Bytes raw = rawImage({.tracks = 20, .sectors = 10, .sizeCode = 2});
    const Converted c = convert(raw, {"-t20", "-s10", "-l2"});
    ASSERT_EQ(c.image.size(), 256 + 40 * 21 * 256u);
    for (std::size_t p = 0; p < 40; ++p) {
        const auto data = c.image.begin() + static_cast<std::ptrdiff_t>(256 + p * 21 * 256 + 256);
        ASSERT_TRUE(std::equal(data, data + 10 * 512, raw.begin() + static_cast<std::ptrdiff_t>(p * 10 * 512)));
    }
}

// 102 tracks on two sides give 204 blocks. Each holds 29 sectors of 1024 bytes, which fills 117
// units of 256 bytes.
TEST(SekpackImage, LargestImageFillsEveryTable) {
    const Converted c = convert(rawImage({.tracks = 102, .sectors = 29, .sizeCode = 3}), {"-t102", "-s29", "-l3"});
    expectImage(c.image, {.tracks = 102, .sides = 2, .sectors = 29, .sizeCode = 3});
    EXPECT_EQ(c.image.size(), 256 + 204 * 117 * 256u);
}

// A standard image's one track size counts the padding too, so that every track block lies where
// the size places it.
TEST(SekpackImage, OddCountOf128ByteSectorsIsPaddedTo256) {
    // Five, nine and 29 sectors of 128 bytes give 896, 1408 and 3968 bytes. These pad to 1024,
    // 1536 and 4096, and expectImage checks that the padding is there in both kinds.
    for (const bool standard : {false, true}) {
        for (int sectors : {5, 9, 29}) {
            SCOPED_TRACE(std::to_string(sectors) + (standard ? " standard" : " Extended"));
            std::vector<std::string> options{"-t20", "-s" + std::to_string(sectors), "-l0"};
            if (standard) options.push_back("--standard");
            const Converted c = convert(rawImage({.tracks = 20, .sectors = sectors, .sizeCode = 0}), options);
            expectImage(c.image, {.tracks = 20, .sides = 2, .sectors = sectors, .sizeCode = 0, .standard = standard});
        }
    }
}

// Bytes that the RAW image does not have are written as the filler byte, never as the bytes of
// an earlier sector.
TEST(SekpackImage, ShortRawImageEndsInFillerBytes) {
    const dsk::DiskGeometry geometry{.tracks = 20, .sectors = 5, .sizeCode = 1};
    Bytes raw = rawImage(geometry);
    // Removes 356 bytes: the 256 of track 19, side 1, sector 5, and the last 100 bytes of sector 4
    // before it.
    raw.erase(raw.end() - 256 - 100, raw.end());  // the last sector missing, the one before it cut short
    const Converted c = convert(raw, {"-t20", "-s5", "-l1", "-f3C"});
    EXPECT_NE(c.result.out.find("Conversion finished."), std::string::npos);
    // In natural order, with no padding at this size, the image ends with sector 5 of the last
    // block. Its data are the final 256 bytes.
    const std::size_t last = c.image.size() - 256;
    Bytes expectedLast(256, 0x3C);
    EXPECT_EQ(Bytes(c.image.begin() + static_cast<std::ptrdiff_t>(last), c.image.end()), expectedLast);
    // Sector 4 keeps the 156 bytes that the RAW image still had, and the rest must be the -f3C
    // filler.
    Bytes expectedCut = sectorBytes(19, 1, 4, 256);
    std::fill(expectedCut.begin() + 156, expectedCut.end(), 0x3C);
    EXPECT_EQ(Bytes(c.image.begin() + static_cast<std::ptrdiff_t>(last - 256), c.image.begin() + static_cast<std::ptrdiff_t>(last)),
              expectedCut);

    // An empty RAW image still gives all 40 blocks of 6 units. Offset 512 skips the Disk-Info
    // block and the first Track-Info block, so the first block's sector data must all be the
    // default E5.
    const Converted empty = convert({}, {"-t20", "-s5", "-l1"});
    ASSERT_EQ(empty.image.size(), 256 + 40 * 6 * 256u);
    EXPECT_TRUE(std::all_of(empty.image.begin() + 512, empty.image.begin() + 512 + 5 * 256,
                            [](std::uint8_t b) { return b == 0xE5; }));
}

// Adding 5000 bytes past the geometry must give exactly the default image. Its size and every
// sector are checked, so nothing from the extra bytes may appear.
TEST(SekpackImage, BytesBeyondTheGeometryAreNotCopied) {
    Bytes raw = rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1});
    raw.resize(raw.size() + 5000, 0x77);
    expectImage(convert(raw, {"-t20", "-s5", "-l1"}).image, {});
}

// The old 1 MiB file of 55 bytes must give way entirely. expectImage's exact-size check catches
// any leftover tail.
TEST(SekpackImage, ExistingTargetIsReplaced) {
    TempFolder folder;
    writeFile(folder / "in.raw", rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1}));
    writeFile(folder / "out.dsk", Bytes(1 << 20, 0x55));
    const RunResult result = runProgram(programPath("SEKPACK"), {"-t20", "-s5", "-l1", "in.raw", "out.dsk"}, folder.path());
    EXPECT_EQ(result.exitStatus, 0);
    expectImage(readFile(folder / "out.dsk"), {});
}

// The layout sets how the RAW image is built, so that the sides option under test finds its
// sectors.
struct ValueCase {
    std::vector<std::string> options;
    Expected expected;
    dsk::SideLayout layout = dsk::SideLayout::Alternated;
};

// Accepted spellings of the option values, checked by their effect on the image.
TEST(SekpackImage, OptionValuesReachTheImage) {
    auto raw40 = [](dsk::SideLayout layout) {
        return rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = layout});
    };
    // The accepted spellings include upper-case letters, a leading zero or plus sign, and a space
    // after the letter. A later -t replaces an earlier one, and the words -double and -order act
    // as -d and -o. Hex values may be lower case or carry 0x, -f-1 gives FF, and a trailing space
    // is ignored.
    const std::vector<ValueCase> cases = {
        {{"-T40", "-S9", "-L2"}, {.tracks = 40, .sectors = 9, .sizeCode = 2}},
        {{"-t040", "-s+09", "-l 2"}, {.tracks = 40, .sectors = 9, .sizeCode = 2}},
        {{"-t20", "-t40", "-s9", "-l2"}, {.tracks = 40, .sectors = 9, .sizeCode = 2}},
        {{"-double", "-t40", "-s9", "-l2"}, {.tracks = 40, .sectors = 9, .sizeCode = 2}},
        {{"-order", "-t40", "-s9", "-l2"}, {.tracks = 40, .sides = 1, .sectors = 9, .sizeCode = 2},
         dsk::SideLayout::SingleSided},
        {{"-t40", "-s9", "-l2", "-fE5", "-g4E"}, {.tracks = 40, .sectors = 9, .sizeCode = 2}},
        {{"-t40", "-s9", "-l2", "-fe5"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .filler = 0xE5}},
        {{"-t40", "-s9", "-l2", "-f0xE5"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .filler = 0xE5}},
        {{"-t40", "-s9", "-l2", "-F5"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .filler = 0x05}},
        {{"-t40", "-s9", "-l2", "-f-1"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .filler = 0xFF}},
        {{"-t40", "-s9", "-l2", "-f+A"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .filler = 0x0A}},
        {{"-t40", "-s9", "-l2", "-g2A"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .gap3 = 0x2A}},
        {{"-t40", "-s9", "-l2", "-g2A", "-f00"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .filler = 0, .gap3 = 0x2A}},
        {{"-t40", "-s9", "-l2", "-f00", "-g 0X2a "}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .filler = 0, .gap3 = 0x2A}},
    };
    for (const ValueCase& c : cases) {
        // Joins the options into the trace so that a failure names its case.
        std::string joined;
        for (const auto& option : c.options) joined += option + " ";
        SCOPED_TRACE(joined);
        expectImage(convert(raw40(c.layout), c.options).image, c.expected);
    }
}

// The second run writes over out.dsk with --standard placed last. This shows that file names may
// come first and the long option may close the line.
TEST(SekpackImage, OptionsMayFollowFileNames) {
    TempFolder folder;
    writeFile(folder / "in.raw", rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1}));
    const RunResult result = runProgram(programPath("SEKPACK"), {"in.raw", "out.dsk", "-t20", "-s5", "-l1"}, folder.path());
    EXPECT_EQ(result.exitStatus, 0);
    expectImage(readFile(folder / "out.dsk"), {});
    const RunResult standard = runProgram(programPath("SEKPACK"), {"in.raw", "out.dsk", "-t20", "-s5", "-l1", "--standard"}, folder.path());
    EXPECT_EQ(standard.exitStatus, 0);
    expectImage(readFile(folder / "out.dsk"), {.standard = true});
}

// Sector order lists: the sector the image calls R carries the RAW sector the source list calls R.
struct OrderCase {
    std::string name;
    std::vector<std::string> options;
    RawImagePlan raw;
    Expected expected;
};

// Blocks below keep use the kept list. After that, odd blocks of a two-sided disk use side1 and
// all others use side0. With keep 2, blocks 0 and 1 run 1 to n and block 3 takes side1.
std::function<std::vector<int>(std::size_t)> byBlock(std::vector<int> kept, std::vector<int> side0,
                                                     std::vector<int> side1, std::size_t keep, bool twoSided = true) {
    return [=](std::size_t p) {
        if (p < keep) return kept;
        return twoSided && p % 2 == 1 ? side1 : side0;
    };
}

void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// Below the keep count, sector R is read from RAW position R - 1, whatever the source list says.
std::function<int(std::size_t, int)> keptRawOrder(std::vector<int> sourceOrder, std::size_t keep) {
    // Kept blocks read RAW positions in sequence, so DSK sector R gets the RAW sector stored at
    // position R - 1, whose label is sourceOrder[R - 1]. With -r3,1,4,5,2, sector 1 of block 0
    // carries the sector labelled 3. Past the keep count, sector R carries label R.
    return [=](std::size_t p, int sector) {
        return p < keep ? sourceOrder[static_cast<std::size_t>(sector - 1)] : sector;
    };
}

class SekpackOrder : public ::testing::TestWithParam<OrderCase> {};

// Builds the RAW image from the plan, converts it with the case's options, and checks every field
// and sector against the expectation.
TEST_P(SekpackOrder, SectorsFollowTheLists) {
    const OrderCase& c = GetParam();
    expectImage(convert(rawImage(c.raw), c.options).image, c.expected);
}

// The natural orders, used for blocks below the keep count.
const std::vector<int> k5{1, 2, 3, 4, 5};
const std::vector<int> k9{1, 2, 3, 4, 5, 6, 7, 8, 9};

// The case names label the parameterized tests.
INSTANTIATE_TEST_SUITE_P(Lists, SekpackOrder, ::testing::Values(
    // RAW positions 0 to 4 hold sectors 3, 1, 4, 5, 2; from block 2 on the image says 1, 3, 5, 2, 4.
    OrderCase{"WorkedExample", {"-t20", "-s5", "-l1", "-k2", "-r3,1,4,5,2", "-q1,3,5,2,4"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}, .sourceOrder = {3, 1, 4, 5, 2}},
              {.order = byBlock(k5, {1, 3, 5, 2, 4}, {1, 3, 5, 2, 4}, 2), .dataOf = keptRawOrder({3, 1, 4, 5, 2}, 2)}},
    OrderCase{"TargetInterleave", {"-t40", "-s9", "-l2", "-q1,3,5,7,9,2,4,6,8"},
              {.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2}},
              {.tracks = 40, .sectors = 9, .sizeCode = 2,
               .order = byBlock(k9, {1, 3, 5, 7, 9, 2, 4, 6, 8}, {1, 3, 5, 7, 9, 2, 4, 6, 8}, 0)}},
    OrderCase{"SourceInterleave", {"-t40", "-s9", "-l2", "-r1,6,2,7,3,8,4,9,5"},
              {.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2}, .sourceOrder = {1, 6, 2, 7, 3, 8, 4, 9, 5}},
              {.tracks = 40, .sectors = 9, .sizeCode = 2}},
    OrderCase{"SecondSideLists", {"-t20", "-s5", "-l1", "-q5,4,3,2,1", "-w2,4,1,3,5", "-r2,1,3,4,5", "-x5,1,2,3,4"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}, .sourceOrder = {2, 1, 3, 4, 5}, .secondSourceOrder = {5, 1, 2, 3, 4}},
              {.order = byBlock(k5, {5, 4, 3, 2, 1}, {2, 4, 1, 3, 5}, 0)}},
    OrderCase{"SecondSideDefaultsToFirst", {"-t20", "-s5", "-l1", "-q5,4,3,2,1", "-r2,1,3,4,5"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}, .sourceOrder = {2, 1, 3, 4, 5}},
              {.order = byBlock(k5, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}, 0)}},
    OrderCase{"SecondSideListsIgnoredOnOneSide", {"-o", "-t20", "-s5", "-l1", "-q5,4,3,2,1", "-w2,4,1,3,5", "-x5,1,2,3,4"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1, .layout = dsk::SideLayout::SingleSided}},
              {.sides = 1, .order = byBlock(k5, {5, 4, 3, 2, 1}, {}, 0, false)}},
    // The keep count counts track blocks: 1 leaves only track 0 side 0 in natural order.
    OrderCase{"KeepOneBlockTwoSided", {"-t20", "-s5", "-l1", "-k1", "-q5,4,3,2,1", "-r2,1,3,4,5"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}, .sourceOrder = {2, 1, 3, 4, 5}},
              {.order = [](std::size_t p) {
                  // Only block 0 is kept. Block 1, side 1 of track 0, already follows the -q list.
                  return p == 0 ? std::vector<int>{1, 2, 3, 4, 5} : std::vector<int>{5, 4, 3, 2, 1};
              },
               .dataOf = keptRawOrder({2, 1, 3, 4, 5}, 1)}},
    OrderCase{"KeepCountContinuous", {"-e", "-t20", "-s5", "-l1", "-k3", "-q5,4,3,2,1"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1, .layout = dsk::SideLayout::Continuous}},
              {.order = byBlock(k5, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}, 3)}},
    OrderCase{"KeepCountOneSided", {"-o", "-t20", "-s5", "-l1", "-k3", "-q5,4,3,2,1"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1, .layout = dsk::SideLayout::SingleSided}},
              {.sides = 1, .order = byBlock(k5, {5, 4, 3, 2, 1}, {}, 3, false)}},
    OrderCase{"KeepCountBeyondImage", {"-t20", "-s5", "-l1", "-k204", "-q5,4,3,2,1"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}}, {}},
    OrderCase{"ListSyntaxLenient", {"-t20", "-s5", "-l1", "-q 5,+4, 3x,2,1,", "-r2,1,3,4,5,0,9"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}, .sourceOrder = {2, 1, 3, 4, 5}},
              {.order = byBlock(k5, {5, 4, 3, 2, 1}, {5, 4, 3, 2, 1}, 0)}},
    OrderCase{"RepeatedListReplaces", {"-t20", "-s5", "-l1", "-q1,1", "-q2,1,3,4,5"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}},
              {.order = byBlock(k5, {2, 1, 3, 4, 5}, {2, 1, 3, 4, 5}, 0)}}),
    [](const auto& info) { return info.param.name; });

// -b numbers the sectors from its value on; the lists still name them 1 to n, list number k
// naming sector b+k-1, and a kept track block runs b, b+1, ...
INSTANTIATE_TEST_SUITE_P(FirstSector, SekpackOrder, ::testing::Values(
    OrderCase{"CpcData", {"-o", "-t40", "-s9", "-l2", "-bC1"},
              {.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided}},
              {.tracks = 40, .sides = 1, .sectors = 9, .sizeCode = 2, .firstSector = 0xC1}},
    OrderCase{"CpcDataInterleaved", {"-o", "-t40", "-s9", "-l2", "-bc1", "-q1,6,2,7,3,8,4,9,5"},
              {.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided}},
              {.tracks = 40, .sides = 1, .sectors = 9, .sizeCode = 2, .firstSector = 0xC1,
               .order = byBlock(k9, {1, 6, 2, 7, 3, 8, 4, 9, 5}, {}, 0, false)}},
    OrderCase{"FromZero", {"-t20", "-s5", "-l1", "-b00"}, {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}},
              {.firstSector = 0}},
    OrderCase{"OneIsTheDefault", {"-t20", "-s5", "-l1", "-b0x01"}, {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}}, {}},
    OrderCase{"LastNumberFF", {"-t20", "-s5", "-l1", "-bFB"}, {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}},
              {.firstSector = 0xFB}},
    OrderCase{"RepeatedKeepsLast", {"-bFF", "-t20", "-s5", "-l1", "-b41"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}}, {.firstSector = 0x41}},
    OrderCase{"EveryListAndKeep", {"-t20", "-s5", "-l1", "-b80", "-k3", "-q1,3,5,2,4", "-w2,4,1,3,5", "-r3,1,4,5,2", "-x5,1,2,3,4"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}, .sourceOrder = {3, 1, 4, 5, 2}, .secondSourceOrder = {5, 1, 2, 3, 4}},
              {.firstSector = 0x80, .order = byBlock(k5, {1, 3, 5, 2, 4}, {2, 4, 1, 3, 5}, 3),
               .dataOf = [](std::size_t p, int sector) {
                   // Kept blocks read RAW positions in sequence. Even blocks hold labels in -r
                   // order and odd blocks in -x order, so sector 2 of block 1 carries label 1.
                   if (p < 3) return (p % 2 == 0 ? std::vector<int>{3, 1, 4, 5, 2} : std::vector<int>{5, 1, 2, 3, 4})[static_cast<std::size_t>(sector - 1)];
                   // Past the keep count the source lists have put every sector in place, so
                   // sector R carries label R.
                   return sector;
               }}},
    OrderCase{"TwentyNine128ByteSectorsToFF", {"-o", "-t20", "-s29", "-l0", "-bE3", "-q29,28,27,26,25,24,23,22,21,20,19,18,17,16,15,14,13,12,11,10,9,8,7,6,5,4,3,2,1"},
              {.geometry = {.tracks = 20, .sectors = 29, .sizeCode = 0, .layout = dsk::SideLayout::SingleSided}},
              {.tracks = 20, .sides = 1, .sectors = 29, .sizeCode = 0, .firstSector = 0xE3,
               .order = [](std::size_t) {
                   // Filling through reverse iterators gives 29 down to 1. With -bE3 the sector
                   // IDs run from E3 to FF, since E3 + 28 = FF.
                   std::vector<int> numbers(29);
                   std::iota(numbers.rbegin(), numbers.rend(), 1);
                   return numbers;
               }}}),
    [](const auto& info) { return info.param.name; });

// --format stands for every option of its row, and an option typed beside it wins wherever it
// stands; a later --format replaces an earlier one.
INSTANTIATE_TEST_SUITE_P(Formats, SekpackOrder, ::testing::Values(
    OrderCase{"CpcData", {"--format=cpcdata"},
              {.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided}},
              {.tracks = 40, .sides = 1, .sectors = 9, .sizeCode = 2, .gap3 = 0x52, .firstSector = 0xC1}},
    OrderCase{"AcornFromZero", {"--format=acorn800"}, {.geometry = {.tracks = 80, .sectors = 5, .sizeCode = 3}},
              {.tracks = 80, .sectors = 5, .sizeCode = 3, .gap3 = 0x05, .firstSector = 0}},
    OrderCase{"OptionsBeforeAndAfterWin", {"-d", "-t42", "-g4E", "--format=cpcdata", "-b01", "-fAA", "-l1"},
              {.geometry = {.tracks = 42, .sectors = 9, .sizeCode = 1}},
              {.tracks = 42, .sectors = 9, .sizeCode = 1, .filler = 0xAA}},
    OrderCase{"ListsNameSectorsFromTheFormatsFirst", {"--format=cpcsys", "-q1,3,5,7,9,2,4,6,8", "-k1"},
              {.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided}},
              {.tracks = 40, .sides = 1, .sectors = 9, .sizeCode = 2, .gap3 = 0x52, .firstSector = 0x41,
               .order = byBlock(k9, {1, 3, 5, 7, 9, 2, 4, 6, 8}, {}, 1, false)}},
    OrderCase{"LastFormatWins", {"--format=cpcdata", "-s5", "--format=ibm320"}, {.geometry = {.tracks = 40, .sectors = 5, .sizeCode = 2}},
              {.tracks = 40, .sectors = 5, .sizeCode = 2, .gap3 = 0x50}}),
    [](const auto& info) { return info.param.name; });

// --standard changes the Disk-Info block alone, wherever it stands; every other option acts as
// it does on an Extended image.
INSTANTIATE_TEST_SUITE_P(Standard, SekpackOrder, ::testing::Values(
    OrderCase{"Defaults", {"--standard", "-t20", "-s5", "-l1"}, {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}},
              {.standard = true}},
    OrderCase{"CpcDataInterleaved", {"--format=cpcdata", "-q1,6,2,7,3,8,4,9,5", "--standard"},
              {.geometry = {.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided}},
              {.tracks = 40, .sides = 1, .sectors = 9, .sizeCode = 2, .gap3 = 0x52, .firstSector = 0xC1,
               .order = byBlock(k9, {1, 6, 2, 7, 3, 8, 4, 9, 5}, {}, 0, false), .standard = true}},
    OrderCase{"ContinuousEveryList", {"-e", "-t20", "-s5", "-l1", "--standard", "-k3", "-q1,3,5,2,4", "-w2,4,1,3,5",
                                      "-r3,1,4,5,2", "-x5,1,2,3,4", "-f00", "-g2A", "--standard"},
              {.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1, .layout = dsk::SideLayout::Continuous},
               .sourceOrder = {3, 1, 4, 5, 2}, .secondSourceOrder = {5, 1, 2, 3, 4}},
              {.filler = 0, .gap3 = 0x2A, .order = byBlock(k5, {1, 3, 5, 2, 4}, {2, 4, 1, 3, 5}, 3),
               .dataOf = [](std::size_t p, int sector) {
                   // This is the same mapping as the -b case, now on a continuous layout. In DSK
                   // order, even blocks are still side 0 and odd blocks side 1.
                   if (p < 3) return (p % 2 == 0 ? std::vector<int>{3, 1, 4, 5, 2} : std::vector<int>{5, 1, 2, 3, 4})[static_cast<std::size_t>(sector - 1)];
                   // Past the third block every sector carries its own label.
                   return sector;
               },
               .standard = true}},
    OrderCase{"Largest", {"--standard", "-t102", "-s29", "-l3"}, {.geometry = {.tracks = 102, .sectors = 29, .sizeCode = 3}},
              {.tracks = 102, .sectors = 29, .sizeCode = 3, .standard = true}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
