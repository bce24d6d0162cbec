// sekpack's command line and console text, through the built program: every refused command line
// gives its status and exact text on both streams and touches no file.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string_view>
#include <string>
#include <vector>

namespace {

using namespace testing_support;

const std::string kBanner =
    "\n* RAW to Extended DSK image converter utility *\nSekpack v1.2 - RAW sector image to Extended DSK, byte for byte\n";
const std::string kFinished = "\nConversion finished.\n\n";

const std::string kUsage =
    "Utility converts RAW disk image to Extended DSK image.\n"
    "RAW disk image must consist of sectors with same length!\n"
    "\n"
    "Usage:\n"
    "  Sekpack [-d | -e | -o] -tn -sn -ln [-qn,n,...] [-wn,n,...] [-kn] [-rn,n,...] [-xn,n,...] [-gxx] [-fxx] "
    "<src_file> <dest_file.dsk>\n"
    "  -d double sided disk - on RAW alternated sides - default\n"
    "  -e double sided disk - on RAW continuous sides\n"
    "  -o one side disk\n"
    "  -t tracks per side; n is decimal value\n"
    "  -s sectors per track; n is decimal value\n"
    "  -l sector size; n is 0 to 3; size = 128 << n\n"
    "  -q target skew-factor; n,n,... is list of sector numbers - defaut is 1,2,...\n"
    "  -w target skew-factor on second side of disk; defaut is as on -q parameter\n"
    "  -k number of first tracks that are/will be with default skew-factor\n"
    "  -r source skew-factor; n,n,... is list of sector numbers - defaut is 1,2,...\n"
    "  -x source skew-factor on second side of disk; defaut is as on -r parameter\n"
    "  -g GAP 3 length; xx is hexadecimal value - default is 4E\n"
    "  -f filler byte; xx is hexadecimal value - default is E5\n"
    "\n\n";

const std::string kBad = "Bad, unknown, unexpected or not allowed parameter: ";

struct RefusedCase {
    std::vector<std::string> arguments;
    int status;
    std::string message;  // the whole result line, without its line end
};

void PrintTo(const RefusedCase& c, std::ostream* os) {
    for (const auto& argument : c.arguments) *os << '[' << argument << "] ";
}

// Runs in a folder holding only in.raw, so any file the run creates shows.
class SekpackRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(SekpackRefused, GivesStatusAndMessageAndTouchesNoFile) {
    const RefusedCase& c = GetParam();
    TempFolder folder;
    const Bytes raw = rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1});
    writeFile(folder / "in.raw", raw);
    const RunResult result = runProgram(programPath("SEKPACK"), c.arguments, folder.path());
    EXPECT_EQ(result.exitStatus, c.status);
    EXPECT_EQ(result.out, c.message + "\n\n");
    EXPECT_EQ(result.err, "\n");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    EXPECT_EQ(names, std::vector<std::string>{"in.raw"});
    EXPECT_EQ(readFile(folder / "in.raw"), raw);
}

const std::vector<std::string> kGood = {"-t20", "-s5", "-l1", "in.raw", "out.dsk"};

std::vector<std::string> goodWith(std::vector<std::string> extra) {
    std::vector<std::string> arguments = kGood;
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    return arguments;
}

