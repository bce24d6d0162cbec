// sekinfo's CP/M directory held to cpmtools: on disks that libdsk's dskform formats and cpmtools'
// cpmcp fills here (headers of each kind, every user, deleted files, a full disk, a PCW 720K disk
// of 16-bit block numbers), and on every corpus image cpmtools lists, sekinfo names the files
// cpmls names, with their sizes; the cpmcp command it prints copies them out.
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/image_losses.hpp"
#include "support/program_runner.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>
#include <numeric>
#include <ostream>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace testing_support;
using nlohmann::json;
namespace fs = std::filesystem;

bool installed(const std::string& tool) {
    return runTool({"sh", "-c", "command -v " + tool + " >/dev/null"}, ".").exitStatus == 0;
}

bool toolsInstalled() {
    for (const char* tool : {"dskform", "cpmcp", "cpmls", "cpmrm"}) {
        if (!installed(tool)) return false;
    }
    return true;
}

json describe(const fs::path& image, const fs::path& folder) {
    const RunResult run = runTool({builtProgramPath("SEKINFO"), "--json", image.string()}, folder);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return json::parse(run.out, nullptr, false);
}

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

using Listing = std::set<std::tuple<int, std::string, std::uint64_t>>;  // user, name, bytes

// What `cpmls -l` prints: "U:" before each user's files, then "-rw-rw-rw-  SIZE Mon DD YYYY  name".
Listing cpmlsListing(const std::string& output) {
    Listing listing;
    std::istringstream lines(output);
    std::string line;
    int user = -1;
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == ':' && line.find(' ') == std::string::npos) {
            user = std::stoi(line);
            continue;
        }
        std::istringstream words(line);
        std::string mode, month, day, year;
        std::uint64_t size = 0;
        if (!(words >> mode >> size >> month >> day >> year)) continue;
        std::string name;
        std::getline(words, name);
        listing.insert({user, name.substr(std::min(name.size(), std::size_t{2})), size});
    }
    return listing;
}

// sekinfo's files, escaped bytes written back as cpmls writes them.
Listing sekinfoListing(const json& directory) {
    Listing listing;
    for (const json& file : directory.at("files")) {
        std::string name = file.at("name").get<std::string>();
        for (std::size_t at = name.find("\\x"); at != std::string::npos; at = name.find("\\x", at + 1)) {
            name.replace(at, 4, 1, static_cast<char>(std::stoi(name.substr(at + 2, 2), nullptr, 16)));
        }
        listing.insert({file.at("user").get<int>(), lower(name), file.at("bytes").get<std::uint64_t>()});
    }
    return listing;
}

bool listedWithoutFault(const json& directory) { return directory.at("problems").empty(); }

// Runs the printed cpmcp command in `folder` and checks that every file sekinfo lists comes out
// with its size; returns the copied files by lower-case name.
void checkCopyCommand(const json& report, const fs::path& folder) {
    const json format = report.value("disk_format", json::object());
    if (!format.contains("copy_command")) return;
    const std::vector<std::string> command = format.at("copy_command").get<std::vector<std::string>>();
    ASSERT_GE(command.size(), 7u);
    EXPECT_EQ(command[0], "cpmcp");
    const fs::path target = folder / command.back();
    fs::remove_all(target);
    fs::create_directories(target);
    const RunResult copy = runTool(command, folder);
    EXPECT_EQ(copy.exitStatus, 0) << copy.err;
    std::set<std::pair<std::string, std::uint64_t>> copied;
    for (const auto& file : fs::directory_iterator(target)) copied.insert({lower(file.path().filename().string()), fs::file_size(file)});
    std::set<std::pair<std::string, std::uint64_t>> listed;
    for (const auto& [user, name, bytes] : sekinfoListing(report.at("directory"))) listed.insert({name, bytes});
    EXPECT_EQ(copied, listed);
    fs::remove_all(target);
}

