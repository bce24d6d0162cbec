// Images that independent tools read and write: libdsk (dsktrans, dskid, dskscan, dskform) and
// cpmtools built against it. Every case skips when the tools are not installed.
#include "support/fixtures.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

bool onPath(const std::string& tool) {
    const char* path = std::getenv("PATH");
    std::istringstream folders(path ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');) {
        if (!folder.empty() && ::access((fs::path(folder) / tool).c_str(), X_OK) == 0) return true;
    }
    return false;
}

std::optional<std::string> firstMissing(const std::vector<std::string>& tools) {
    for (const std::string& tool : tools) {
        if (!onPath(tool)) return tool;
    }
    return std::nullopt;
}

const std::vector<std::string> kLibdskTools{"dsktrans", "dskform", "dskid", "dskscan"};
const std::vector<std::string> kCpmTools{"dsktrans", "mkfs.cpm", "cpmcp", "cpmls"};

// A byte-for-byte comparison that names the first difference rather than printing megabytes.
::testing::AssertionResult sameBytes(const Bytes& got, const Bytes& want) {
    if (got == want) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
    return ::testing::AssertionFailure() << "lengths " << got.size() << " and " << want.size()
                                         << ", first difference at byte " << at;
}

std::string run(const std::vector<std::string>& command, const TempFolder& folder) {
    const RunResult result = runTool(command, folder.path());
    EXPECT_EQ(result.exitStatus, 0) << command.front() << " failed:\n" << result.out << result.err;
    return result.out;
}

// "  Sector size:  512" and the like, whitespace squeezed, keyed by the text before the colon.
std::map<std::string, std::string> dskidReport(const std::string& text) {
    std::map<std::string, std::string> fields;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos) continue;
        auto squeeze = [](std::string part) {
            std::istringstream words(part);
            std::string word, joined;
            while (words >> word) joined += (joined.empty() ? "" : " ") + word;
            return joined;
        };
        fields[squeeze(line.substr(0, colon))] = squeeze(line.substr(colon + 1));
    }
    return fields;
}

// dskscan lists every sector ID it finds as "Cyl 00 Head 0 Sec 1 size 512", track by track, in
// the order the track holds them.
std::string scannedIds(const std::string& text) {
    std::istringstream lines(text);
    std::string ids;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string cyl, head, sec, size;
        int c = 0, h = 0, r = 0, bytes = 0;
        if (words >> cyl >> c >> head >> h >> sec >> r >> size >> bytes && cyl == "Cyl") {
            ids += std::to_string(c) + "/" + std::to_string(h) + "/" + std::to_string(r) + "/" +
                   std::to_string(bytes) + " ";
        }
    }
    return ids;
}

// A named libdsk format, its geometry as dskform lays it out.
struct Format {
    const char* name;
    int tracks;
    int sides;
    int sectors;
    int sizeCode;
    int firstSector;
    std::vector<int> targetOrder = {};  // sekpack -q; empty for 1, 2, 3, ...
    // libdsk guesses the geometry from the boot sector, and for a few formats guesses wrong even
    // on the image that dskform writes itself.
    bool dskidNamesGeometry = true;
};

void PrintTo(const Format& format, std::ostream* os) { *os << format.name; }

std::string listText(const std::vector<int>& numbers) {
    std::string text;
    for (int number : numbers) text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

std::vector<std::string> geometryArguments(const Format& f) {
    return {f.sides == 2 ? "-d" : "-o", "-t" + std::to_string(f.tracks), "-s" + std::to_string(f.sectors),
            "-l" + std::to_string(f.sizeCode)};
}

RawGeometry rawGeometryOf(const Format& f, dsk::SideLayout twoSidedLayout = dsk::SideLayout::Alternated) {
    return {.tracks = f.tracks, .sectors = f.sectors, .sizeCode = f.sizeCode,
            .layout = f.sides == 2 ? twoSidedLayout : dsk::SideLayout::SingleSided};
}

// ---------------------------------------------------------------------------------------------
// sekpack writes, libdsk reads.

class LibdskReadsSekpackImage : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override {
        if (auto missing = firstMissing(kLibdskTools)) GTEST_SKIP() << "not installed: " << *missing;
    }
};

