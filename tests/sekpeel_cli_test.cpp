// sekpeel's command line and console text, through the built program: every status with its
// exact text, all on the output stream (faults of the files named: file_fault_test.cpp).
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

const std::string kBanner =
    "\n* Extended DSK image converter utility *\nv1.3, Extended DSK image to RAW sector image, byte for byte\n";
const std::string kFinished = "\nConversion finished.\n\n";
const std::string kUsage =
    "\nUtility converts Extended DSK disk image to RAW image.\n"
    "Extended DSK disk image must consist of sectors with same length!\n\n"
    "Usage:\n"
    "  Sekpeel [-qn,n,...] [-kn] <src_file.dsk> <dest_file>\n"
    "  -q target skew-factor; n,n,... is list of sector numbers - defaut is from DSK\n"
    "  -k number of first tracks that are/will be with skew-factor from DSK\n"
    "\n\n";
const std::string kBad = "Bad, unknown, unexpected or not allowed parameter: ";
const std::string kBadList = "Parameter -q contains bad sector numbers.";

DskPlan samplePlan() {
    DskPlan plan{.tracks = 20, .sides = 2};
    for (int p = 0; p < 40; ++p) plan.trackBlocks.push_back(uniformTrack(p / 2, p % 2, 9, 2));
    return plan;
}

// A two-sided 20-track image of 9 sectors of 512 bytes.
Bytes sampleImage() { return dskImage(samplePlan()); }

struct RefusedCase {
    std::vector<std::string> arguments;
    int status;
    std::string message;
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    for (const auto& argument : c.arguments) *os << '[' << argument << "] ";
}

class SekpeelRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SekpeelRefused, GivesStatusBeforeTheBannerAndTouchesNoFile) {
    const RefusedCase& c = GetParam();
    TempFolder folder;
    const Bytes image = sampleImage();
    writeFile(folder / "in.dsk", image);
    const RunResult result = runProgram(programPath("SEKPEEL"), c.arguments, folder.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, "\n" + c.message + "\n\n");
    EXPECT_EQ(result.err, "");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"in.dsk"});
    EXPECT_EQ(readFile(folder / "in.dsk"), image);
}

INSTANTIATE_TEST_SUITE_P(ScanAndChecks, SekpeelRefused, ::testing::Values(
    RefusedCase{{"-k", "3", "in.dsk", "out.raw"}, 99, kBad + "-k"},
    RefusedCase{{"-k205", "in.dsk", "out.raw"}, 99, kBad + "-k205"},
    RefusedCase{{"-k-1", "in.dsk", "out.raw"}, 99, kBad + "-k-1"},
    RefusedCase{{"-k5x", "in.dsk", "out.raw"}, 99, kBad + "-k5x"},
    RefusedCase{{"-k99999999999", "in.dsk", "out.raw"}, 99, kBad + "-k99999999999"},
    RefusedCase{{"in.dsk", "out.raw", "-x"}, 99, kBad + "-x"},
    RefusedCase{{"-", "in.dsk", "out.raw"}, 99, kBad + "-"},
    RefusedCase{{"in.dsk", "out.raw", "third"}, 99, kBad + "third"},
    RefusedCase{{"-q1,2,4", "-z", "in.dsk", "out.raw"}, 99, kBad + "-z"},
    RefusedCase{{"-q1,2"}, 9, "Target (RAW) file name missing."},
    RefusedCase{{"in.dsk"}, 9, "Target (RAW) file name missing."},
    RefusedCase{{"-q1,2,4", "in.dsk"}, 9, "Target (RAW) file name missing."},
    RefusedCase{{"-q1,2,4", "in.dsk", "out.raw"}, 10, kBadList},
    RefusedCase{{"-q1,2,2", "in.dsk", "out.raw"}, 10, kBadList},
    RefusedCase{{"-Q2,3", "in.dsk", "out.raw"}, 10, kBadList},
    RefusedCase{{"-q", "in.dsk", "out.raw"}, 10, kBadList},
    RefusedCase{{"-q0,1", "in.dsk", "out.raw"}, 10, kBadList},
    RefusedCase{{"-q1,2,3", "-q1,3", "in.dsk", "out.raw"}, 10, kBadList}));

