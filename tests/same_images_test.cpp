// The programs under test, when they are another platform's (a Windows build under Wine), against
// this build's own: for the same input and command line the same status, the same console text
// (line ends aside) and the same target bytes. With this build's programs under test the cases
// skip, having nothing to compare.
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

// One conversion, run once by the programs under test and once by this build's own, each time in a
// fresh folder.
struct SameCase {
    std::string name;
    const char* program;           // SEKPACK or SEKPEEL
    // Called again by each run, so both runs are given separately made bytes of the same image.
    std::function<Bytes()> input;  // written as in.img
    std::vector<std::string> options;  // followed by in.img out.img
};

void PrintTo(const SameCase& c, std::ostream* os) { *os << c.name; }

// targetExists tells a run that wrote no out.img apart from one that wrote an empty one.
struct Outcome {
    RunResult result;
    bool targetExists = false;
    Bytes target;
};

// The program under test goes through runProgram; this build's program is run directly, with its
// path put first on the command line. Each call gets its own TempFolder, so one run's leftovers
// cannot change the other's result.
Outcome runIn(const SameCase& c, bool underTest) {
    TempFolder folder;
    writeFile(folder / "in.img", c.input());
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"in.img", "out.img"});
    Outcome outcome;
    if (underTest) {
        outcome.result = runProgram(programPath(c.program), arguments, folder.path());
    } else {
        arguments.insert(arguments.begin(), builtProgramPath(c.program));
        outcome.result = runTool(arguments, folder.path());
    }
    outcome.targetExists = std::filesystem::exists(folder / "out.img");
    // A run that makes no target leaves target empty; the comparison then rests on targetExists.
    if (outcome.targetExists) outcome.target = readFile(folder / "out.img");
    return outcome;
}

class SameAsThisBuild : public ::testing::TestWithParam<SameCase> {};

TEST_P(SameAsThisBuild, StatusTextAndTargetBytes) {
    const SameCase& c = GetParam();
    // Equal paths mean both runs would be the same program, so there is nothing to compare.
    if (programPath(c.program) == builtProgramPath(c.program)) SEK_CANNOT_RUN("this build's programs are under test");
    const Outcome tested = runIn(c, true);
    const Outcome built = runIn(c, false);
    EXPECT_EQ(tested.result.exitStatus, built.result.exitStatus);
    EXPECT_EQ(tested.result.out, built.result.out);
    EXPECT_EQ(tested.result.err, built.result.err);
    // Asserted rather than expected: if only one run made a target, comparing the bytes would say
    // nothing useful.
    ASSERT_EQ(tested.targetExists, built.targetExists);
    EXPECT_TRUE(sameBytes(tested.target, built.target));
}

// The overloads let each case's braced list use either a plan's fields (.geometry, .sourceOrder)
// or a geometry's fields (.tracks, .layout) directly.
Bytes raw(const RawImagePlan& plan) { return rawImage(plan); }
Bytes raw(const dsk::DiskGeometry& geometry) { return rawImage(geometry); }

// Keeps at most the first `length` bytes, so cut(x, 20000) is 20000 bytes long. An image already
// shorter than that comes back whole.
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(std::min(bytes.size(), length));
    return bytes;
}

// A two-sided image of 40 tracks whose sectors are stored 1, 3, 5, 7, 9, 2, 4, 6, 8.
Bytes interleavedImage() {
    DskPlan plan{.tracks = 40, .sides = 2};
    // The 80 track blocks alternate sides: p = 5 is cylinder 2, side 1. Each sector's bytes come
    // from its cylinder, side and number, so a sector read from the wrong place shows up in the
    // target.
    for (int p = 0; p < 80; ++p) {
        TrackPlan track = uniformTrack(p / 2, p % 2, 0, 2);
        for (int sector : {1, 3, 5, 7, 9, 2, 4, 6, 8}) {
            track.sectors.push_back({static_cast<std::uint8_t>(sector), 2, sectorBytes(p / 2, p % 2, sector, 512)});
        }
        plan.trackBlocks.push_back(track);
    }
    return dskImage(plan);
}

Bytes withUnformattedTrack() {
    DskPlan plan{.tracks = 3, .sides = 1};
    plan.trackBlocks = {uniformTrack(0, 0, 9, 2), uniformTrack(2, 0, 9, 2)};
    // Entries count 256-byte units: 19 × 256 = 4864, which is a 256-byte Track-Info block plus 9 ×
    // 512. The 0 in the middle marks track 1 as unformatted, so only two track blocks are given.
    plan.trackSizeTable = std::vector<std::uint8_t>{19, 0, 19};
    return dskImage(plan);
}

using dsk::SideLayout;

// BadList gives a -q list of two sectors on a five-sector track. Both builds must fail in the same
// way, with the same status and text.
INSTANTIATE_TEST_SUITE_P(Sekpack, SameAsThisBuild, ::testing::Values(
    SameCase{"Alternated", "SEKPACK", [] { return raw({.tracks = 80, .sectors = 9, .sizeCode = 2}); },
             {"-t80", "-s9", "-l2"}},
    SameCase{"Continuous", "SEKPACK",
             [] { return raw({.tracks = 80, .sectors = 10, .sizeCode = 2, .layout = SideLayout::Continuous}); },
             {"-e", "-t80", "-s10", "-l2"}},
    SameCase{"OddCountOf128ByteSectors", "SEKPACK",
             [] { return raw({.tracks = 40, .sectors = 9, .sizeCode = 0, .layout = SideLayout::SingleSided}); },
             {"-o", "-t40", "-s9", "-l0"}},
    SameCase{"Largest", "SEKPACK", [] { return raw({.tracks = 102, .sectors = 29, .sizeCode = 3}); },
             {"-t102", "-s29", "-l3"}},
    SameCase{"EveryList", "SEKPACK",
             [] { return raw({.geometry = {.tracks = 20, .sectors = 5, .sizeCode = 1}, .sourceOrder = {3, 1, 4, 5, 2},
                              .secondSourceOrder = {5, 1, 2, 3, 4}}); },
             {"-k3", "-q1,3,5,2,4", "-w2,4,1,3,5", "-r3,1,4,5,2", "-x5,1,2,3,4", "-f00", "-g2A"}},
    SameCase{"ShortRawEndsInFiller", "SEKPACK",
             [] { return cut(raw({.tracks = 20, .sectors = 5, .sizeCode = 1}), 20000); }, {"-t20", "-s5", "-l1", "-f3C"}},
    SameCase{"EmptyRaw", "SEKPACK", [] { return Bytes{}; }, {"-t20", "-s5", "-l1"}},
    SameCase{"BadList", "SEKPACK", [] { return Bytes(100, 1); }, {"-t20", "-s5", "-l1", "-q1,2"}}),
    [](const auto& info) { return info.param.name; });

// NotExtendedDsk hands sekpeel a RAW image, so the two builds' ways of refusing its input are
// compared.
INSTANTIATE_TEST_SUITE_P(Sekpeel, SameAsThisBuild, ::testing::Values(
    SameCase{"StoredOrder", "SEKPEEL", interleavedImage, {}},
    SameCase{"ListedOrder", "SEKPEEL", interleavedImage, {"-k2", "-q1,2,3,4,5,6,7,8,9"}},
    SameCase{"UnformattedTrack", "SEKPEEL", withUnformattedTrack, {}},
    SameCase{"Truncated", "SEKPEEL", [] { return cut(interleavedImage(), 100000); }, {}},
    SameCase{"NotExtendedDsk", "SEKPEEL", [] { return raw({.tracks = 20, .sectors = 5, .sizeCode = 1}); }, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