TEST_P(LibdskReadsSekpackImage, SectorsIdsAndGeometry) {
    const Format& f = GetParam();
    TempFolder folder;
    // A PC-DOS boot sector from libdsk itself tells dskid the geometry; every other sector says
    // where it belongs.
    run({"dskform", "-type", "raw", "-pcdos", "-format", f.name, "blank.raw"}, folder);
    const Bytes blank = readFile(folder / "blank.raw");
    Bytes raw = rawImage(rawGeometryOf(f));
    ASSERT_EQ(blank.size(), raw.size()) << "the table's geometry is not libdsk's";
    std::copy_n(blank.begin(), std::size_t{128} << f.sizeCode, raw.begin());
    writeFile(folder / "disk.raw", raw);

    std::vector<std::string> arguments = geometryArguments(f);
    if (!f.targetOrder.empty()) arguments.push_back("-q" + listText(f.targetOrder));
    arguments.insert(arguments.end(), {"disk.raw", "disk.dsk"});
    const RunResult packed = runProgram(programPath("SEKPACK"), arguments, folder.path());
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;

    // libdsk finds every sector by its ID, so an interleaved image still reads back in order.
    run({"dsktrans", "-format", f.name, "-otype", "raw", "disk.dsk", "back.raw"}, folder);
    EXPECT_TRUE(sameBytes(readFile(folder / "back.raw"), raw));

    std::string ids;
    for (int c = 0; c < f.tracks; ++c) {
        for (int h = 0; h < f.sides; ++h) {
            for (int l = 0; l < f.sectors; ++l) {
                const int r = f.targetOrder.empty() ? l + 1 : f.targetOrder[static_cast<std::size_t>(l)];
                ids += std::to_string(c) + "/" + std::to_string(h) + "/" + std::to_string(r) + "/" +
                       std::to_string(128 << f.sizeCode) + " ";
            }
        }
    }
    EXPECT_EQ(scannedIds(run({"dskscan", "-format", f.name, "disk.dsk"}, folder)), ids);

    std::map<std::string, std::string> ours = dskidReport(run({"dskid", "disk.dsk"}, folder));
    run({"dskform", "-type", "edsk", "-pcdos", "-format", f.name, "libdsk.dsk"}, folder);
    std::map<std::string, std::string> theirs = dskidReport(run({"dskid", "libdsk.dsk"}, folder));
    EXPECT_EQ(ours["Driver"], "Extended .DSK driver");
    ours.erase("disk.dsk");
    theirs.erase("libdsk.dsk");
    EXPECT_EQ(ours, theirs) << "dskid tells sekpack's image from libdsk's own";
    if (f.dskidNamesGeometry) {
        EXPECT_EQ(ours["Cylinders"], std::to_string(f.tracks));
        EXPECT_EQ(ours["Heads"], std::to_string(f.sides));
        EXPECT_EQ(ours["Sectors"], std::to_string(f.sectors));
        EXPECT_EQ(ours["First sector"], "1");
        EXPECT_EQ(ours["Sector size"], std::to_string(128 << f.sizeCode));
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, LibdskReadsSekpackImage, ::testing::Values(
    Format{"pcw180", 40, 1, 9, 2, 1},
    Format{"ibm160", 40, 1, 8, 2, 1},
    Format{"ibm360", 40, 2, 9, 2, 1},
    Format{"pcw720", 80, 2, 9, 2, 1},
    Format{"pcw720", 80, 2, 9, 2, 1, {1, 3, 5, 7, 9, 2, 4, 6, 8}},
    Format{"pcw800", 80, 2, 10, 2, 1},
    Format{"ibm1200", 80, 2, 15, 2, 1},
    Format{"pcw1440", 80, 2, 18, 2, 1},
    Format{"trdos640", 80, 2, 16, 1, 1},
    Format{"ampro400s", 80, 1, 5, 3, 1, {}, false}),
    [](const ::testing::TestParamInfo<Format>& info) {
        return std::string(info.param.name) + (info.param.targetOrder.empty() ? "" : "_interleaved");
    });

// All of side 0, then all of side 1, both from track 0 up: libdsk's "out and out" raw layout.
TEST(LibdskReadsSekpackImage, ContinuousLayoutIsOutAndOut) {
    if (auto missing = firstMissing(kLibdskTools)) GTEST_SKIP() << "not installed: " << *missing;
    for (const Format& f : {Format{"pcw720", 80, 2, 9, 2, 1}, Format{"trdos640", 80, 2, 16, 1, 1}}) {
        SCOPED_TRACE(f.name);
        TempFolder folder;
        const Bytes raw = rawImage(rawGeometryOf(f, dsk::SideLayout::Continuous));
        writeFile(folder / "sides.raw", raw);
        std::vector<std::string> arguments = geometryArguments(f);
        arguments.front() = "-e";
        arguments.insert(arguments.end(), {"sides.raw", "disk.dsk"});
        const RunResult packed = runProgram(programPath("SEKPACK"), arguments, folder.path());
        ASSERT_EQ(packed.exitStatus, 0) << packed.out;
        run({"dsktrans", "-format", f.name, "-otype", "rawoo", "disk.dsk", "back.raw"}, folder);
        EXPECT_TRUE(sameBytes(readFile(folder / "back.raw"), raw));
    }
}

// ---------------------------------------------------------------------------------------------
// A CP/M file system made by cpmtools on a RAW image survives the conversion.

struct CpmDisk {
    const char* diskdef;  // of cpmtools' diskdefs; its libdsk format numbers sectors from 1
    Format format;
};

void PrintTo(const CpmDisk& disk, std::ostream* os) { *os << disk.diskdef; }

class CpmFilesSurvive : public ::testing::TestWithParam<CpmDisk> {
protected:
    void SetUp() override {
        if (auto missing = firstMissing(kCpmTools)) GTEST_SKIP() << "not installed: " << *missing;
    }
};

TEST_P(CpmFilesSurvive, ListedAndCopiedOutOfTheDskImage) {
    const CpmDisk& disk = GetParam();
    const Format& f = disk.format;
    TempFolder folder;
    // Unused sectors hold the filler that formatting leaves.
    const std::size_t rawSize = std::size_t(f.tracks * f.sides * f.sectors) << (7 + f.sizeCode);
    writeFile(folder / "disk.raw", Bytes(rawSize, 0xE5));
    run({"mkfs.cpm", "-f", disk.diskdef, "disk.raw"}, folder);

    // One record, several extents, and one byte: CP/M 3 keeps exact lengths.
    const std::map<std::string, Bytes> files{
        {"record.bin", sectorBytes(1, 0, 1, 128)},
        {"big.bin", concat({sectorBytes(2, 1, 3, 1024), rawImage({.tracks = 20, .sectors = 5, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided})})},
        {"one.txt", Bytes{'x'}},
    };
    std::vector<std::string> copyIn{"cpmcp", "-f", disk.diskdef, "disk.raw"};
    for (const auto& [name, bytes] : files) {
        writeFile(folder / name, bytes);
        copyIn.push_back(name);
    }
    copyIn.push_back("0:");
    run(copyIn, folder);

    std::vector<std::string> arguments = geometryArguments(f);
    arguments.insert(arguments.end(), {"disk.raw", "disk.dsk"});
    const RunResult packed = runProgram(programPath("SEKPACK"), arguments, folder.path());
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;

    EXPECT_EQ(run({"cpmls", "-f", disk.diskdef, "-T", "edsk", "disk.dsk"}, folder), "0:\nbig.bin\none.txt\nrecord.bin\n");
    fs::create_directory(folder / "out");
    run({"cpmcp", "-f", disk.diskdef, "-T", "edsk", "disk.dsk", "0:*", "out/"}, folder);
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameBytes(readFile(folder / "out" / name), bytes));
    }
}