TEST(SekpeelConsole, NoArgumentsGivesUsage) {
    TempFolder folder;
    const RunResult result = runProgram(programPath("SEKPEEL"), {}, folder.path());
    EXPECT_EQ(result.exitStatus, 100);
    EXPECT_EQ(result.out, kUsage);
    EXPECT_EQ(result.err, "");
}

// The source name is never missing on its own: the first file name is always the source.
TEST(SekpeelConsole, EmptyArgumentIsAFileName) {
    TempFolder folder;
    const RunResult result = runProgram(programPath("SEKPEEL"), {"", "out.raw"}, folder.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, kBanner + "\nCan't open source file: \n\n");
}

struct ConversionCase {
    std::string name;
    std::function<Bytes()> image;  // written as in.dsk
    std::vector<std::string> arguments;
    int status;
    std::string message;  // empty for success
};

void PrintTo(const ConversionCase& c, std::ostream* os) { *os << c.name; }

class SekpeelConversionStatus : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(SekpeelConversionStatus, ReportsAfterTheBannerAndKeepsTheSource) {
    const ConversionCase& c = GetParam();
    TempFolder folder;
    const Bytes image = c.image();
    writeFile(folder / "in.dsk", image);
    const RunResult result = runProgram(programPath("SEKPEEL"), c.arguments, folder.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, kBanner + (c.message.empty() ? kFinished : "\n" + c.message + "\n\n"));
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(readFile(folder / "in.dsk"), image);
}

Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

constexpr std::size_t kTrackMagicLength = 12;  // "Track-Info\r\n"

// Track block p of sampleImage() starts here: each block is 256 + 9 x 512 = 19 x 256 bytes.
std::size_t blockStart(std::size_t p) { return 256 + p * 19 * 256; }

INSTANTIATE_TEST_SUITE_P(Statuses, SekpeelConversionStatus, ::testing::Values(
    ConversionCase{"Converted", sampleImage, {"in.dsk", "out.raw"}, 0, ""},
    ConversionCase{"OptionsAfterNames", sampleImage, {"in.dsk", "out.raw", "-K3", "-q9,8,7,6,5,4,3,2,1"}, 0, ""},
    ConversionCase{"ShortDiskInfo", [] { return cut(sampleImage(), 255); }, {"in.dsk", "out.raw"}, 4,
                   "Error on read from source file: in.dsk"},
    ConversionCase{"NotExtendedDsk", [] { return withByte(sampleImage(), 0, 'e'); }, {"in.dsk", "out.raw"}, 5,
                   "Source file is corrupted: in.dsk"},
    ConversionCase{"TooManyTrackBlocks", [] { DskPlan s = samplePlan(); s.tracks = 103; return dskImage(s); },
                   {"in.dsk", "out.raw"}, 5, "Source file is corrupted: in.dsk"},
    ConversionCase{"FifthTrackBlockCorrupted", [] { return withByte(sampleImage(), blockStart(4) + 3, 'x'); },
                   {"in.dsk", "out.raw"}, 6, "Source file is corrupted: in.dsk"},
    ConversionCase{"ZeroAfterTrackMagicMissing", [] { return withByte(sampleImage(), blockStart(0) + kTrackMagicLength, 1); },
                   {"in.dsk", "out.raw"}, 6, "Source file is corrupted: in.dsk"},
    ConversionCase{"TrackClaimsThirtySectors",
                   [] { DskPlan s = samplePlan(); s.trackBlocks[1].claimedSectorCount = 30; return dskImage(s); },
                   {"in.dsk", "out.raw"}, 6, "Source file is corrupted: in.dsk"},
    ConversionCase{"ListDoesNotFitTrack", sampleImage, {"-q2,1,3", "in.dsk", "out.raw"}, 10, kBadList}),
    [](const auto& info) { return info.param.name; });

}  // namespace