// The first sector of track 0 holds a format record with E5 after its ten bytes, as dskform
// writes it; a +3 writes zeros there, which is what sekinfo takes for the record.
void zeroFormatRecordTail(const fs::path& image) {
    Bytes bytes = readFile(image);
    const auto reading = readImageLosses(bytes);
    ASSERT_TRUE(reading);
    for (const ImageSector& sector : reading->sectors) {
        if (sector.block != 0 || sector.r != 1) continue;
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(sector.dataOffset + 10), 6, std::uint8_t{0});
    }
    writeFile(image, bytes);
}

Bytes amsdosFile(std::uint8_t type, std::size_t bodyLength) {
    Bytes file(128 + bodyLength, 0);
    file[0x12] = type;
    file[0x15] = 0x70;
    file[0x16] = 0x01;
    file[0x1A] = 0x00;
    file[0x1B] = 0x40;
    file[0x18] = bodyLength & 0xFF;
    file[0x19] = (bodyLength >> 8) & 0xFF;
    file[0x40] = bodyLength & 0xFF;
    file[0x41] = (bodyLength >> 8) & 0xFF;
    const unsigned sum = std::accumulate(file.begin(), file.begin() + 0x43, 0u);
    file[0x43] = sum & 0xFF;
    file[0x44] = (sum >> 8) & 0xFF;
    for (std::size_t i = 128; i < file.size(); ++i) file[i] = static_cast<std::uint8_t>(i * 7);
    return file;
}

Bytes plus3File(std::uint8_t type, std::uint16_t parameter, std::size_t bodyLength) {
    Bytes file(128 + bodyLength, 0);
    const std::string signature = "PLUS3DOS\x1A\x01";
    std::copy(signature.begin(), signature.end(), file.begin());
    const std::uint32_t total = static_cast<std::uint32_t>(file.size());
    for (int i = 0; i < 4; ++i) file[11 + i] = (total >> (8 * i)) & 0xFF;
    file[15] = type;
    file[16] = bodyLength & 0xFF;
    file[17] = (bodyLength >> 8) & 0xFF;
    file[18] = parameter & 0xFF;
    file[19] = parameter >> 8;
    file[127] = static_cast<std::uint8_t>(std::accumulate(file.begin(), file.begin() + 127, 0u));
    return file;
}

Bytes plainFile(std::size_t length, int seed) {
    Bytes file(length);
    for (std::size_t i = 0; i < length; ++i) file[i] = static_cast<std::uint8_t>(i * 31 + seed);
    return file;
}

struct ToolDisk {
    std::string name;
    std::string dskformFormat;
    std::string diskdef;
    bool formatRecord = false;  // the +3/PCW record in sector 01 names the format
};

class DirectoryFixture {
public:
    DirectoryFixture(const ToolDisk& disk, const fs::path& folder) : disk_(disk), folder_(folder) {
        EXPECT_EQ(runTool({"dskform", "-type", "edsk", "-format", disk.dskformFormat, "disk.dsk"}, folder).exitStatus, 0);
        if (disk.formatRecord) zeroFormatRecordTail(folder / "disk.dsk");
    }
    void put(const std::string& target, const Bytes& bytes) {
        const std::string local = "file" + std::to_string(count_++);
        writeFile(folder_ / local, bytes);
        const RunResult run = runTool({"cpmcp", "-f", disk_.diskdef, "-T", "edsk", "disk.dsk", local, target}, folder_);
        EXPECT_EQ(run.exitStatus, 0) << target << ": " << run.err;
        fs::remove(folder_ / local);
    }
    void remove(const std::string& target) {
        const RunResult run = runTool({"cpmrm", "-f", disk_.diskdef, "-T", "edsk", "disk.dsk", target}, folder_);
        EXPECT_EQ(run.exitStatus, 0) << target << ": " << run.err;
    }
    Listing cpmls() const {
        const RunResult run = runTool({"cpmls", "-l", "-f", disk_.diskdef, "-T", "edsk", "disk.dsk"}, folder_);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        return cpmlsListing(run.out);
    }

private:
    ToolDisk disk_;
    fs::path folder_;
    int count_ = 0;
};

const json* fileNamed(const json& files, const std::string& name) {
    for (const json& file : files) {
        if (file.at("name") == name) return &file;
    }
    return nullptr;
}

