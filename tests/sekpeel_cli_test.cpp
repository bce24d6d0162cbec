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

// The banner goes to the output stream only once the arguments have been accepted. Refused cases
// expect output without it, and every conversion case expects it in front of its status text.
const std::string kBanner =
    "\n* Extended DSK image converter utility *\nv1.3, Extended DSK image to RAW sector image, byte for byte\n";
// Follows the banner only when a case's message is empty, which is every status 0 case.
const std::string kFinished = "\nConversion finished.\n\n";
// Printed with status 100 when there are no arguments. The --help text reuses it with its last
// newline dropped.
const std::string kUsage =
    "\nUtility converts Extended DSK disk image to RAW image.\n"
    "Extended DSK disk image must consist of sectors with same length!\n\n"
    "Usage:\n"
    "  Sekpeel [-qn,n,...] [-kn] <src_file.dsk> <dest_file>\n"
    "  -q target skew-factor; n,n,... is list of sector numbers - defaut is from DSK\n"
    "  -k number of first tracks that are/will be with skew-factor from DSK\n"
    "\n\n";
// The offending argument is appended exactly as given, so "-k205" and "--help=all" show in full.
const std::string kBad = "Bad, unknown, unexpected or not allowed parameter: ";
// Given with status 10 in two places. One is the argument scan, before the banner; the other is
// during conversion, after the banner and with a reason on the error stream (ListDoesNotFitTrack).
const std::string kBadList = "Parameter -q contains bad sector numbers.";

// Block p holds track p / 2, side p % 2, so both sides of a track sit next to each other. For
// example, p = 5 is track 2 side 1, the entry the table case bends.
DskPlan samplePlan() {
    DskPlan plan{.tracks = 20, .sides = 2};
    for (int p = 0; p < 40; ++p) plan.trackBlocks.push_back(uniformTrack(p / 2, p % 2, 9, 2));
    return plan;
}

// A two-sided 20-track image of 9 sectors of 512 bytes.
Bytes sampleImage() { return dskImage(samplePlan()); }

// One refusal: the argument list as passed, the expected exit status, and the one line expected
// between a leading newline and two trailing newlines.
struct RefusedCase {
    std::vector<std::string> arguments;
    int status;
    std::string message;
};

// Shown by googletest when a case fails. Brackets keep empty arguments and lone dashes visible.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    for (const auto& argument : c.arguments) *os << '[' << argument << "] ";
}

class SekpeelRefused : public ::testing::TestWithParam<RefusedCase> {};

// Every refusal here must come before any file is opened. The folder may hold only the untouched
// in.dsk afterwards, so no target or stray file is created.
TEST_P(SekpeelRefused, GivesStatusBeforeTheBannerAndTouchesNoFile) {
    const RefusedCase& c = GetParam();
    TempFolder folder;
    const Bytes image = sampleImage();
    writeFile(folder / "in.dsk", image);
    // The folder is the working directory, so the relative names in.dsk and out.raw resolve inside
    // it.
    const RunResult result = runProgram(programPath("SEKPEEL"), c.arguments, folder.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, "\n" + c.message + "\n\n");
    EXPECT_EQ(result.err, "");
    std::vector<std::string> names;
    // Lists the whole folder rather than testing for out.raw, so any other file the program might
    // leave is caught too.
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"in.dsk"});
    EXPECT_EQ(readFile(folder / "in.dsk"), image);
}

