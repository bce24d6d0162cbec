// An existing target is replaced only by a conversion that succeeds: a run that fails after the
// banner (a source given in the target's place, a truncated or corrupted image, a list that does
// not fit) leaves the old file byte for byte as it was, and no run leaves another file behind.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

Bytes sampleRaw() { return rawImage({.tracks = 20, .sectors = 9, .sizeCode = 2}); }

Bytes sampleImage() {
    DskPlan plan{.tracks = 20, .sides = 2};
    for (int p = 0; p < 40; ++p) plan.trackBlocks.push_back(uniformTrack(p / 2, p % 2, 9, 2));
    return dskImage(plan);
}

Bytes truncatedImage() {
    Bytes image = sampleImage();
    image.resize(image.size() / 2);
    return image;
}

Bytes corruptedImage() {
    Bytes image = sampleImage();
    image.at(256 + 7 * 19 * 256) = 'x';  // the magic of track block 7
    return image;
}

// A folder holds disk.raw (a RAW image), disk.dsk (an Extended DSK image), other.dsk (one the case
// bends) and old.img, a target from an earlier run.
struct ExistingTargetCase {
    std::string name;
    const char* program;  // SEKPACK or SEKPEEL
    std::vector<std::string> arguments;
    std::string target;
    int status;
    std::string message;  // the result line
    Bytes (*bent)() = corruptedImage;  // other.dsk
};

void PrintTo(const ExistingTargetCase& c, std::ostream* os) { *os << c.name; }

class ExistingTarget : public ::testing::TestWithParam<ExistingTargetCase> {
protected:
    static void fill(const TempFolder& folder, const Bytes& other) {
        writeFile(folder / "disk.raw", sampleRaw());
        writeFile(folder / "disk.dsk", sampleImage());
        writeFile(folder / "other.dsk", other);
        writeFile(folder / "old.img", Bytes(70000, 0x5A));
    }
};

TEST_P(ExistingTarget, IsReplacedOnlyBySuccess) {
    const ExistingTargetCase& c = GetParam();
    const Bytes other = c.bent();
    TempFolder folder;
    fill(folder, other);
    const Bytes before = readFile(folder / c.target);
    const std::set<std::string> names = namesIn(folder.path());

    const RunResult result = runProgram(programPath(c.program), c.arguments, folder.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_TRUE(result.out.ends_with("\n" + c.message + "\n\n")) << result.out;
    EXPECT_EQ(namesIn(folder.path()), names) << "a file was left behind or lost";
    if (c.status != 0) {
        EXPECT_TRUE(sameBytes(readFile(folder / c.target), before)) << "the old target changed";
        return;
    }
    // The same conversion into a target that did not exist gives the image to expect.
    TempFolder fresh;
    fill(fresh, other);
    std::filesystem::remove(fresh / c.target);
    ASSERT_EQ(runProgram(programPath(c.program), c.arguments, fresh.path()).exitStatus, 0);
    EXPECT_TRUE(sameBytes(readFile(folder / c.target), readFile(fresh / c.target)));
}

INSTANTIATE_TEST_SUITE_P(BothPrograms, ExistingTarget, ::testing::Values(
    ExistingTargetCase{"SekpeelSwappedNames", "SEKPEEL", {"disk.raw", "disk.dsk"}, "disk.dsk", 5,
                       "Source file is corrupted: disk.raw"},
    ExistingTargetCase{"SekpeelTruncatedSource", "SEKPEEL", {"other.dsk", "old.img"}, "old.img", 4,
                       "Error on read from source file: other.dsk", truncatedImage},
    ExistingTargetCase{"SekpeelCorruptedTrack", "SEKPEEL", {"other.dsk", "old.img"}, "old.img", 6,
                       "Source file is corrupted: other.dsk"},
    ExistingTargetCase{"SekpeelListDoesNotFit", "SEKPEEL", {"-q2,1,3", "disk.dsk", "old.img"}, "old.img", 10,
                       "Parameter -q contains bad sector numbers."},
    ExistingTargetCase{"SekpeelReplaces", "SEKPEEL", {"disk.dsk", "old.img"}, "old.img", 0, "Conversion finished."},
    ExistingTargetCase{"SekpackReplaces", "SEKPACK", {"-t20", "-s9", "-l2", "disk.raw", "old.img"}, "old.img", 0,
                       "Conversion finished."},
    // A DSK image named as the source is refused before the RAW image in the target's place is touched.
    ExistingTargetCase{"SekpackSwappedNames", "SEKPACK", {"-t20", "-s9", "-l2", "disk.dsk", "disk.raw"}, "disk.raw", 15,
                       "Source file is a DSK image, not RAW: disk.dsk"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