INSTANTIATE_TEST_SUITE_P(OptionSyntax, SekpackRefused, ::testing::Values(
    RefusedCase{{"-h"}, 99, kBad + "-h"},
    RefusedCase{{"-?"}, 99, kBad + "-?"},
    RefusedCase{{"-"}, 99, kBad + "-"},
    RefusedCase{goodWith({"-t80x"}), 99, kBad + "-t80x"},
    RefusedCase{goodWith({"-t8.0"}), 99, kBad + "-t8.0"},
    RefusedCase{goodWith({"-t"}), 99, kBad + "-t"},
    RefusedCase{goodWith({"-tx"}), 99, kBad + "-tx"},
    RefusedCase{{"-t", "80", "-s5", "-l1", "in.raw", "out.dsk"}, 99, kBad + "-t"},
    RefusedCase{goodWith({"-t4294967316"}), 99, kBad + "-t4294967316"},   // 2^32 + 20 must not wrap to 20
    RefusedCase{goodWith({"-t99999999999"}), 99, kBad + "-t99999999999"},
    RefusedCase{goodWith({"-fE5A"}), 99, kBad + "-fE5A"},
    RefusedCase{goodWith({"-f"}), 99, kBad + "-f"},
    RefusedCase{goodWith({"-fG"}), 99, kBad + "-fG"},
    RefusedCase{goodWith({"-f0x"}), 99, kBad + "-f0x"},
    RefusedCase{goodWith({"-g-12"}), 99, kBad + "-g-12"},
    RefusedCase{goodWith({"-k"}), 99, kBad + "-k"},
    RefusedCase{goodWith({"-k5x"}), 99, kBad + "-k5x"},
    RefusedCase{goodWith({"-k5,6"}), 99, kBad + "-k5,6"},
    RefusedCase{goodWith({"-z"}), 99, kBad + "-z"},
    RefusedCase{goodWith({"third"}), 99, kBad + "third"},
    RefusedCase{{"-zz", "-tbad", "in.raw", "out.dsk"}, 99, kBad + "-zz"},
    RefusedCase{{"-d", "-d", "-t20", "-s5", "-l1", "in.raw", "out.dsk"}, 99, kBad + "-d"},
    RefusedCase{{"-o", "-E", "-t20", "-s5", "-l1", "in.raw", "out.dsk"}, 99, kBad + "-E"}));

INSTANTIATE_TEST_SUITE_P(Bounds, SekpackRefused, ::testing::Values(
    RefusedCase{goodWith({"-t19"}), 99, kBad + "-t19"},
    RefusedCase{goodWith({"-t103"}), 99, kBad + "-t103"},
    RefusedCase{goodWith({"-s4"}), 99, kBad + "-s4"},
    RefusedCase{goodWith({"-s30"}), 99, kBad + "-s30"},
    RefusedCase{goodWith({"-l4"}), 99, kBad + "-l4"},
    RefusedCase{goodWith({"-l-1"}), 99, kBad + "-l-1"},
    RefusedCase{goodWith({"-k-1"}), 99, kBad + "-k-1"},
    RefusedCase{goodWith({"-k205"}), 99, kBad + "-k205"}));

// -b is read as -f and -g are, and the numbers it starts must end at FF or below, whatever comes
// after it on the command line; the argument named is the -b in force.
INSTANTIATE_TEST_SUITE_P(FirstSector, SekpackRefused, ::testing::Values(
    RefusedCase{goodWith({"-b"}), 99, kBad + "-b"},
    RefusedCase{goodWith({"-b100"}), 99, kBad + "-b100"},
    RefusedCase{goodWith({"-bG1"}), 99, kBad + "-bG1"},
    RefusedCase{goodWith({"-bC1x"}), 99, kBad + "-bC1x"},
    RefusedCase{goodWith({"-bFC"}), 99, kBad + "-bFC"},
    RefusedCase{goodWith({"-b-1"}), 99, kBad + "-b-1"},
    RefusedCase{{"-bFC", "-t20", "-s4"}, 99, kBad + "-s4"},
    RefusedCase{{"-bFC", "-bC1", "-bFD", "-t20", "-s5", "-l1", "in.raw", "out.dsk"}, 99, kBad + "-bFD"},
    RefusedCase{{"-o", "-t20", "-s29", "-l0", "-bE4", "in.raw", "out.dsk"}, 99, kBad + "-bE4"},
    // Ahead of the checks of the names and lists, once -s is known; without it, -s is missing.
    RefusedCase{{"-bFC", "-t20", "-s5", "-q9"}, 99, kBad + "-bFC"},
    RefusedCase{{"-bFC", "-t20", "-l1", "in.raw", "out.dsk"}, 9, "Parameter -s missing."}));

