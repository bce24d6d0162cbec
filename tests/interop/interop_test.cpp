// Images that independent tools read and write: libdsk (dsktrans, dskid, dskscan, dskform) and
// cpmtools built against it. Where the build found the tools when it was configured, a missing
// tool fails the case, so a machine that has them can never skip these silently; elsewhere the
// cases skip and say which tool is missing.
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/image_losses.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"

#include "dsk/disk_formats.hpp"
#include "dsk/disk_info.hpp"
#include "dsk/track_info.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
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

const std::vector<std::string> kLibdskTools{"dsktrans", "dskform", "dskid", "dskscan"};
const std::vector<std::string> kCpmTools{"dsktrans", "dskform", "mkfs.cpm", "cpmcp", "cpmls"};

// Skips the case where the tools are missing, or fails it where the build found them.
void needTools(const std::vector<std::string>& tools) {
    for (const std::string& tool : tools) {
        if (onPath(tool)) continue;
#ifdef SEK_INTEROP_TOOLS_FOUND
        FAIL() << tool << " was found when the build was configured and is missing now";
#else
        SEK_CANNOT_RUN("not installed: " << tool << " (Debian packages libdsk-utils, cpmtools)");
#endif
    }
}

// Two geometries libdsk has no name for, the extremes sekpack writes, defined for libdsk in the
// file it reads from the home folder. A track whose data rate an image leaves unknown, as
// sekpack's do, libdsk takes for high density once it holds more than a double-density track
// can, so the largest disk is defined as one.
constexpr const char* kLibdskrc =
    "[largest]\n"
    "description = 102 tracks, 2 sides, 29 x 1024\n"
    "sides = alt\ncylinders = 102\nheads = 2\nsectors = 29\nsecbase = 1\nsecsize = 1024\ndatarate = HD\n"
    "\n"
    "[small128]\n"
    "description = 20 tracks, 1 side, 5 x 128\n"
    "sides = alt\ncylinders = 20\nheads = 1\nsectors = 5\nsecbase = 1\nsecsize = 128\n";

// The home folder the tools run with; the programs under test keep the real one (a runner such
// as wine keeps its settings there).
const fs::path& toolHome() {
    static const TempFolder home;
    static const bool written = [] {
        const std::string text = kLibdskrc;
        writeFile(home / ".libdskrc", Bytes(text.begin(), text.end()));
        return true;
    }();
    (void)written;
    return home.path();
}

std::string run(const std::vector<std::string>& command, const TempFolder& folder) {
    std::vector<std::string> withHome{"env", "HOME=" + toolHome().string()};
    withHome.insert(withHome.end(), command.begin(), command.end());
    const RunResult result = runTool(withHome, folder.path());
    EXPECT_EQ(result.exitStatus, 0) << command.front() << " failed:\n" << result.out << result.err;
    return result.out;
}