TEST(SekinfoDirectory, HeadersUsersAndDeletedFilesOnACpcDataDisk) {
    if (!toolsInstalled()) SEK_CANNOT_RUN("libdsk-utils or cpmtools is not installed");
    TempFolder folder;
    DirectoryFixture disk({"cpc-data", "cpcdata", "cpcdata"}, folder.path());
    disk.put("0:basic.bas", amsdosFile(0, 300));
    disk.put("0:locked.bas", amsdosFile(1, 300));
    disk.put("0:code.bin", amsdosFile(2, 40000));  // three extents
    disk.put("0:kept.txt", plainFile(100, 2));
    for (int user = 1; user <= 15; ++user) disk.put(std::to_string(user) + ":u" + std::to_string(user) + ".dat", plainFile(200, user));
    // cpmcp writes a new file into the first free entry and the first free blocks: reuse.bin
    // takes first.bin's entry and both blocks, so gone.bin's entry stays, its block in use.
    disk.put("0:late.bin", plainFile(2000, 4));
    disk.put("0:first.bin", plainFile(1000, 1));
    disk.put("0:gone.bin", plainFile(1000, 6));
    disk.remove("0:first.bin");
    disk.remove("0:gone.bin");
    disk.put("0:reuse.bin", plainFile(2000, 3));
    disk.remove("0:late.bin");  // its blocks free, its entry kept

    const json report = describe(folder / "disk.dsk", folder.path());
    ASSERT_TRUE(report.contains("directory")) << report.dump();
    const json& directory = report.at("directory");
    EXPECT_TRUE(listedWithoutFault(directory)) << directory.dump();
    EXPECT_EQ(sekinfoListing(directory), disk.cpmls());
    const json& files = directory.at("files");
    const std::vector<std::tuple<std::string, int, std::string>> headers{
        {"BASIC.BAS", 0, "BASIC"}, {"LOCKED.BAS", 1, "protected BASIC"}, {"CODE.BIN", 2, "binary"}};
    for (const auto& [name, type, typeName] : headers) {
        const json* file = fileNamed(files, name);
        ASSERT_TRUE(file) << name;
        const json& header = file->at("header");
        ASSERT_TRUE(header.is_object()) << name;
        EXPECT_EQ(header.at("kind"), "amsdos");
        EXPECT_EQ(header.at("type"), type);
        EXPECT_EQ(header.at("type_name"), typeName);
        EXPECT_EQ(header.at("load"), 0x0170);
        EXPECT_EQ(header.at("entry"), 0x4000);
    }
    EXPECT_EQ(fileNamed(files, "CODE.BIN")->at("header").at("length"), 40000);
    EXPECT_TRUE(fileNamed(files, "KEPT.TXT")->at("header").is_null());
    const json& deleted = directory.at("deleted");
    ASSERT_TRUE(fileNamed(deleted, "GONE.BIN") && fileNamed(deleted, "LATE.BIN")) << deleted.dump();
    EXPECT_FALSE(fileNamed(deleted, "GONE.BIN")->at("recoverable").get<bool>());
    EXPECT_TRUE(fileNamed(deleted, "LATE.BIN")->at("recoverable").get<bool>());
    EXPECT_EQ(directory.at("entries_used"), 3 + 3 + 15 + 1);  // code.bin takes three entries
    EXPECT_EQ(directory.at("entries_total"), 64);
    checkCopyCommand(report, folder.path());
}

struct DiskCase {
    ToolDisk disk;
    std::size_t dataBlocks;  // of the file system, the directory's included
    std::size_t blockSize;
    std::size_t directoryBlocks;
    std::string rawFormatBy;  // how sekinfo tells the format of the RAW image: dskform writes a
                              // format record on the CPC system disk's first sector too
};

void PrintTo(const DiskCase& c, std::ostream* out) { *out << c.disk.name; }

class SekinfoDirectoryFormat : public testing::TestWithParam<DiskCase> {};