// --format=NAME names a row of the table exactly; the format counts for the checks that follow.
INSTANTIATE_TEST_SUITE_P(Format, SekpackRefused, ::testing::Values(
    RefusedCase{{"--format", "in.raw", "out.dsk"}, 99, kBad + "--format"},
    RefusedCase{{"--format=", "in.raw", "out.dsk"}, 99, kBad + "--format="},
    RefusedCase{{"--format=cpc", "in.raw", "out.dsk"}, 99, kBad + "--format=cpc"},
    RefusedCase{{"--format=CPCDATA", "in.raw", "out.dsk"}, 99, kBad + "--format=CPCDATA"},
    RefusedCase{{"--formats=cpcdata", "in.raw", "out.dsk"}, 99, kBad + "--formats=cpcdata"},
    RefusedCase{{"--format=cpcdata", "--format=nosuch", "in.raw", "out.dsk"}, 99, kBad + "--format=nosuch"},
    RefusedCase{{"--format=list", "-zz"}, 99, kBad + "-zz"},
    RefusedCase{{"-bFC", "--format=ibm160", "in.raw", "out.dsk"}, 99, kBad + "-bFC"},
    RefusedCase{{"--format=cpcdata"}, 5, "Source (RAW) file name missing."},
    RefusedCase{{"--format=cpcdata", "in.raw", "out.dsk", "-q1,2"}, 11, "Parameter -q contains bad sector numbers."}));

// --standard and --help are whole words; --standard changes no check.
INSTANTIATE_TEST_SUITE_P(LongOptions, SekpackRefused, ::testing::Values(
    RefusedCase{goodWith({"--standard=1"}), 99, kBad + "--standard=1"},
    RefusedCase{goodWith({"--STANDARD"}), 99, kBad + "--STANDARD"},
    RefusedCase{goodWith({"--std"}), 99, kBad + "--std"},
    RefusedCase{goodWith({"--"}), 99, kBad + "--"},
    RefusedCase{{"--help=all"}, 99, kBad + "--help=all"},
    RefusedCase{{"--help", "-zz"}, 99, kBad + "-zz"},
    RefusedCase{{"-t20", "--standard", "-l1", "in.raw", "out.dsk"}, 9, "Parameter -s missing."},
    RefusedCase{{"--standard", "--format=cpcdata", "in.raw"}, 6, "Target (DSK) file name missing."}));

const std::string kHelp = kUsage.substr(0, kUsage.size() - 2) +
    "  -b first sector number; xx is hexadecimal value - default is 01\n"
    "\n"
    "Long options:\n"
    "  --format=NAME  a common disk format: its -d or -o, -t, -s, -l, -b, -g and -f for those not given\n"
    "  --format=list  list the formats and the options each stands for\n"
    "  --standard     write a standard DSK image (\"MV - CPCEMU\"), not an Extended one\n"
    "  --help         this text\n"
    "\n";

// --help anywhere on a command line that scans gives the help alone and touches no file.
TEST(SekpackConsole, HelpGivesUsageAndTheOptionsItLeavesOut) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"--help"}, {"-t20", "in.raw", "--help", "out.dsk", "--standard"}}) {
        TempFolder folder;
        const RunResult result = runProgram(programPath("SEKPACK"), arguments, folder.path());
        EXPECT_EQ(result.exitStatus, 0);
        EXPECT_EQ(result.out, kHelp);
        EXPECT_EQ(result.err, "");
        EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    }
}