RunResult runSekpack(const std::vector<std::string>& arguments, const TempFolder& folder) {
    return runProgram(programPath("SEKPACK"), arguments, folder.path());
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

// A libdsk format and the geometry this table expects of it; every case checks the geometry
// against the sector IDs of an image that libdsk lays out for the name.
struct Format {
    const char* name;
    int tracks;
    int sides;
    int sectors;
    int sizeCode;
    int firstSector;
    std::vector<int> targetOrder = {};  // sekpack -q; empty for 1, 2, 3, ...
    // dskid guesses the geometry from the boot sector, and for a few formats guesses wrong even
    // on the image that dskform writes itself.
    bool dskidNamesGeometry = true;
    bool standard = false;  // sekpack --standard
};

void PrintTo(const Format& format, std::ostream* os) { *os << format.name; }

std::string formatCaseName(const ::testing::TestParamInfo<Format>& info) {
    return std::string(info.param.name) + (info.param.targetOrder.empty() ? "" : "_interleaved") +
           (info.param.standard ? "_standard" : "");
}

// The IDs dskscan lists for the format, each track's sectors in the order given (by default the
// natural order from the first sector number).
std::string idsOf(const Format& f, const std::vector<int>& order = {}) {
    std::string ids;
    for (int c = 0; c < f.tracks; ++c) {
        for (int h = 0; h < f.sides; ++h) {
            for (int l = 0; l < f.sectors; ++l) {
                const int r = order.empty() ? f.firstSector + l : order[static_cast<std::size_t>(l)];
                ids += std::to_string(c) + "/" + std::to_string(h) + "/" + std::to_string(r) + "/" +
                       std::to_string(128 << f.sizeCode) + " ";
            }
        }
    }
    return ids;
}

// `image` (made by libdsk for the format) holds exactly the tracks, sides, sectors, sector
// numbers and sizes the table says: the table is libdsk's own definition of the name.
::testing::AssertionResult libdskDefines(const Format& f, const std::string& image, const TempFolder& folder) {
    const std::string ids = scannedIds(run({"dskscan", "-format", f.name, image}, folder));
    if (ids == idsOf(f)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "libdsk lays out " << f.name << " otherwise; it begins "
                                         << ids.substr(0, 120);
}

std::string listText(const std::vector<int>& numbers) {
    std::string text;
    for (int number : numbers) text += (text.empty() ? "" : ",") + std::to_string(number);
    return text;
}

std::vector<std::string> geometryArguments(const Format& f) {
    return {f.sides == 2 ? "-d" : "-o", "-t" + std::to_string(f.tracks), "-s" + std::to_string(f.sectors),
            "-l" + std::to_string(f.sizeCode)};
}

dsk::DiskGeometry rawGeometryOf(const Format& f, dsk::SideLayout twoSidedLayout = dsk::SideLayout::Alternated) {
    return {.tracks = f.tracks, .sectors = f.sectors, .sizeCode = f.sizeCode,
            .layout = f.sides == 2 ? twoSidedLayout : dsk::SideLayout::SingleSided};
}

const Format kLargest{"largest", 102, 2, 29, 3, 1, {}, false};
const Format kSmall128{"small128", 20, 1, 5, 0, 1, {}, false};

// ---------------------------------------------------------------------------------------------
// sekpack writes, libdsk reads.

class LibdskReadsSekpackImage : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override { needTools(kLibdskTools); }
};

TEST_P(LibdskReadsSekpackImage, SectorsIdsAndGeometry) {
    const Format& f = GetParam();
    TempFolder folder;
    run({"dskform", "-type", "edsk", "-pcdos", "-format", f.name, "libdsk.dsk"}, folder);
    ASSERT_TRUE(libdskDefines(f, "libdsk.dsk", folder));

    // A PC-DOS boot sector from libdsk itself tells dskid the geometry; every other sector says
    // where it belongs.
    run({"dskform", "-type", "raw", "-pcdos", "-format", f.name, "blank.raw"}, folder);
    const Bytes blank = readFile(folder / "blank.raw");
    Bytes raw = rawImage(rawGeometryOf(f));
    ASSERT_EQ(blank.size(), raw.size());
    std::copy_n(blank.begin(), std::size_t{128} << f.sizeCode, raw.begin());
    writeFile(folder / "disk.raw", raw);

    std::vector<std::string> arguments = geometryArguments(f);
    if (!f.targetOrder.empty()) arguments.push_back("-q" + listText(f.targetOrder));
    if (f.standard) arguments.push_back("--standard");
    arguments.insert(arguments.end(), {"disk.raw", "disk.dsk"});
    const RunResult packed = runSekpack(arguments, folder);
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;

    // libdsk finds every sector by its ID, so an interleaved image still reads back in order.
    run({"dsktrans", "-itype", f.standard ? "dsk" : "edsk", "-format", f.name, "-otype", "raw", "disk.dsk", "back.raw"}, folder);
    EXPECT_TRUE(sameBytes(readFile(folder / "back.raw"), raw));
    EXPECT_EQ(scannedIds(run({"dskscan", "-format", f.name, "disk.dsk"}, folder)), idsOf(f, f.targetOrder));

    std::map<std::string, std::string> ours = dskidReport(run({"dskid", "disk.dsk"}, folder));
    std::map<std::string, std::string> theirs = dskidReport(run({"dskid", "libdsk.dsk"}, folder));
    EXPECT_EQ(ours["Driver"], f.standard ? "CPCEMU .DSK driver" : "Extended .DSK driver");
    // sekpack leaves the data rate unknown, so dskid guesses one where libdsk records its own;
    // the driver was checked above.
    for (auto* report : {&ours, &theirs}) {
        report->erase("Data rate");
        report->erase("Driver");
    }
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
    Format{"ampro400s", 80, 1, 5, 3, 1, {}, false},
    kLargest,
    Format{"largest", 102, 2, 29, 3, 1, {1, 16, 2, 17, 3, 18, 4, 19, 5, 20, 6, 21, 7, 22, 8, 23, 9, 24, 10, 25,
                                         11, 26, 12, 27, 13, 28, 14, 29, 15}, false},
    kSmall128,
    // The same disks as standard images. libdsk's own standard image of an odd number of
    // 128-byte sectors gives the unpadded track length and cannot be read back; sekpack's can.
    Format{"pcw720", 80, 2, 9, 2, 1, {1, 3, 5, 7, 9, 2, 4, 6, 8}, true, true},
    Format{"largest", 102, 2, 29, 3, 1, {}, false, true},
    Format{"small128", 20, 1, 5, 0, 1, {}, false, true}), formatCaseName);

