// The RAW images sekpeel writes from Extended DSK images of every shape other tools produce:
// stored and listed sector order, size code rules, ignored fields, unusual sector numbers,
// unformatted tracks and truncated images.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace testing_support;

const std::string kBanner =
    "\n* Extended DSK image converter utility *\nv1.3, Extended DSK image to RAW sector image, byte for byte\n";

struct Peeled {
    int status;
    Bytes raw;
    std::string out;
};

Peeled peel(const Bytes& image, std::vector<std::string> options = {}) {
    TempFolder folder;
    writeFile(folder / "in.dsk", image);
    options.insert(options.end(), {"in.dsk", "out.raw"});
    const RunResult result = runProgram(programPath("SEKPEEL"), options, folder.path());
    EXPECT_EQ(readFile(folder / "in.dsk"), image) << "the source changed";
    return {result.exitStatus, readFile(folder / "out.raw"), result.out};
}

// The data of the given sectors of a track, in the order of the sector numbers given.
Bytes dataOf(const TrackPlan& track, const std::vector<int>& sectors) {
    Bytes bytes;
    for (int sector : sectors) {
        for (const SectorPlan& s : track.sectors) {
            if (s.sector == sector) {
                bytes.insert(bytes.end(), s.data.begin(), s.data.end());
                break;
            }
        }
    }
    return bytes;
}

Bytes storedData(const TrackPlan& track) {
    Bytes bytes;
    for (const SectorPlan& s : track.sectors) bytes.insert(bytes.end(), s.data.begin(), s.data.end());
    return bytes;
}

TrackPlan trackWithSectors(int track, int side, std::vector<int> sectors, int sizeCode = 2) {
    TrackPlan plan = uniformTrack(track, side, 0, sizeCode);
    for (int sector : sectors) {
        plan.sectors.push_back({static_cast<std::uint8_t>(sector), static_cast<std::uint8_t>(sizeCode),
                                sectorBytes(track, side, sector, std::size_t{128} << sizeCode)});
    }
    return plan;
}

TEST(SekpeelImage, StoredOrderUnlessAListIsInForce) {
    // A two-sided image whose tracks store sectors 1, 3, 5, 2, 4, 6.
    DskPlan plan{.tracks = 3, .sides = 2};
    for (int p = 0; p < 6; ++p) plan.trackBlocks.push_back(trackWithSectors(p / 2, p % 2, {1, 3, 5, 2, 4, 6}));
    const Bytes image = dskImage(plan);
    const std::vector<int> numeric{1, 2, 3, 4, 5, 6};

    Bytes stored;
    for (const TrackPlan& t : plan.trackBlocks) stored = concat({stored, storedData(t)});
    EXPECT_EQ(peel(image).raw, stored);

    Bytes sorted;
    for (const TrackPlan& t : plan.trackBlocks) sorted = concat({sorted, dataOf(t, numeric)});
    EXPECT_EQ(peel(image, {"-q1,2,3,4,5,6"}).raw, sorted);

    // The keep count counts track blocks: 2 keeps both sides of track 0 as stored.
    Bytes kept;
    for (std::size_t p = 0; p < 6; ++p) {
        kept = concat({kept, p < 2 ? storedData(plan.trackBlocks[p]) : dataOf(plan.trackBlocks[p], numeric)});
    }
    EXPECT_EQ(peel(image, {"-q1,2,3,4,5,6", "-k2"}).raw, kept);
    EXPECT_EQ(peel(image, {"-q1,2,3,4,5,6", "-K2"}).raw, kept);
    EXPECT_EQ(peel(image, {"-q1,2,3,4,5,6", "-k6"}).raw, stored);
    EXPECT_EQ(peel(image, {"-q1,2,3,4,5,6", "-k0"}).raw, sorted);
}