// Files of +3DOS headers where the format is a +3's, then one file to the disk's last block.
TEST_P(SekinfoDirectoryFormat, ListsWhatCpmtoolsWroteUpToAFullDisk) {
    if (!toolsInstalled()) SEK_CANNOT_RUN("libdsk-utils or cpmtools is not installed");
    const DiskCase& c = GetParam();
    TempFolder folder;
    DirectoryFixture disk(c.disk, folder.path());
    disk.put("0:screen.scr", plus3File(3, 16384, 6912));
    disk.put("0:loader", plus3File(0, 10, 200));
    const auto blocksOf = [&](std::size_t bytes) { return (bytes + c.blockSize - 1) / c.blockSize; };
    const std::size_t used = blocksOf(128 + 6912) + blocksOf(128 + 200);
    const std::size_t rest = (c.dataBlocks - c.directoryBlocks - used) * c.blockSize;
    disk.put("0:fill.dat", plainFile(rest, 5));

    const json report = describe(folder / "disk.dsk", folder.path());
    ASSERT_TRUE(report.contains("directory")) << report.dump();
    const json& directory = report.at("directory");
    EXPECT_TRUE(listedWithoutFault(directory)) << directory.dump();
    EXPECT_EQ(sekinfoListing(directory), disk.cpmls());
    EXPECT_EQ(directory.at("free_bytes"), 0);
    const json* screen = fileNamed(directory.at("files"), "SCREEN.SCR");
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->at("header"),
              json({{"kind", "plus3dos"}, {"type", 3}, {"type_name", "code"}, {"load", 16384}, {"entry", nullptr}, {"length", 6912}}));
    EXPECT_EQ(fileNamed(directory.at("files"), "LOADER")->at("header").at("load"), 10);
    checkCopyCommand(report, folder.path());

    // The RAW image sekpeel writes of it: the same files, the format told by the record or by the
    // one format of that size whose directory lists them.
    ASSERT_EQ(runTool({builtProgramPath("SEKPEEL"), "disk.dsk", "disk.raw"}, folder.path()).exitStatus, 0);
    const json raw = describe(folder / "disk.raw", folder.path());
    ASSERT_TRUE(raw.contains("directory")) << raw.dump();
    EXPECT_EQ(raw.at("directory"), directory);
    EXPECT_EQ(raw.at("directory_format"),
              json({{"format", c.disk.dskformFormat}, {"by", c.rawFormatBy}}));
}

INSTANTIATE_TEST_SUITE_P(Formats, SekinfoDirectoryFormat,
                         testing::Values(DiskCase{{"CpcData", "cpcdata", "cpcdata"}, 180, 1024, 2, "only-listing"},
                                         DiskCase{{"CpcSystem", "cpcsys", "cpcsys"}, 171, 1024, 2, "format-record"},
                                         DiskCase{{"Plus3", "pcw180", "pcw", true}, 175, 1024, 2, "format-record"},
                                         DiskCase{{"Pcw720", "pcw720", "cf2dd", true}, 357, 2048, 4, "format-record"}),
                         [](const testing::TestParamInfo<DiskCase>& info) { return info.param.disk.name; });

// A RAW image has no sector IDs: a blank disk lists the same, empty, under every format of its size,
// so none is told and no directory is claimed.
TEST(SekinfoDirectory, ABlankRawImageNamesNoFormat) {
    TempFolder folder;
    writeFile(folder / "blank.raw", Bytes(184320, 0xE5));
    const json report = describe(folder / "blank.raw", folder.path());
    EXPECT_FALSE(report.contains("directory")) << report.dump();
    EXPECT_FALSE(report.contains("directory_format")) << report.dump();
}