// libdsk knows three orders of the tracks of a two-sided disk in a flat file: alternating sides
// ("alt"), all of side 0 then all of side 1, both from track 0 ("outout"), and side 1 coming back
// from the last track ("outback"). sekpack's -e layout is "outout": the mgt800 format is defined
// so, and its logical order as well as the out-and-out raw driver give back the RAW image.
class ContinuousLayout : public ::testing::Test {
protected:
    void SetUp() override { needTools(kLibdskTools); }
};

TEST_F(ContinuousLayout, IsLibdskOutAndOut) {
    const Format f{"mgt800", 80, 2, 10, 2, 1};
    TempFolder folder;
    run({"dskform", "-type", "edsk", "-format", f.name, "libdsk.dsk"}, folder);
    ASSERT_TRUE(libdskDefines(f, "libdsk.dsk", folder));

    const Bytes raw = rawImage(rawGeometryOf(f, dsk::SideLayout::Continuous));
    writeFile(folder / "sides.raw", raw);
    std::vector<std::string> arguments = geometryArguments(f);
    arguments.front() = "-e";
    arguments.insert(arguments.end(), {"sides.raw", "disk.dsk"});
    const RunResult packed = runSekpack(arguments, folder);
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;
    for (const char* type : {"logical", "rawoo"}) {
        SCOPED_TRACE(type);
        fs::remove(folder / "back.raw");
        run({"dsktrans", "-itype", "edsk", "-format", f.name, "-otype", type, "disk.dsk", "back.raw"}, folder);
        EXPECT_TRUE(sameBytes(readFile(folder / "back.raw"), raw));
    }
}

// ---------------------------------------------------------------------------------------------
// A CP/M file system made by cpmtools survives the conversion, both ways.

struct CpmDisk {
    const char* diskdef;  // of cpmtools' diskdefs, whose "libdsk:format" names the format
    Format format;
};

void PrintTo(const CpmDisk& disk, std::ostream* os) { *os << disk.diskdef; }

std::string cpmCaseName(const ::testing::TestParamInfo<CpmDisk>& info) { return info.param.diskdef; }

