// A RAW image through sekpack and back through sekpeel comes back byte for byte, over a spread
// of geometries, as an Extended and as a standard image; a RAW image with its sides one after the
// other comes back alternated.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

// Test names of a geometry, found by GoogleTest in the type's own namespace.
namespace dsk {
void PrintTo(const DiskGeometry& g, std::ostream* os);
void PrintTo(const DiskGeometry& g, std::ostream* os) {
    *os << g.tracks << "x" << g.sectors << "x" << (128 << g.sizeCode) << " layout " << static_cast<int>(g.layout);
}
}  // namespace dsk

namespace {

using namespace testing_support;

using Geometry = dsk::DiskGeometry;

const char* layoutOption(dsk::SideLayout layout) {
    return layout == dsk::SideLayout::Continuous ? "-e" : layout == dsk::SideLayout::SingleSided ? "-o" : "-d";
}

// A geometry, and whether the image between the programs is a standard one.
class RoundTrip : public ::testing::TestWithParam<std::tuple<Geometry, bool>> {};

TEST_P(RoundTrip, GivesBackTheRawImage) {
    const auto& [g, standard] = GetParam();
    TempFolder folder;
    const Bytes raw = rawImage(g);
    writeFile(folder / "in.raw", raw);
    std::vector<std::string> options{layoutOption(g.layout), "-t" + std::to_string(g.tracks), "-s" + std::to_string(g.sectors),
                                     "-l" + std::to_string(g.sizeCode), "in.raw", "disk.dsk"};
    if (standard) options.push_back("--standard");
    const RunResult packed = runProgram(programPath("SEKPACK"), options, folder.path());
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;
    std::vector<std::string> peelOptions{"disk.dsk", "out.raw"};
    if (standard) peelOptions.push_back("--standard");
    const RunResult peeled = runProgram(programPath("SEKPEEL"), peelOptions, folder.path());
    ASSERT_EQ(peeled.exitStatus, 0) << peeled.out;
    if (g.layout == dsk::SideLayout::Continuous) {
        EXPECT_EQ(readFile(folder / "out.raw"),
                  rawImage({.tracks = g.tracks, .sectors = g.sectors, .sizeCode = g.sizeCode}));
    } else {
        EXPECT_EQ(readFile(folder / "out.raw"), raw);
    }
}

using dsk::SideLayout;
INSTANTIATE_TEST_SUITE_P(Geometries, RoundTrip, ::testing::Combine(::testing::Values(
    Geometry{20, 5, 0, SideLayout::Alternated},
    Geometry{20, 5, 0, SideLayout::SingleSided},
    Geometry{40, 9, 0, SideLayout::Alternated},
    Geometry{35, 16, 1, SideLayout::SingleSided},
    Geometry{40, 9, 2, SideLayout::SingleSided},
    Geometry{80, 9, 2, SideLayout::Alternated},
    Geometry{80, 18, 2, SideLayout::Alternated},
    Geometry{80, 10, 2, SideLayout::Continuous},
    Geometry{77, 8, 3, SideLayout::Alternated},
    Geometry{102, 28, 3, SideLayout::Alternated},
    Geometry{102, 29, 3, SideLayout::Alternated},
    Geometry{102, 29, 0, SideLayout::SingleSided},
    Geometry{20, 29, 1, SideLayout::Continuous}), ::testing::Bool()),
    [](const auto& info) {
        const Geometry& g = std::get<0>(info.param);
        const bool standard = std::get<1>(info.param);
        return std::to_string(g.tracks) + "x" + std::to_string(g.sectors) + "x" + std::to_string(128 << g.sizeCode) +
               "_" + std::string(layoutOption(g.layout) + 1) + (standard ? "_standard" : "");
    });

}  // namespace