// Every line of the list names a format and the options it stands for: those options give the
// image the name gives.
TEST(SekpackConsole, FormatListTellsWhatEachFormatStandsFor) {
    TempFolder folder;
    const RunResult listed = runProgram(programPath("SEKPACK"), {"--format=list"}, folder.path());
    EXPECT_EQ(listed.exitStatus, 0);
    EXPECT_EQ(listed.err, "");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
    writeFile(folder / "empty.raw", {});  // every sector then holds the filler byte
    std::istringstream lines(listed.out);
    int formats = 0;
    for (std::string line; std::getline(lines, line);) {
        SCOPED_TRACE(line);
        std::istringstream words(line);
        std::string name;
        ASSERT_TRUE(words >> name && name.starts_with("--format="));
        std::vector<std::string> options;
        for (std::string word; words >> word && word.starts_with("-");) options.push_back(word);
        ASSERT_EQ(options.size(), 7u);
        const RunResult byName = runProgram(programPath("SEKPACK"), {name, "empty.raw", "named.dsk"}, folder.path());
        options.insert(options.end(), {"empty.raw", "typed.dsk"});
        const RunResult byOptions = runProgram(programPath("SEKPACK"), options, folder.path());
        ASSERT_EQ(byName.exitStatus, 0) << byName.out;
        ASSERT_EQ(byOptions.exitStatus, 0) << byOptions.out;
        EXPECT_EQ(readFile(folder / "named.dsk"), readFile(folder / "typed.dsk"));
        std::filesystem::remove(folder / "named.dsk");
        std::filesystem::remove(folder / "typed.dsk");
        ++formats;
    }
    EXPECT_GT(formats, 0);
}

// Checks after the scan, in their order: -t, -s, -l, source, target, then the lists -r, -x, -q, -w.
INSTANTIATE_TEST_SUITE_P(CheckOrder, SekpackRefused, ::testing::Values(
    RefusedCase{{"in.raw", "out.dsk"}, 8, "Parameter -t missing."},
    RefusedCase{{"-s5", "-l1"}, 8, "Parameter -t missing."},
    RefusedCase{{"-t20", "-l1", "in.raw", "out.dsk"}, 9, "Parameter -s missing."},
    RefusedCase{{"-t20", "-l1"}, 9, "Parameter -s missing."},
    RefusedCase{{"-t20", "-s5", "in.raw", "out.dsk"}, 10, "Parameter -l missing."},
    RefusedCase{{"-t20", "-s5", "-l1"}, 5, "Source (RAW) file name missing."},
    RefusedCase{{"-t20", "-s5", "-l1", "in.raw", "-q1"}, 6, "Target (DSK) file name missing."},
    RefusedCase{goodWith({"-q"}), 11, "Parameter -q contains bad sector numbers."},
    RefusedCase{goodWith({"-r1,2,3"}), 12, "Parameter -r contains bad sector numbers."},
    RefusedCase{goodWith({"-w1,1,2,3,4"}), 13, "Parameter -w contains bad sector numbers."},
    RefusedCase{goodWith({"-x0"}), 14, "Parameter -x contains bad sector numbers."},
    RefusedCase{goodWith({"-q6", "-r6"}), 12, "Parameter -r contains bad sector numbers."},
    RefusedCase{goodWith({"-w6", "-x6", "-q1,2,3,4,5", "-r1,2,3,4,5"}), 14,
                "Parameter -x contains bad sector numbers."},
    RefusedCase{goodWith({"-w6", "-q1,2,3,4,6"}), 11, "Parameter -q contains bad sector numbers."},
    // Second-side lists are checked on one-sided disks too, though they are never used there.
    RefusedCase{goodWith({"-o", "-w1,2"}), 13, "Parameter -w contains bad sector numbers."},
    RefusedCase{goodWith({"-q1,2,3,4,5", "-q1,2"}), 11, "Parameter -q contains bad sector numbers."}));

// A source that begins as a DSK image, as when the two names are swapped, is refused after the
// banner; the target is neither created nor replaced, and the source stays as it was.
struct DskSourceCase {
    std::string name;
    Bytes source;
    bool targetExists;
};

void PrintTo(const DskSourceCase& c, std::ostream* os) { *os << c.name; }

class SekpackDskSource : public ::testing::TestWithParam<DskSourceCase> {};