// Only the two low bits of a size code count; a track code of 0 leaves the size to each entry.
TEST(SekpeelImage, SectorSizeCodeRules) {
    struct Case {
        std::string name;
        int trackCode;
        std::vector<int> entryCodes;
        std::vector<std::size_t> sizes;  // the data each entry really has
    };
    const std::vector<Case> cases = {
        {"TrackCodeWins", 2, {0, 0, 0}, {512, 512, 512}},
        {"EntryCodesWhenTrackCodeIsZero", 0, {2, 2, 2}, {512, 512, 512}},
        {"LowBitsOnly", 6, {6, 6, 6}, {512, 512, 512}},
        {"MixedEntrySizes", 0, {1, 3, 0}, {256, 1024, 128}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TrackPlan track;
        track.sizeCode = static_cast<std::uint8_t>(c.trackCode);
        for (std::size_t j = 0; j < c.sizes.size(); ++j) {
            track.sectors.push_back({static_cast<std::uint8_t>(j + 1), static_cast<std::uint8_t>(c.entryCodes[j]),
                                     sectorBytes(0, 0, static_cast<int>(j + 1), c.sizes[j])});
        }
        const Bytes image = dskImage({.tracks = 1, .sides = 1, .trackBlocks = {track}});
        const Peeled peeled = peel(image);
        EXPECT_EQ(peeled.status, 0);
        EXPECT_EQ(peeled.raw, storedData(track));
    }
}

// The reader ignores these fields, so odd values in them change nothing, and the check that a
// track's sectors fill its block does not look at them either: a data length that disagrees with
// the size code is not what makes a track misread.
TEST(SekpeelImage, FieldsTheReaderIgnoresChangeNothing) {
    DskPlan plain{.tracks = 2, .sides = 1};
    for (int t = 0; t < 2; ++t) plain.trackBlocks.push_back(uniformTrack(t, 0, 9, 2));
    const Bytes expected = concat({storedData(plain.trackBlocks[0]), storedData(plain.trackBlocks[1])});
    struct Case {
        std::string name;
        std::function<void(TrackPlan&, SectorPlan&)> bend;
    };
    const std::vector<Case> cases = {
        {"Unchanged", [](TrackPlan&, SectorPlan&) {}},
        {"TrackSideGapAndFiller", [](TrackPlan& t, SectorPlan&) { t.track = 77; t.side = 1; t.gap3Length = 0x11; t.fillerByte = 0x22; }},
        {"IdTrackAndSide", [](TrackPlan&, SectorPlan& s) { s.idTrack = 0xFF; s.idSide = 3; }},
        {"ControllerStatus", [](TrackPlan&, SectorPlan& s) { s.status1 = 0x20; s.status2 = 0x60; }},
        {"DataLengthZero", [](TrackPlan&, SectorPlan& s) { s.dataLength = 0; }},
        {"DataLengthOfAWeakSector", [](TrackPlan&, SectorPlan& s) { s.dataLength = 1536; }},
        {"DataLengthOfGapBytes", [](TrackPlan&, SectorPlan& s) { s.dataLength = 608; }},
        {"DataLengthShort", [](TrackPlan&, SectorPlan& s) { s.dataLength = 117; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DskPlan odd = plain;
        for (TrackPlan& t : odd.trackBlocks) {
            for (SectorPlan& s : t.sectors) c.bend(t, s);
        }
        const Peeled peeled = peel(dskImage(odd));
        EXPECT_EQ(peeled.status, 0);
        EXPECT_EQ(peeled.raw, expected);
    }
}

// A track whose sectors, at the sizes the reader gives them, do not fill the block its table
// entry gives would come out misplaced or cut short: the run stops there with status 6 and the
// target keeps the tracks before it.
TEST(SekpeelImage, TrackItCannotPlaceIsRefused) {
    auto sectorsOf = [](std::uint8_t trackCode, std::vector<std::pair<int, std::size_t>> codeAndLength) {
        TrackPlan plan = uniformTrack(2, 0, 0, trackCode);
        int sector = 0xC1;
        for (auto [code, length] : codeAndLength) {
            plan.sectors.push_back({static_cast<std::uint8_t>(sector), static_cast<std::uint8_t>(code),
                                    sectorBytes(2, 0, sector, length)});
            ++sector;
        }
        return plan;
    };
    const std::vector<std::pair<int, std::size_t>> nine512(9, {2, 512});
    auto withSector = [](std::vector<std::pair<int, std::size_t>> sectors, std::size_t at, std::pair<int, std::size_t> sector) {
        sectors.at(at) = sector;
        return sectors;
    };
    struct Case {
        std::string name;
        TrackPlan track;     // the third of four tracks
        bool last = false;   // the last track instead, its table entry one short
    };
    const std::vector<Case> cases = {
        {"SectorsOf1024UnderCode2", sectorsOf(2, std::vector<std::pair<int, std::size_t>>(5, {3, 1024}))},
        {"WeakSectorStoredTwice", sectorsOf(2, withSector(nine512, 7, {2, 1024}))},
        {"GapBytesStored", sectorsOf(2, std::vector<std::pair<int, std::size_t>>(9, {2, 608}))},
        {"ShorterSectorUnderCode2", sectorsOf(2, withSector(nine512, 8, {0, 128}))},
        {"SectorOver1KiBUnderCode0", sectorsOf(0, withSector(nine512, 0, {5, 4096}))},
        {"SectorOver1KiBUnderItsOwnCode", sectorsOf(6, {{6, 6144}})},
        {"LastTrackEntryShort", uniformTrack(3, 0, 9, 2), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DskPlan plan{.tracks = 4, .sides = 1};
        plan.trackBlocks = {uniformTrack(0, 0, 9, 2), uniformTrack(1, 0, 9, 2), uniformTrack(2, 0, 9, 2),
                            uniformTrack(3, 0, 9, 2)};
        Bytes kept = concat({storedData(plan.trackBlocks[0]), storedData(plan.trackBlocks[1])});
        if (c.last) {
            kept = concat({kept, storedData(plan.trackBlocks[2])});
            plan.trackSizeTable = std::vector<std::uint8_t>{19, 19, 19, 18};
        } else {
            plan.trackBlocks[2] = c.track;
        }
        // A list in force changes nothing: the block is refused before the list is tried on it.
        for (const std::vector<std::string>& options : {std::vector<std::string>{}, {"-q9,8,7,6,5,4,3,2,1"}}) {
            const Peeled peeled = peel(dskImage(plan), options);
            EXPECT_EQ(peeled.status, 6);
            EXPECT_EQ(peeled.out, kBanner + "\nSource file is corrupted: in.dsk\n\n");
            if (options.empty()) {
                EXPECT_TRUE(sameBytes(peeled.raw, kept));
            }
        }
    }
}

// Sector numbers belong to their own track only; any number 0 to 255, up to 29 sectors.
TEST(SekpeelImage, SectorNumbersOfEveryKind) {
    struct Case {
        std::string name;
        std::vector<int> sectors;
        std::vector<std::string> options;
        std::vector<int> expectedOrder;  // empty: as stored
    };
    const std::vector<Case> cases = {
        {"CpcData", {0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5}, {}, {}},
        {"CpcSystem", {0x41, 0x42, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49}, {}, {}},
        {"ZeroAndTop", {0, 255, 7}, {}, {}},
        {"TwentyNine", {29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, {}, {}},
        {"RepeatedNumbersKeepEveryEntry", {3, 3, 1}, {}, {}},
        {"ListOnNumbersFromOne", {5, 4, 3, 2, 1}, {"-q1,2,3,4,5"}, {1, 2, 3, 4, 5}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DskPlan plan{.tracks = 2, .sides = 1};
        plan.trackBlocks = {trackWithSectors(0, 0, c.sectors, 1), trackWithSectors(1, 0, c.sectors, 1)};
        const Peeled peeled = peel(dskImage(plan), c.options);
        EXPECT_EQ(peeled.status, 0);
        Bytes expected;
        for (const TrackPlan& t : plan.trackBlocks) {
            expected = concat({expected, c.expectedOrder.empty() ? storedData(t) : dataOf(t, c.expectedOrder)});
        }
        EXPECT_EQ(peeled.raw, expected);
    }
}

// On a track not numbered from 1 the list counts the track's sectors from its lowest number, so
// one list puts CPC data and system disks, and disks numbered from 0, into numeric order.
TEST(SekpeelImage, ListCountsFromTheLowestNumber) {
    const std::vector<int> cpcData{0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xC9, 0xC5};
    const std::vector<int> cpcSystem{0x41, 0x46, 0x42, 0x47, 0x43, 0x48, 0x44, 0x49, 0x45};
    const std::vector<int> fromZero{0, 5, 1, 6, 2, 7, 3, 8, 4};
    const std::vector<int> gap{0xC1, 0xC6, 0xC2, 0xC7, 0xC3, 0xC8, 0xC4, 0xCA, 0xC5};
    const std::string numeric = "-q1,2,3,4,5,6,7,8,9";
    auto sorted = [](std::vector<int> sectors) {
        std::sort(sectors.begin(), sectors.end());
        return sectors;
    };
    auto reversed = [&](std::vector<int> sectors) {
        sectors = sorted(sectors);
        std::reverse(sectors.begin(), sectors.end());
        return sectors;
    };
    struct Case {
        std::string name;
        std::vector<std::vector<int>> tracks;  // the sector numbers each track stores, in order
        std::vector<std::string> options;
        int status;
        std::vector<std::vector<int>> written;  // the sectors each written track holds, in order
    };
    const std::vector<Case> cases = {
        {"CpcData", {cpcData, cpcData}, {numeric}, 0, {sorted(cpcData), sorted(cpcData)}},
        {"CpcSystem", {cpcSystem, cpcSystem}, {numeric}, 0, {sorted(cpcSystem), sorted(cpcSystem)}},
        {"FromZero", {fromZero, fromZero}, {numeric}, 0, {sorted(fromZero), sorted(fromZero)}},
        {"Reversed", {cpcData, cpcData}, {"-q9,8,7,6,5,4,3,2,1"}, 0, {reversed(cpcData), reversed(cpcData)}},
        {"SystemThenData", {cpcSystem, cpcData}, {numeric}, 0, {sorted(cpcSystem), sorted(cpcData)}},
        {"KeepCount", {cpcData, cpcData}, {numeric, "-k1"}, 0, {cpcData, sorted(cpcData)}},
        {"NotConsecutive", {cpcData, gap}, {numeric}, 10, {sorted(cpcData)}},
        {"NotConsecutiveButKept", {gap, cpcData}, {numeric, "-k1"}, 0, {gap, sorted(cpcData)}},
        {"ListLongerThanTrack", {{0xC3, 0xC1, 0xC2}}, {numeric}, 0, {{0xC1, 0xC2, 0xC3}}},
        {"ListNumberBeyondTrack", {{0xC3, 0xC1, 0xC2}}, {"-q4,1,2,3"}, 10, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DskPlan plan{.tracks = static_cast<std::uint8_t>(c.tracks.size()), .sides = 1};
        for (std::size_t t = 0; t < c.tracks.size(); ++t) {
            plan.trackBlocks.push_back(trackWithSectors(static_cast<int>(t), 0, c.tracks[t]));
        }
        const Peeled peeled = peel(dskImage(plan), c.options);
        EXPECT_EQ(peeled.status, c.status);
        EXPECT_EQ(peeled.out, kBanner + (c.status == 0 ? "\nConversion finished.\n\n"
                                                       : "\nParameter -q contains bad sector numbers.\n\n"));
        Bytes expected;
        for (std::size_t t = 0; t < c.written.size(); ++t) {
            expected = concat({expected, dataOf(plan.trackBlocks[t], c.written[t])});
        }
        EXPECT_TRUE(sameBytes(peeled.raw, expected));
    }
}

// A list that does not name the sectors of a track stops the run there; nothing of another track
// is written in their place.
TEST(SekpeelImage, ListThatDoesNotFitStopsAtThatTrack) {
    DskPlan plan{.tracks = 4, .sides = 1};
    for (int t = 0; t < 3; ++t) plan.trackBlocks.push_back(trackWithSectors(t, 0, {2, 1, 3}));
    plan.trackBlocks.push_back(trackWithSectors(3, 0, {2, 1, 4}));
    const Peeled peeled = peel(dskImage(plan), {"-q1,2,3"});
    EXPECT_EQ(peeled.status, 10);
    Bytes expected;
    for (int t = 0; t < 3; ++t) expected = concat({expected, dataOf(plan.trackBlocks[static_cast<std::size_t>(t)], {1, 2, 3})});
    EXPECT_EQ(peeled.raw, expected);

    DskPlan longer{.tracks = 1, .sides = 1, .trackBlocks = {trackWithSectors(0, 0, {1, 2, 3, 4})}};
    EXPECT_EQ(peel(dskImage(longer), {"-q1,2,3"}).status, 10);
    EXPECT_EQ(peel(dskImage(longer), {"-q1,2,3", "-k1"}).status, 0);  // kept tracks need no list
}

TEST(SekpeelImage, EmptyAndUnformattedTracksContributeNothing) {
    DskPlan plan{.tracks = 5, .sides = 1};
    plan.trackBlocks = {uniformTrack(0, 0, 9, 2), uniformTrack(1, 0, 0, 2), uniformTrack(2, 0, 9, 2),
                        uniformTrack(4, 0, 9, 2)};
    const Bytes sectors = concat({storedData(plan.trackBlocks[0]), storedData(plan.trackBlocks[2]),
                                  storedData(plan.trackBlocks[3])});
    // Track 3 is unformatted: its table entry is 0 and it has no block in the file.
    plan.trackSizeTable = std::vector<std::uint8_t>{19, 1, 19, 0, 19};
    EXPECT_EQ(peel(dskImage(plan)).raw, sectors);

    // The last track unformatted too.
    DskPlan lastEmpty{.tracks = 2, .sides = 1, .trackBlocks = {uniformTrack(0, 0, 9, 2)},
                      .trackSizeTable = std::vector<std::uint8_t>{19, 0}};
    const Peeled peeled = peel(dskImage(lastEmpty));
    EXPECT_EQ(peeled.status, 0);
    EXPECT_EQ(peeled.raw, storedData(lastEmpty.trackBlocks[0]));

    for (auto [tracks, sides] : {std::pair{0, 2}, std::pair{40, 0}}) {
        const Peeled none = peel(dskImage({.tracks = static_cast<std::uint8_t>(tracks), .sides = static_cast<std::uint8_t>(sides)}));
        EXPECT_EQ(none.status, 0);
        EXPECT_TRUE(none.raw.empty());
    }
}

// A truncated image stops with status 4 at the read that falls short; the target keeps every
// sector before it.
TEST(SekpeelImage, TruncatedImagesKeepEverySectorBeforeTheCut) {
    DskPlan plan{.tracks = 2, .sides = 1};
    plan.trackBlocks = {uniformTrack(0, 0, 9, 2), uniformTrack(1, 0, 9, 2)};
    const Bytes image = dskImage(plan);
    const std::size_t secondBlock = 256 + 19 * 256;
    struct Case {
        std::string name;
        std::size_t length;
        std::size_t sectorsKept;
    };
    const std::vector<Case> cases = {
        {"Empty", 0, 0},
        {"InsideDiskInfo", 100, 0},
        {"InsideFirstTrackInfo", 300, 0},
        {"InsideFirstSector", 256 + 256 + 511, 0},
        {"InsideLastSectorOfFirstTrack", secondBlock - 1, 8},
        {"BeforeSecondTrackInfo", secondBlock, 9},
        {"InsideSecondTrackInfo", secondBlock + 255, 9},
        {"InsideLastSector", image.size() - 1, 17},
    };
    const Bytes all = concat({storedData(plan.trackBlocks[0]), storedData(plan.trackBlocks[1])});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Peeled peeled = peel(Bytes(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(c.length)));
        EXPECT_EQ(peeled.status, 4);
        EXPECT_EQ(peeled.raw, Bytes(all.begin(), all.begin() + static_cast<std::ptrdiff_t>(c.sectorsKept * 512)));
    }
    EXPECT_EQ(peel(image).raw, all);
}

}  // namespace