// The cases show the order of the checks. An unknown argument (99) wins over a bad -q list:
// "-q1,2,4 -z" gives 99. A missing target (9) also wins over the list: "-q1,2,4 in.dsk" gives 9.
// Both -k and -q take their value in the same argument, so "-k 3" is refused at "-k". "-Q" reaches
// the list check, so the upper-case letter is accepted. The refused lists miss a number below
// their largest, repeat one, hold 0 or are empty; the last case repeats -q.
INSTANTIATE_TEST_SUITE_P(ScanAndChecks, SekpeelRefused, ::testing::Values(
    RefusedCase{{"-k", "3", "in.dsk", "out.raw"}, 99, kBad + "-k"},
    RefusedCase{{"-k205", "in.dsk", "out.raw"}, 99, kBad + "-k205"},
    RefusedCase{{"-k-1", "in.dsk", "out.raw"}, 99, kBad + "-k-1"},
    RefusedCase{{"-k5x", "in.dsk", "out.raw"}, 99, kBad + "-k5x"},
    RefusedCase{{"-k99999999999", "in.dsk", "out.raw"}, 99, kBad + "-k99999999999"},
    RefusedCase{{"in.dsk", "out.raw", "-x"}, 99, kBad + "-x"},
    RefusedCase{{"-", "in.dsk", "out.raw"}, 99, kBad + "-"},
    RefusedCase{{"in.dsk", "out.raw", "third"}, 99, kBad + "third"},
    RefusedCase{{"in.dsk", "out.raw", "--standards"}, 99, kBad + "--standards"},
    RefusedCase{{"--Standard", "in.dsk", "out.raw"}, 99, kBad + "--Standard"},
    RefusedCase{{"in.dsk", "--", "out.raw"}, 99, kBad + "--"},
    RefusedCase{{"--help=all", "in.dsk", "out.raw"}, 99, kBad + "--help=all"},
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

// With no arguments the usage is the whole output, with no banner and status 100.
TEST(SekpeelConsole, NoArgumentsGivesUsage) {
    TempFolder folder;
    const RunResult result = runProgram(programPath("SEKPEEL"), {}, folder.path());
    EXPECT_EQ(result.exitStatus, 100);
    EXPECT_EQ(result.out, kUsage);
    EXPECT_EQ(result.err, "");
}

// --help: the usage text and the long options, status 0, wherever it stands and whatever else is there.
TEST(SekpeelConsole, HelpGivesUsageAndLongOptions) {
    // The usage text without its final newline, then the long options block.
    const std::string help = kUsage.substr(0, kUsage.size() - 1) +
                             "Long options:\n"
                             "  --standard  read standard DSK images (\"MV - CPC\") as well as Extended ones\n"
                             "  --help      this text\n\n";
    // Whether --help stands alone or between the two names, the names are ignored. No file is
    // written into the folder, and none must appear.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{{"--help"}, {"in.dsk", "--help", "out.raw"}}) {
        TempFolder folder;
        const RunResult result = runProgram(programPath("SEKPEEL"), arguments, folder.path());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, help);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(namesIn(folder.path()).empty());
    }
}

// The source name is never missing on its own: the first file name is always the source.
TEST(SekpeelConsole, EmptyArgumentIsAFileName) {
    // The empty string fills the source slot, so the run passes the scan and fails at opening with
    // status 2. The name prints as nothing after the colon.
    TempFolder folder;
    const RunResult result = runProgram(programPath("SEKPEEL"), {"", "out.raw"}, folder.path());
    EXPECT_EQ(result.exitStatus, 2);
    EXPECT_EQ(result.out, kBanner + "\nCan't open source file: \n\n");
}

// One conversion run. image is a factory, so each case builds its own bytes. reason is compared
// with the whole error stream, and targetMade says whether out.raw must exist afterwards.
struct ConversionCase {
    std::string name;
    std::function<Bytes()> image;  // written as in.dsk
    std::vector<std::string> arguments;
    int status;
    std::string message;  // empty for success
    std::string reason = "";  // the line on the error stream that says why, if any
    bool targetMade = true;   // out.raw exists afterwards
};

// Only the name is printed, and the same name labels the instantiated test.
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
    EXPECT_EQ(result.err, c.reason);
    EXPECT_EQ(readFile(folder / "in.dsk"), image);
    EXPECT_EQ(std::filesystem::exists(folder / "out.raw"), c.targetMade);
}

// Takes its own copy, and at() throws on an offset past the end, so a bad offset fails the case
// instead of writing outside the image.
Bytes withByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes.at(at) = value;
    return bytes;
}

// Every call passes a length shorter than the image, so this truncates it.
Bytes cut(Bytes bytes, std::size_t length) {
    bytes.resize(length);
    return bytes;
}

// ZeroAfterTrackMagicMissing writes 1 into byte 12 of block 0, the byte right after this magic.
constexpr std::size_t kTrackMagicLength = 12;  // "Track-Info\r\n"