// One record, several extents, and one byte: CP/M 3 keeps exact lengths.
std::map<std::string, Bytes> cpmFiles() {
    return {
        {"record.bin", sectorBytes(1, 0, 1, 128)},
        {"big.bin", concat({sectorBytes(2, 1, 3, 1024),
                            rawImage({.tracks = 20, .sectors = 5, .sizeCode = 2, .layout = dsk::SideLayout::SingleSided})})},
        {"one.txt", Bytes{'x'}},
    };
}

void copyFilesIn(const CpmDisk& disk, const std::vector<std::string>& image, const TempFolder& folder) {
    std::vector<std::string> command{"cpmcp", "-f", disk.diskdef};
    command.insert(command.end(), image.begin(), image.end());
    for (const auto& [name, bytes] : cpmFiles()) {
        writeFile(folder / name, bytes);
        command.push_back(name);
    }
    command.push_back("0:");
    run(command, folder);
}

// `image` is the type option (if any) and the image file.
void expectFilesCopiedOut(const CpmDisk& disk, const std::vector<std::string>& image, const TempFolder& folder) {
    std::vector<std::string> list{"cpmls", "-f", disk.diskdef};
    list.insert(list.end(), image.begin(), image.end());
    EXPECT_EQ(run(list, folder), "0:\nbig.bin\none.txt\nrecord.bin\n");
    fs::create_directory(folder / "out");
    std::vector<std::string> copy{"cpmcp", "-f", disk.diskdef};
    copy.insert(copy.end(), image.begin(), image.end());
    copy.insert(copy.end(), {"0:*", "out/"});
    run(copy, folder);
    for (const auto& [name, bytes] : cpmFiles()) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(sameBytes(readFile(folder / "out" / name), bytes));
    }
}

class CpmFilesSurviveSekpack : public ::testing::TestWithParam<CpmDisk> {
protected:
    void SetUp() override { needTools(kCpmTools); }
};

TEST_P(CpmFilesSurviveSekpack, ListedAndCopiedOutOfTheDskImage) {
    const CpmDisk& disk = GetParam();
    const Format& f = disk.format;
    TempFolder folder;
    run({"dskform", "-type", "edsk", "-format", f.name, "libdsk.dsk"}, folder);
    ASSERT_TRUE(libdskDefines(f, "libdsk.dsk", folder));

    // Unused sectors hold the filler that formatting leaves.
    const std::size_t rawSize = std::size_t(f.tracks * f.sides * f.sectors) << (7 + f.sizeCode);
    writeFile(folder / "disk.raw", Bytes(rawSize, 0xE5));
    run({"mkfs.cpm", "-f", disk.diskdef, "disk.raw"}, folder);
    copyFilesIn(disk, {"disk.raw"}, folder);

    std::vector<std::string> arguments = geometryArguments(f);
    arguments.insert(arguments.end(), {"disk.raw", "disk.dsk"});
    const RunResult packed = runSekpack(arguments, folder);
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;
    expectFilesCopiedOut(disk, {"-T", "edsk", "disk.dsk"}, folder);
}

INSTANTIATE_TEST_SUITE_P(Diskdefs, CpmFilesSurviveSekpack, ::testing::Values(
    CpmDisk{"pcw", {"pcw180", 40, 1, 9, 2, 1}},
    CpmDisk{"cf2dd", {"pcw720", 80, 2, 9, 2, 1}}), cpmCaseName);

// cpmtools writes the files into an Extended DSK image through libdsk, CPC disks numbering their
// sectors from 0x41 or 0xC1; the RAW image sekpeel makes holds the same file system.
class CpmFilesSurviveSekpeel : public ::testing::TestWithParam<CpmDisk> {
protected:
    void SetUp() override { needTools(kCpmTools); }
};