// The keys other programs rely on, exactly.
TEST(SekinfoDirectory, JsonKeysAreExactlyThose) {
    if (!toolsInstalled()) SEK_CANNOT_RUN("libdsk-utils or cpmtools is not installed");
    TempFolder folder;
    DirectoryFixture disk({"cpc-data", "cpcdata", "cpcdata"}, folder.path());
    disk.put("0:code.bin", amsdosFile(2, 100));
    disk.put("0:gone", plainFile(10, 1));
    disk.remove("0:gone");
    const json directory = describe(folder / "disk.dsk", folder.path()).at("directory");
    const auto keys = [](const json& object) {
        std::set<std::string> names;
        for (const auto& item : object.items()) names.insert(item.key());
        return names;
    };
    EXPECT_EQ(keys(directory), (std::set<std::string>{"files", "deleted", "entries_used", "entries_total", "free_bytes", "problems"}));
    const std::set<std::string> fileKeys{"user", "name", "records", "bytes", "blocks", "read_only", "system", "archived", "header"};
    ASSERT_EQ(directory.at("files").size(), 1u);
    EXPECT_EQ(keys(directory.at("files")[0]), fileKeys);
    EXPECT_EQ(keys(directory.at("files")[0].at("header")),
              (std::set<std::string>{"kind", "type", "type_name", "load", "entry", "length"}));
    std::set<std::string> deletedKeys = fileKeys;
    deletedKeys.insert("recoverable");
    ASSERT_EQ(directory.at("deleted").size(), 1u);
    EXPECT_EQ(keys(directory.at("deleted")[0]), deletedKeys);
}

// A fault named in the text report, and no cpmcp line where cpmtools would read the disk otherwise.
TEST(SekinfoDirectory, ABlockOfTwoFilesIsNamedAndGivesNoCopyCommand) {
    if (!toolsInstalled()) SEK_CANNOT_RUN("libdsk-utils or cpmtools is not installed");
    TempFolder folder;
    DirectoryFixture disk({"cpc-data", "cpcdata", "cpcdata"}, folder.path());
    disk.put("0:first.bin", plainFile(500, 1));
    disk.put("0:second.bin", plainFile(500, 2));
    // The second entry's block made the first's: the directory is the first sector, C1.
    Bytes bytes = readFile(folder / "disk.dsk");
    const auto reading = readImageLosses(bytes);
    ASSERT_TRUE(reading);
    for (const ImageSector& sector : reading->sectors) {
        if (sector.block == 0 && sector.r == 0xC1) bytes[sector.dataOffset + 32 + 16] = bytes[sector.dataOffset + 16];
    }
    writeFile(folder / "disk.dsk", bytes);
    const RunResult text = runTool({builtProgramPath("SEKINFO"), "disk.dsk"}, folder.path());
    EXPECT_NE(text.out.find("    0:SECOND.BIN and 0:FIRST.BIN both name block 2\n"), std::string::npos) << text.out;
    EXPECT_EQ(text.out.find("cpmcp"), std::string::npos) << text.out;
}

// Every corpus image with a CP/M directory: where sekinfo lists it without a fault and cpmtools
// lists it, the two agree; every cpmcp command printed copies the files listed.
TEST(SekinfoDirectory, CorpusListingsAreThoseOfCpmls) {
    const fs::path corpus = SEK_DSK_CORPUS;
    if (!fs::is_directory(corpus)) GTEST_SKIP() << "no disk image corpus at " << corpus;
    if (!toolsInstalled()) SEK_CANNOT_RUN("libdsk-utils or cpmtools is not installed");
    TempFolder folder;
    int compared = 0;
    for (const auto& entry : fs::directory_iterator(corpus)) {
        const fs::path image = entry.path();
        SCOPED_TRACE(image.filename().string());
        const json report = describe(image, folder.path());
        if (!report.contains("directory")) continue;
        const json& directory = report.at("directory");
        const std::string diskdef = report.at("disk_format").value("cpmtools", "");
        if (diskdef.empty() || !listedWithoutFault(directory)) continue;
        const std::string type = report.at("kind") == "extended-dsk" ? "edsk" : "dsk";
        const RunResult listed = runTool({"cpmls", "-l", "-f", diskdef, "-T", type, image.string()}, folder.path());
        if (listed.exitStatus != 0) {
            EXPECT_FALSE(report.at("disk_format").contains("copy_command")) << "cpmtools cannot read it: " << listed.err;
            continue;
        }
        EXPECT_EQ(sekinfoListing(directory), cpmlsListing(listed.out));
        checkCopyCommand(report, folder.path());
        ++compared;
    }
    std::cout << "  " << compared << " corpus images listed as cpmls lists them\n";
}

}  // namespace