TEST_P(SekpackDskSource, IsRefusedAndTouchesNoFile) {
    const DskSourceCase& c = GetParam();
    TempFolder folder;
    writeFile(folder / "disk.dsk", c.source);
    const Bytes raw = rawImage({.tracks = 40, .sectors = 9, .sizeCode = 2});
    if (c.targetExists) writeFile(folder / "disk.raw", raw);
    const RunResult result = runProgram(programPath("SEKPACK"), {"-t40", "-s9", "-l2", "disk.dsk", "disk.raw"}, folder.path());
    EXPECT_EQ(result.exitStatus, 15);
    EXPECT_EQ(result.out, kBanner + "Source file is a DSK image, not RAW: disk.dsk\n\n");
    EXPECT_EQ(result.err, "\n");
    EXPECT_EQ(readFile(folder / "disk.dsk"), c.source);
    const std::set<std::string> names = c.targetExists ? std::set<std::string>{"disk.dsk", "disk.raw"}
                                                       : std::set<std::string>{"disk.dsk"};
    EXPECT_EQ(namesIn(folder.path()), names);
    if (c.targetExists) {
        EXPECT_EQ(readFile(folder / "disk.raw"), raw);
    }
}

Bytes bytesOf(std::string_view text, std::size_t length) {
    Bytes bytes(text.begin(), text.end());
    bytes.resize(length, 0);
    return bytes;
}

const Bytes kExtendedImage = dskImage(numberedImage(40, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9}));
const Bytes kStandardHeader = bytesOf("MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 256);
const Bytes kShortestSignature = bytesOf("MV - CPC", 8);

INSTANTIATE_TEST_SUITE_P(Signatures, SekpackDskSource, ::testing::Values(
    DskSourceCase{"ExtendedTargetMissing", kExtendedImage, false},
    DskSourceCase{"ExtendedTargetExists", kExtendedImage, true},
    DskSourceCase{"StandardTargetMissing", kStandardHeader, false},
    DskSourceCase{"StandardTargetExists", kStandardHeader, true},
    DskSourceCase{"EightBytesTargetMissing", kShortestSignature, false},
    DskSourceCase{"EightBytesTargetExists", kShortestSignature, true}),
    [](const auto& info) { return info.param.name; });

// Only the whole signature counts: RAW data that begins with part of one is converted.
TEST(SekpackDskSource, PartOfASignatureIsRawData) {
    for (const Bytes& start : {bytesOf("EXTENDED CPC DSK File\r\nDisk-Info\r", 33), bytesOf("MV - CP", 7),
                               bytesOf("EXTENDED CPC DSK File\r\nDisk-Info\rX", 34)}) {
        TempFolder folder;
        Bytes raw = rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1});
        std::copy(start.begin(), start.end(), raw.begin());
        writeFile(folder / "in.raw", raw);
        const RunResult result = runProgram(programPath("SEKPACK"), kGood, folder.path());
        EXPECT_EQ(result.exitStatus, 0) << result.out;
    }
}

TEST(SekpackConsole, NoArgumentsGivesUsage) {
    TempFolder folder;
    const RunResult result = runProgram(programPath("SEKPACK"), {}, folder.path());
    EXPECT_EQ(result.exitStatus, 100);
    EXPECT_EQ(result.out, kUsage);
    EXPECT_EQ(result.err, "\n");
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(SekpackConsole, SuccessPrintsBannerAndResult) {
    TempFolder folder;
    writeFile(folder / "in.raw", rawImage({.tracks = 20, .sectors = 5, .sizeCode = 1}));
    const RunResult result = runProgram(programPath("SEKPACK"), kGood, folder.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, kBanner + kFinished);
    EXPECT_EQ(result.err, "");
}

// A RAW image longer than the disk is converted as before, and one line on the error stream
// says how much the image leaves out, with the -t that takes it all where one does.
struct LeftOutCase {
    std::string name;
    std::vector<std::string> options;
    dsk::DiskGeometry raw;  // the RAW image: this disk's sectors
    std::ptrdiff_t extra;   // then bytes added (or taken away) at its end
    std::string err;
};

void PrintTo(const LeftOutCase& c, std::ostream* os) { *os << c.name; }

class SekpackLeftOut : public ::testing::TestWithParam<LeftOutCase> {};

TEST_P(SekpackLeftOut, SaysWhatTheImageLeavesOut) {
    const LeftOutCase& c = GetParam();
    TempFolder folder;
    Bytes raw = rawImage(c.raw);
    raw.resize(static_cast<std::size_t>(static_cast<std::ptrdiff_t>(raw.size()) + c.extra), 0x77);
    writeFile(folder / "in.raw", raw);
    std::vector<std::string> arguments = c.options;
    arguments.insert(arguments.end(), {"in.raw", "out.dsk"});
    const RunResult result = runProgram(programPath("SEKPACK"), arguments, folder.path());
    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.out, kBanner + kFinished);
    EXPECT_EQ(result.err, c.err);
}

