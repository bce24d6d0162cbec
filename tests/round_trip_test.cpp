// A RAW image through sekpack and back through sekpeel comes back byte for byte, over a spread
// of geometries; a RAW image with its sides one after the other comes back alternated.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <string>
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

class RoundTrip : public ::testing::TestWithParam<Geometry> {};

TEST_P(RoundTrip, GivesBackTheRawImage) {
    const Geometry& g = GetParam();
    TempFolder folder;
    const Bytes raw = rawImage(g);
    writeFile(folder / "in.raw", raw);
    const char* layout = g.layout == dsk::SideLayout::Continuous ? "-e" : g.layout == dsk::SideLayout::SingleSided ? "-o" : "-d";
    const RunResult packed = runProgram(programPath("SEKPACK"),
                                        {layout, "-t" + std::to_string(g.tracks), "-s" + std::to_string(g.sectors),
                                         "-l" + std::to_string(g.sizeCode), "in.raw", "disk.dsk"},
                                        folder.path());
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;
    const RunResult peeled = runProgram(programPath("SEKPEEL"), {"disk.dsk", "out.raw"}, folder.path());
    ASSERT_EQ(peeled.exitStatus, 0) << peeled.out;
    if (g.layout == dsk::SideLayout::Continuous) {
        EXPECT_EQ(readFile(folder / "out.raw"),
                  rawImage({.tracks = g.tracks, .sectors = g.sectors, .sizeCode = g.sizeCode}));
    } else {
        EXPECT_EQ(readFile(folder / "out.raw"), raw);
    }
}

using dsk::SideLayout;
INSTANTIATE_TEST_SUITE_P(Geometries, RoundTrip, ::testing::Values(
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
    Geometry{20, 29, 1, SideLayout::Continuous}));

}  // namespace