TEST_P(CpmFilesSurviveSekpeel, ListedAndCopiedOutOfTheRawImage) {
    const CpmDisk& disk = GetParam();
    TempFolder folder;
    // A freshly formatted disk is filled with E5, an empty CP/M directory.
    run({"dskform", "-type", "edsk", "-format", disk.format.name, "disk.dsk"}, folder);
    ASSERT_TRUE(libdskDefines(disk.format, "disk.dsk", folder));
    copyFilesIn(disk, {"-T", "edsk", "disk.dsk"}, folder);

    const RunResult peeled = runProgram(programPath("SEKPEEL"), {"disk.dsk", "disk.raw"}, folder.path());
    ASSERT_EQ(peeled.exitStatus, 0) << peeled.out;
    expectFilesCopiedOut(disk, {"-T", "raw", "disk.raw"}, folder);
}

INSTANTIATE_TEST_SUITE_P(Diskdefs, CpmFilesSurviveSekpeel, ::testing::Values(
    CpmDisk{"cpcdata", {"cpcdata", 40, 1, 9, 2, 0xC1}},
    CpmDisk{"cpcsys", {"cpcsys", 40, 1, 9, 2, 0x41}},
    CpmDisk{"cf2dd", {"pcw720", 80, 2, 9, 2, 1}}), cpmCaseName);

// ---------------------------------------------------------------------------------------------
// libdsk writes, sekpeel reads: the RAW image is the one dsktrans itself makes.

class SekpeelReadsLibdskImage : public ::testing::TestWithParam<Format> {
protected:
    void SetUp() override { needTools(kLibdskTools); }
};

TEST_P(SekpeelReadsLibdskImage, GivesTheRawImageDsktransGives) {
    const Format& f = GetParam();
    TempFolder folder;
    const Bytes raw = rawImage(rawGeometryOf(f));
    writeFile(folder / "in.raw", raw);
    run({"dsktrans", "-itype", "raw", "-format", f.name, "-otype", "edsk", "in.raw", "libdsk.dsk"}, folder);
    ASSERT_TRUE(libdskDefines(f, "libdsk.dsk", folder));
    run({"dsktrans", "-itype", "edsk", "-format", f.name, "-otype", "raw", "libdsk.dsk", "reference.raw"}, folder);
    const Bytes reference = readFile(folder / "reference.raw");
    ASSERT_TRUE(sameBytes(reference, raw)) << "libdsk's own round trip";

    const RunResult peeled = runProgram(programPath("SEKPEEL"), {"libdsk.dsk", "out.raw"}, folder.path());
    ASSERT_EQ(peeled.exitStatus, 0) << peeled.out;
    EXPECT_TRUE(sameBytes(readFile(folder / "out.raw"), reference));
}

INSTANTIATE_TEST_SUITE_P(Formats, SekpeelReadsLibdskImage, ::testing::Values(
    Format{"cpcdata", 40, 1, 9, 2, 0xC1},
    Format{"cpcsys", 40, 1, 9, 2, 0x41},
    Format{"pcw720", 80, 2, 9, 2, 1},
    Format{"pcw1440", 80, 2, 18, 2, 1},
    Format{"acorn640", 80, 2, 16, 1, 0},
    Format{"mgt800", 80, 2, 10, 2, 1},
    Format{"bbc200", 80, 1, 10, 1, 0},
    Format{"acorn1600", 80, 2, 10, 3, 0},
    Format{"ampro400d", 40, 2, 10, 2, 17},
    Format{"ampro800", 80, 2, 5, 3, 17},
    kLargest,
    kSmall128), formatCaseName);

// ---------------------------------------------------------------------------------------------
// sekpack --format=NAME, libdsk's dskform -format NAME.