// Track block p of sampleImage() starts here: each block is 256 + 9 x 512 = 19 x 256 bytes.
std::size_t blockStart(std::size_t p) { return 256 + p * 19 * 256; }

// Status 5 goes with image-level faults and status 6 with faults in one track.
const std::string kCorrupted = "Source file is corrupted: in.dsk";
// Status 4. In ShortDiskInfo, 255 bytes is one short of the 256-byte Disk-Info block.
const std::string kShortRead = "Error on read from source file: in.dsk";

// The sample's tracks as a standard image, whose blocks lie 256 + p x the track size apart.
Bytes standardSample(std::optional<std::uint16_t> trackSize = std::nullopt) {
    // With no size given, the builder chooses the track size. Given sizes test 0 and 4900, both
    // accepted, and 4800, which is below the 4864 bytes the sectors take.
    return standardDskImage(samplePlan(), trackSize);
}
Bytes standardWith(const std::function<void(DskPlan&)>& bend) {
    // The plan is bent before the image is built, so a changed sector count is written into that
    // block's Track-Info.
    DskPlan plan = samplePlan();
    bend(plan);
    // 4864 = 19 x 256, the same block length as in the extended sample. With it, block p starts at
    // 256 + 4864p.
    return standardDskImage(plan, 4864);
}