INSTANTIATE_TEST_SUITE_P(Diskdefs, CpmFilesSurvive, ::testing::Values(
    CpmDisk{"pcw", {"pcw180", 40, 1, 9, 2, 1}},
    CpmDisk{"cf2dd", {"pcw720", 80, 2, 9, 2, 1}}),
    [](const ::testing::TestParamInfo<CpmDisk>& info) { return std::string(info.param.diskdef); });

// ---------------------------------------------------------------------------------------------
// libdsk writes, sekpeel reads: the RAW image is the one dsktrans itself makes.

class SekpeelReadsLibdskImage : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override {
        if (auto missing = firstMissing(kLibdskTools)) GTEST_SKIP() << "not installed: " << *missing;
    }
};

TEST_P(SekpeelReadsLibdskImage, GivesTheRawImageDsktransGives) {
    const Format& f = GetParam();
    TempFolder folder;
    const Bytes raw = rawImage(rawGeometryOf(f));
    writeFile(folder / "in.raw", raw);
    run({"dsktrans", "-itype", "raw", "-format", f.name, "-otype", "edsk", "in.raw", "libdsk.dsk"}, folder);
    run({"dsktrans", "-format", f.name, "-otype", "raw", "libdsk.dsk", "reference.raw"}, folder);
    const Bytes reference = readFile(folder / "reference.raw");
    ASSERT_TRUE(sameBytes(reference, raw)) << "libdsk's own round trip";

    const RunResult peeled = runProgram(programPath("SEKPEEL"), {"libdsk.dsk", "out.raw"}, folder.path());
    ASSERT_EQ(peeled.exitStatus, 0) << peeled.out;
    EXPECT_TRUE(sameBytes(readFile(folder / "out.raw"), reference));
    const std::string ids = scannedIds(run({"dskscan", "-format", f.name, "-last", "0", "libdsk.dsk"}, folder));
    EXPECT_TRUE(ids.starts_with("0/0/" + std::to_string(f.firstSector) + "/")) << "libdsk numbers them " << ids;
}

INSTANTIATE_TEST_SUITE_P(Formats, SekpeelReadsLibdskImage, ::testing::Values(
    Format{"cpcdata", 40, 1, 9, 2, 0xC1},
    Format{"cpcsys", 40, 1, 9, 2, 0x41},
    Format{"pcw720", 80, 2, 9, 2, 1},
    Format{"pcw1440", 80, 2, 18, 2, 1},
    Format{"acorn640", 80, 2, 16, 1, 0},
    Format{"bbc200", 80, 1, 10, 1, 0},
    Format{"acorn1600", 80, 2, 10, 3, 0},
    Format{"ampro800", 80, 2, 5, 3, 17}),
    [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.name); });

}  // namespace