// The image with only what sekpack writes of each block: the creator and the bytes that neither
// writer names for sekpack (libdsk's data rate and recording mode) become zero; the sector data
// stays as it is. A standard image keeps its magic and its one track size.
Bytes namedFieldsOnly(const Bytes& image) {
    dsk::Block block{};
    std::copy_n(image.begin(), block.size(), block.begin());
    const dsk::DecodedDiskInfo disk = dsk::decodeDiskInfo(block);
    const bool standard = !disk.magicMatches;
    dsk::DiskInfoBlock named{.creator = "", .tracks = disk.tracks, .sides = disk.sides, .trackSizes = disk.trackSizes};
    if (standard) named.standardTrackSize = static_cast<std::uint16_t>(block[0x32] | block[0x33] << 8);
    dsk::encodeDiskInfo(named, block);
    Bytes kept(block.begin(), block.end());
    std::size_t offset = block.size();
    for (std::size_t p = 0; p < dsk::trackBlockCount(disk) && offset + block.size() <= image.size(); ++p) {
        const std::size_t length = standard ? *named.standardTrackSize : std::size_t{disk.trackSizes[p]} * 256;
        std::copy_n(image.begin() + static_cast<std::ptrdiff_t>(offset), block.size(), block.begin());
        dsk::encodeTrackInfo(dsk::decodeTrackInfo(block).fields, block);
        kept.insert(kept.end(), block.begin(), block.end());
        const auto data = image.begin() + static_cast<std::ptrdiff_t>(offset + block.size());
        kept.insert(kept.end(), data, data + static_cast<std::ptrdiff_t>(std::min(length, image.size() - offset) - block.size()));
        offset += length;
    }
    return kept;
}

// A row of the table, as an Extended or as a standard image.
struct FormatRow {
    dsk::DiskFormat format;
    bool standard;
};

void PrintTo(const FormatRow& row, std::ostream* os) { *os << row.format.name << (row.standard ? " standard" : ""); }

std::vector<FormatRow> formatRows() {
    std::vector<FormatRow> rows;
    for (const bool standard : {false, true}) {
        for (const dsk::DiskFormat& format : dsk::diskFormats()) rows.push_back({format, standard});
    }
    return rows;
}

class FormatTable : public ::testing::TestWithParam<FormatRow> {
protected:
    void SetUp() override { needTools(kLibdskTools); }
};

// Every row of the table is the image dskform lays out for its name, Extended or standard: the
// same tracks, track size, sector numbers and sizes, GAP 3 and filler byte; the RAW image
// dsktrans takes out of it, with what dskform wrote into the sectors (a boot sector, a
// directory), gives the same data back.
TEST_P(FormatTable, IsTheImageDskformWrites) {
    const dsk::DiskFormat& f = GetParam().format;
    const std::string type = GetParam().standard ? "dsk" : "edsk";
    TempFolder folder;
    run({"dskform", "-type", type, "-format", std::string(f.name), "libdsk.dsk"}, folder);
    run({"dsktrans", "-itype", type, "-format", std::string(f.name), "-otype", "raw", "libdsk.dsk", "formatted.raw"}, folder);
    ASSERT_EQ(readFile(folder / "formatted.raw").size(), f.geometry.rawSize());
    std::vector<std::string> arguments{"--format=" + std::string(f.name), "formatted.raw", "sekpack.dsk"};
    if (GetParam().standard) arguments.push_back("--standard");
    const RunResult packed = runSekpack(arguments, folder);
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;
    const Bytes ours = readFile(folder / "sekpack.dsk");
    const Bytes theirs = readFile(folder / "libdsk.dsk");
    ASSERT_EQ(ours.size(), theirs.size());
    EXPECT_TRUE(sameBytes(namedFieldsOnly(ours), namedFieldsOnly(theirs)));
}

// libdsk reads every sector of sekpack's image back into the RAW image it came from, each
// sector's data its own, so that a sector lost, doubled or moved shows.
TEST_P(FormatTable, DsktransReadsItBackToTheSameRaw) {
    const dsk::DiskFormat& f = GetParam().format;
    const std::string type = GetParam().standard ? "dsk" : "edsk";
    TempFolder folder;
    const Bytes raw = rawImage(f.geometry);
    writeFile(folder / "disk.raw", raw);
    std::vector<std::string> arguments{"--format=" + std::string(f.name), "disk.raw", "disk.dsk"};
    if (GetParam().standard) arguments.push_back("--standard");
    const RunResult packed = runSekpack(arguments, folder);
    ASSERT_EQ(packed.exitStatus, 0) << packed.out;
    run({"dsktrans", "-itype", type, "-format", std::string(f.name), "-otype", "raw", "disk.dsk", "back.raw"}, folder);
    EXPECT_TRUE(sameBytes(readFile(folder / "back.raw"), raw));
}