constexpr auto kOneSided = dsk::SideLayout::SingleSided;
const std::string kLeftOut = "sekpack: in.raw has ";

INSTANTIATE_TEST_SUITE_P(RawLengths, SekpackLeftOut, ::testing::Values(
    LeftOutCase{"WholeDisk", {"-t20", "-s5", "-l1"}, {.tracks = 20, .sectors = 5, .sizeCode = 1}, 0, ""},
    LeftOutCase{"ShortRaw", {"-t20", "-s5", "-l1"}, {.tracks = 20, .sectors = 5, .sizeCode = 1}, -300, ""},
    LeftOutCase{"CpcFortyTwoTracks", {"--format=cpcdata"}, {.tracks = 42, .sectors = 9, .sizeCode = 2, .layout = kOneSided}, 0,
                kLeftOut + "9216 bytes past the disk's last track; the image leaves them out (-t42 takes them in)\n"},
    LeftOutCase{"StandardImageToo", {"--format=cpcdata", "--standard"}, {.tracks = 42, .sectors = 9, .sizeCode = 2, .layout = kOneSided}, 0,
                kLeftOut + "9216 bytes past the disk's last track; the image leaves them out (-t42 takes them in)\n"},
    LeftOutCase{"PartOfATrack", {"--format=cpcdata"}, {.tracks = 40, .sectors = 9, .sizeCode = 2, .layout = kOneSided}, 100,
                kLeftOut + "100 bytes past the disk's last track; the image leaves them out\n"},
    // One side's track more is no whole cylinder: no -t takes it.
    LeftOutCase{"OneSideOfACylinder", {"-t20", "-s5", "-l1"}, {.tracks = 20, .sectors = 5, .sizeCode = 1}, 1280,
                kLeftOut + "1280 bytes past the disk's last track; the image leaves them out\n"},
    LeftOutCase{"ContinuousCylinders", {"-e", "-t20", "-s5", "-l1"}, {.tracks = 20, .sectors = 5, .sizeCode = 1}, 2 * 2 * 1280,
                kLeftOut + "5120 bytes past the disk's last track; the image leaves them out (-t22 takes them in)\n"},
    LeftOutCase{"PastTheMostTracks", {"-o", "-t102", "-s5", "-l0"}, {.tracks = 102, .sectors = 5, .sizeCode = 0, .layout = kOneSided}, 640,
                kLeftOut + "640 bytes past the disk's last track; the image leaves them out\n"}),
    [](const auto& info) { return info.param.name; });

// On one console the error stream's empty line comes first, before the banner's end and the
// message, because every line is flushed as it ends.
TEST(SekpackConsole, StreamsInterleaveInOrder) {
    TempFolder folder;
    EXPECT_EQ(runWithOneStream(programPath("SEKPACK"), {"-t20", "-s5"}, folder.path()),
              "\nParameter -l missing.\n\n");
    EXPECT_EQ(runWithOneStream(programPath("SEKPACK"), {"-t20", "-s5", "-l1", "missing.raw", "out.dsk"},
                               folder.path()),
              kBanner + "\nCan't open source file: missing.raw\n\n");
    // The line about bytes left out stands between the banner and the result.
    writeFile(folder / "long.raw", Bytes(20 * 2 * 5 * 256 + 1, 0));
    EXPECT_EQ(runWithOneStream(programPath("SEKPACK"), {"-t20", "-s5", "-l1", "long.raw", "out.dsk"}, folder.path()),
              kBanner + "sekpack: long.raw has 1 bytes past the disk's last track; the image leaves them out\n" + kFinished);
}

}  // namespace