// Offsets worked through blockStart: blockStart(4) = 256 + 4 x 4864 = 19712, block 4 = track 2
// side 0, the byte in that message. blockStart(3) = 14848, so a cut at +100 ends inside the
// 256-byte Track-Info and a cut at +300 inside the sectors. For standard images, 256 + 4864 x 2 =
// 9984 is block 2 = track 1 side 0. A cut at 30000 falls in block (30000 - 256) / 4864 = 6, track
// 3 side 0. Block 39 is track 19 side 1.
INSTANTIATE_TEST_SUITE_P(Statuses, SekpeelConversionStatus, ::testing::Values(
    ConversionCase{"Converted", sampleImage, {"in.dsk", "out.raw"}, 0, ""},
    ConversionCase{"OptionsAfterNames", sampleImage, {"in.dsk", "out.raw", "-K3", "-q9,8,7,6,5,4,3,2,1"}, 0, ""},
    ConversionCase{"ShortDiskInfo", [] { return cut(sampleImage(), 255); }, {"in.dsk", "out.raw"}, 4, kShortRead,
                   "sekpeel: in.dsk ends before the 256 bytes of a Disk-Info block\n", false},
    ConversionCase{"NotExtendedDsk", [] { return withByte(sampleImage(), 0, 'e'); }, {"in.dsk", "out.raw"}, 5, kCorrupted,
                   "sekpeel: in.dsk is no DSK image: it does not begin with \"EXTENDED CPC DSK File\"\n", false},
    ConversionCase{"TooManyTrackBlocks", [] { DskPlan s = samplePlan(); s.tracks = 103; return dskImage(s); },
                   {"in.dsk", "out.raw"}, 5, kCorrupted,
                   "sekpeel: in.dsk claims 206 track blocks, more than the 204 an image can place\n", false},
    ConversionCase{"FifthTrackBlockCorrupted", [] { return withByte(sampleImage(), blockStart(4) + 3, 'x'); },
                   {"in.dsk", "out.raw"}, 6, kCorrupted, "sekpeel: track 2 side 0: no Track-Info block at byte 19712\n"},
    ConversionCase{"ZeroAfterTrackMagicMissing", [] { return withByte(sampleImage(), blockStart(0) + kTrackMagicLength, 1); },
                   {"in.dsk", "out.raw"}, 6, kCorrupted, "sekpeel: track 0 side 0: no Track-Info block at byte 256\n"},
    ConversionCase{"TrackClaimsThirtySectors",
                   [] { DskPlan s = samplePlan(); s.trackBlocks[1].claimedSectorCount = 30; return dskImage(s); },
                   {"in.dsk", "out.raw"}, 6, kCorrupted,
                   "sekpeel: track 0 side 1: its Track-Info block claims 30 sectors, more than the 29 it holds\n"},
    ConversionCase{"SectorsDoNotFillTheTableEntry",
                   [] { DskPlan s = samplePlan(); s.trackSizeTable = std::vector<std::uint8_t>(40, 19); (*s.trackSizeTable)[5] = 20;
                        // Every entry is 19 except entry 5, which is 20. 20 x 256 = 5120, against
                        // the 4864 that track 2 side 1's sectors take.
                        return dskImage(s); },
                   {"in.dsk", "out.raw"}, 6, kCorrupted,
                   "sekpeel: track 2 side 1: its sectors take 4864 bytes, but the track size table gives 5120\n"},
    ConversionCase{"CutInsideTrackInfo", [] { return cut(sampleImage(), blockStart(3) + 100); }, {"in.dsk", "out.raw"}, 4,
                   kShortRead, "sekpeel: track 1 side 1: the file ends inside its Track-Info block at byte 14848\n"},
    ConversionCase{"CutInsideSectors", [] { return cut(sampleImage(), blockStart(3) + 300); }, {"in.dsk", "out.raw"}, 4,
                   kShortRead, "sekpeel: track 1 side 1: the file ends inside its sectors\n"},
    ConversionCase{"ListDoesNotFitTrack", sampleImage, {"-q2,1,3", "in.dsk", "out.raw"}, 10, kBadList,
                   "sekpeel: track 0 side 0: the -q list does not name its 9 sectors\n"},
    // A standard image is refused as the Extended format's reader always refused it, with a hint.
    ConversionCase{"StandardWithoutTheOption", [] { return standardSample(); }, {"in.dsk", "out.raw"}, 5, kCorrupted,
                   "sekpeel: in.dsk is a standard DSK image; sekpeel --standard reads it\n", false},
    ConversionCase{"StandardThatTheOptionCannotReadEither", [] { return cut(standardSample(), 30000); }, {"in.dsk", "out.raw"}, 5,
                   kCorrupted,
                   "sekpeel: in.dsk is a standard DSK image, a kind sekpeel --standard reads, but it cannot read this one:\n"
                   "sekpeel: track 3 side 0: the file ends inside its sectors\n", false},
    ConversionCase{"Standard", [] { return standardSample(); }, {"--standard", "in.dsk", "out.raw"}, 0, ""},
    ConversionCase{"StandardOptionAnywhere", [] { return standardSample(); }, {"in.dsk", "-k2", "--standard", "-q1,2,3,4,5,6,7,8,9", "out.raw"}, 0, ""},
    ConversionCase{"StandardTrackSizeZero", [] { return standardSample(0); }, {"--standard", "in.dsk", "out.raw"}, 0, ""},
    ConversionCase{"StandardTrackSizeNoMultipleOf256", [] { return standardSample(4900); }, {"--standard", "in.dsk", "out.raw"}, 0, ""},
    ConversionCase{"StandardSectorsLargerThanTheTrackSize", [] { return standardSample(4800); }, {"--standard", "in.dsk", "out.raw"}, 6,
                   kCorrupted, "sekpeel: track 0 side 0: its sectors take 4864 bytes, more than the image's track size of 4800\n"},
    ConversionCase{"StandardTooManySectors", [] { return standardWith([](DskPlan& s) { s.trackBlocks[3].claimedSectorCount = 30; }); },
                   {"--standard", "in.dsk", "out.raw"}, 6, kCorrupted,
                   "sekpeel: track 1 side 1: its Track-Info block claims 30 sectors, more than the 29 it holds\n"},
    ConversionCase{"StandardTrackInfoMissing", [] { return withByte(standardSample(), 256 + 4864 * 2, 'x'); },
                   {"--standard", "in.dsk", "out.raw"}, 6, kCorrupted, "sekpeel: track 1 side 0: no Track-Info block at byte 9984\n"},
    ConversionCase{"StandardCutInsideABlock", [] { return cut(standardSample(), 256 + 4864 * 39 + 1000); },
                   {"--standard", "in.dsk", "out.raw"}, 4, kShortRead, "sekpeel: track 19 side 1: the file ends inside its sectors\n"}),
    [](const auto& info) { return info.param.name; });

}  // namespace