INSTANTIATE_TEST_SUITE_P(Rows, FormatTable, ::testing::ValuesIn(formatRows()),
                         [](const auto& info) { return std::string(info.param.format.name) + (info.param.standard ? "_standard" : ""); });

// ---------------------------------------------------------------------------------------------
// Standard DSK images ("MV - CPCEMU Disk-File") that libdsk writes in each of its formats, with
// data that differs in every 128 bytes, so that a sector lost, cut or moved shows.
class SekpeelReadsLibdskStandardImage : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override { needTools(kLibdskTools); }
};

TEST_P(SekpeelReadsLibdskStandardImage, EverySectorArrivesInItsPlace) {
    const std::string& name = GetParam();
    TempFolder folder;
    run({"dskform", "-type", "raw", "-format", name, "blank.raw"}, folder);
    Bytes raw(fs::file_size(folder / "blank.raw"));
    for (std::size_t at = 0; at + 4 <= raw.size(); at += 4) {
        const std::size_t piece = at / 128;
        for (std::size_t k = 0; k < 4; ++k) raw[at + k] = static_cast<std::uint8_t>(piece >> (8 * k));
    }
    writeFile(folder / "in.raw", raw);
    run({"dsktrans", "-itype", "raw", "-format", name, "-otype", "dsk", "in.raw", "libdsk.dsk"}, folder);
    const Bytes image = readFile(folder / "libdsk.dsk");

    const RunResult peeled = runProgram(programPath("SEKPEEL"), {"--standard", "libdsk.dsk", "out.raw"}, folder.path());
    ASSERT_EQ(peeled.exitStatus, 0) << peeled.out << peeled.err;
    const Bytes out = readFile(folder / "out.raw");
    EXPECT_TRUE(sameBytes(out, raw)) << "libdsk lays the RAW image's sectors out in the order they are stored";
    // And as a reader written apart from the walk finds the sectors.
    const auto reading = readImageLosses(image);
    ASSERT_TRUE(reading && reading->complete && reading->blocksWithoutMagic == 0);
    Bytes stored;
    for (const ImageSector& s : reading->sectors) {
        stored.insert(stored.end(), image.begin() + static_cast<std::ptrdiff_t>(s.dataOffset),
                      image.begin() + static_cast<std::ptrdiff_t>(s.dataOffset + s.storedLength));
    }
    EXPECT_TRUE(sameBytes(out, stored));

    fs::remove(folder / "out.raw");
    const RunResult refused = runProgram(programPath("SEKPEEL"), {"libdsk.dsk", "out.raw"}, folder.path());
    EXPECT_EQ(refused.exitStatus, 5);
    EXPECT_EQ(refused.err, "sekpeel: libdsk.dsk is a standard DSK image; sekpeel --standard reads it\n");
    EXPECT_FALSE(fs::exists(folder / "out.raw"));
}

// Every format of dskform but myz80, an 8 MB hard disk that no floppy image holds.
INSTANTIATE_TEST_SUITE_P(Formats, SekpeelReadsLibdskStandardImage,
                         ::testing::Values("pcw180", "cpcsys", "cpcdata", "pcw720", "pcw1440", "ibm160", "ibm320",
                                           "ibm360", "ibm720", "ibm1200", "ibm1440", "acorn160", "acorn320", "acorn640",
                                           "acorn800", "acorn1600", "pcw800", "pcw200", "bbc100", "bbc200", "mbee400",
                                           "mgt800", "trdos640", "ampro200", "ampro400d", "ampro400s", "ampro800",
                                           "pcw1200", "pcpm320"),
                         [](const auto& info) { return info.param; });

}  // namespace
