// Every dsktrans, cpmls and sekpack --format command sekinfo prints is run, and must do what sekinfo
// says of it; every disk format it names is named by track 0 as a second reader sees it. Over the
// disk image corpus, the fuzz seeds and images built here. The tools come from libdsk-utils and
// cpmtools: where one is missing, the claims that need it are checked no further than the report.
#include "support/cannot_run.hpp"
#include "support/fixtures.hpp"
#include "support/image_losses.hpp"
#include "support/program_runner.hpp"

#include "dsk/disk_formats.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace testing_support;
using nlohmann::json;

bool installed(const std::string& tool) {
    return runTool({"sh", "-c", "command -v " + tool + " >/dev/null"}, ".").exitStatus == 0;
}

// The tools the claims are run with: a missing one leaves its claims unchecked, which under
// continuous integration is a failure.
void noteMissingTools() {
    for (const std::string tool : {"dsktrans", "dskform", "cpmls"}) {
        if (installed(tool)) continue;
        if (everyCheckMustRun()) ADD_FAILURE() << tool << " is not installed; under CI=true every check must run";
        std::cout << "  " << tool << " is not installed: the commands that need it are not run\n";
    }
}

RunResult runPrinted(const std::vector<std::string>& words, const std::filesystem::path& folder) {
    std::vector<std::string> command = words;
    if (command.front() == "sekpack") command.front() = builtProgramPath("SEKPACK");
    if (command.front() == "sekpeel") command.front() = builtProgramPath("SEKPEEL");
    return runTool(command, folder);
}

json describe(const std::string& file, const std::filesystem::path& folder) {
    const RunResult run = runTool({builtProgramPath("SEKINFO"), "--json", file}, folder);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    return json::parse(run.out, nullptr, false);
}

// The first 512 bytes of the lowest-numbered sector of track 0, side 0, with the IDs of that track.
struct TrackZero {
    std::vector<int> ids;
    bool all512 = true;
    Bytes lowest;
};

TrackZero trackZeroOf(const Bytes& image, const ImageReading& reading) {
    TrackZero zero;
    const ImageSector* lowest = nullptr;
    for (const ImageSector& s : reading.sectors) {
        if (s.block != 0) continue;
        zero.ids.push_back(s.r);
        zero.all512 = zero.all512 && s.size == 512 && s.storedLength >= 512;
        if (!lowest || s.r < lowest->r) lowest = &s;
    }
    if (lowest && lowest->dataOffset + 512 <= image.size()) {
        zero.lowest.assign(image.begin() + static_cast<std::ptrdiff_t>(lowest->dataOffset),
                           image.begin() + static_cast<std::ptrdiff_t>(lowest->dataOffset + 512));
    }
    return zero;
}

bool idsAre(std::vector<int> ids, int first) {
    std::sort(ids.begin(), ids.end());
    std::vector<int> expected;
    for (int k = 0; k < 9; ++k) expected.push_back(first + k);
    return ids == expected;
}

// The disk format sekinfo names, held against track 0 as the second reader sees it.
void checkDiskFormat(const json& report, const Bytes& image) {
    if (!report.contains("disk_format")) return;
    const std::string format = report["disk_format"]["format"];
    const auto reading = readImageLosses(image);
    ASSERT_TRUE(reading.has_value());
    const TrackZero zero = trackZeroOf(image, *reading);
    EXPECT_TRUE(zero.all512) << format;
    ASSERT_EQ(zero.lowest.size(), 512u) << format;
    const Bytes& s = zero.lowest;
    auto zeroAt = [&](std::size_t from, std::size_t to) {
        return std::all_of(s.begin() + static_cast<std::ptrdiff_t>(from), s.begin() + static_cast<std::ptrdiff_t>(to),
                           [](std::uint8_t b) { return b == 0; });
    };
    if (format == "cpc-data") {
        EXPECT_TRUE(idsAre(zero.ids, 0xC1));
    } else if (format == "cpc-system") {
        EXPECT_TRUE(idsAre(zero.ids, 0x41));
    } else {
        EXPECT_TRUE(idsAre(zero.ids, 0x01)) << format;
        if (format == "plus3-pcw-180k") {
            EXPECT_EQ(Bytes(s.begin(), s.begin() + 8), (Bytes{0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02}));
            EXPECT_TRUE(zeroAt(10, 15));
        } else if (format == "pcw-720k") {
            EXPECT_EQ(Bytes(s.begin(), s.begin() + 8), (Bytes{0x03, 0x81, 0x50, 0x09, 0x02, 0x01, 0x04, 0x04}));
            EXPECT_TRUE(zeroAt(10, 15));
        } else if (format == "plus3-180k-default") {
            EXPECT_TRUE(std::all_of(s.begin(), s.end(), [](std::uint8_t b) { return b == 0xE5; }));
        } else {
            ASSERT_EQ(format, "ibm-pc");
            EXPECT_TRUE(s[0] == 0xE9 || s[0] == 0xEB);
            EXPECT_EQ(s[510], 0x55);
            EXPECT_EQ(s[511], 0xAA);
        }
    }
}

// A standard image: its one track size and the length it gives, read apart from dsk/; sekpeel
// --standard reads it, and no command of another tool is offered to make it Extended.
void checkStandard(const json& report, const std::string& file, const Bytes& image) {
    EXPECT_FALSE(report.contains("convert")) << file;
    if (!report["disk_info_complete"]) {
        EXPECT_LT(image.size(), 256u);
        return;
    }
    const std::uint64_t trackSize = image[0x32] | (image[0x33] << 8);
    EXPECT_EQ(report["track_size"].get<std::uint64_t>(), trackSize);
    EXPECT_EQ(report["table_size"].get<std::uint64_t>(), 256 + trackSize * image[0x30] * image[0x31]);
    const std::vector<std::string> plain = report["sekpeel"]["plain_command"];
    EXPECT_EQ(plain.at(1), "--standard") << file;
}

// The cpmls command: the sekpeel command it follows gives status 0, and cpmtools lists from the
// RAW what it lists from the image itself where libdsk reads that.
void checkListCommand(const json& report, const std::string& file, const std::filesystem::path& folder,
                      std::map<std::string, int>& ran) {
    if (!report.contains("disk_format") || !report["disk_format"].contains("list_command")) return;
    const std::vector<std::string> list = report["disk_format"]["list_command"];
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1], "-f");
    EXPECT_EQ(list[2], report["disk_format"]["cpmtools"]);
    const json& peel = report["sekpeel"];
    std::vector<std::string> peelCommand = peel.value("plain_command", std::vector<std::string>{"sekpeel", file, list.back()});
    if (peel.contains("command")) peelCommand = peel["command"].get<std::vector<std::string>>();
    EXPECT_EQ(peelCommand.back(), list.back());
    const RunResult peeled = runPrinted(peelCommand, folder);
    ASSERT_EQ(peeled.exitStatus, 0) << file << ": " << peeled.out;
    if (!installed("cpmls")) return;
    const RunResult listed = runTool(list, folder);
    ++ran["cpmls"];
    EXPECT_EQ(listed.exitStatus, 0) << file << ": " << listed.err;
    const RunResult direct = runTool({"cpmls", "-f", list[2], "-T", "edsk", file}, folder);
    if (direct.exitStatus == 0) {
        EXPECT_EQ(listed.out, direct.out) << file;
    }
}

// Each common format of the RAW's size with its sekpack --format command: the image made has the
// format's sector numbers, GAP 3 and filler (those dskform writes), and sekpeel gives the RAW back.
// The nearest formats carry no command, only how many bytes differ.
void checkRaw(const json& report, const std::string& file, const Bytes& raw, const std::filesystem::path& folder,
              std::map<std::string, int>& ran) {
    if (report.contains("nearest")) {
        for (const json& near : report["nearest"]) {
            EXPECT_FALSE(near.contains("command")) << file;
            const std::uint64_t size = near["raw_size"];
            if (near.contains("bytes_short")) {
                EXPECT_EQ(size - raw.size(), near["bytes_short"].get<std::uint64_t>());
            } else {
                EXPECT_EQ(raw.size() - size, near["bytes_over"].get<std::uint64_t>());
            }
        }
    }
    if (!report.contains("geometries")) return;
    for (const json& geometry : report["geometries"]) {
        if (!geometry.contains("libdsk")) continue;
        const std::string name = geometry["libdsk"];
        const std::vector<std::string> command = geometry["command"];
        ASSERT_EQ(command, (std::vector<std::string>{"sekpack", "--format=" + name, command[2], command[3]}));
        std::filesystem::remove(folder / command[3]);
        const RunResult packed = runPrinted(command, folder);
        ++ran["sekpack --format"];
        ASSERT_EQ(packed.exitStatus, 0) << file << " " << name << ": " << packed.out;
        const Bytes made = readFile(folder / command[3]);
        const RunResult peeled = runPrinted({"sekpeel", command[3], "back.raw"}, folder);
        EXPECT_EQ(peeled.exitStatus, 0) << name;
        EXPECT_TRUE(readFile(folder / "back.raw") == raw) << file << " " << name;
        if (!installed("dskform")) continue;
        ASSERT_EQ(runTool({"dskform", "-type", "edsk", "-format", name, "formatted.dsk"}, folder).exitStatus, 0) << name;
        const Bytes formatted = readFile(folder / "formatted.dsk");
        const auto ours = readImageLosses(made);
        const auto theirs = readImageLosses(formatted);
        ASSERT_TRUE(ours && theirs) << name;
        ASSERT_EQ(ours->sectors.size(), theirs->sectors.size()) << name;
        for (std::size_t i = 0; i < ours->sectors.size(); ++i) {
            const ImageSector& a = ours->sectors[i];
            const ImageSector& b = theirs->sectors[i];
            EXPECT_EQ(std::tie(a.block, a.c, a.h, a.r, a.n), std::tie(b.block, b.c, b.h, b.r, b.n)) << name << " sector " << i;
        }
        // GAP 3 and filler of every Track-Info block, at their places in the two files.
        auto trackBytes = [](const Bytes& image) {
            std::vector<std::pair<int, int>> bytes;
            std::size_t at = 256;
            for (std::size_t p = 0; p < 204 && image[0x34 + p] != 0; ++p) {
                bytes.emplace_back(image[at + 0x16], image[at + 0x17]);
                at += std::size_t{image[0x34 + p]} * 256;
            }
            return bytes;
        };
        EXPECT_EQ(trackBytes(made), trackBytes(formatted)) << name;
    }
}

struct Tally {
    std::map<std::string, int> ran;
};

void checkFile(const std::string& file, const Bytes& bytes, Tally& tally) {
    SCOPED_TRACE(file);
    TempFolder folder;
    writeFile(folder / file, bytes);
    const json report = describe(file, folder.path());
    ASSERT_FALSE(report.is_discarded());
    const std::string kind = report["kind"];
    checkDiskFormat(report, bytes);
    if (kind == "standard-dsk") checkStandard(report, file, bytes);
    if (kind != "raw") checkListCommand(report, file, folder.path(), tally.ran);
    if (kind == "raw") checkRaw(report, file, bytes, folder.path(), tally.ran);
}

void report(const Tally& tally) {
    for (const auto& [tool, count] : tally.ran) std::cout << "  ran " << count << " x " << tool << '\n';
}

TEST(SekinfoClaims, CorpusImages) {
    const std::filesystem::path corpus = SEK_DSK_CORPUS;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no disk image corpus at " << corpus;
    noteMissingTools();
    std::vector<std::filesystem::path> images;
    for (const auto& entry : std::filesystem::directory_iterator(corpus)) images.push_back(entry.path());
    std::sort(images.begin(), images.end());
    Tally tally;
    for (const auto& image : images) checkFile(image.filename().string(), readFile(image), tally);
    report(tally);
}

TEST(SekinfoClaims, FuzzSeeds) {
    noteMissingTools();
    Tally tally;
    for (const auto& entry : std::filesystem::directory_iterator(SEK_SEKINFO_SEEDS)) {
        checkFile(entry.path().filename().string() + ".dsk", readFile(entry.path()), tally);
    }
    report(tally);
}

// What the corpus's standard images must get: sekpeel --standard converts each, and where sekpack
// makes one again, it is with --standard.
TEST(SekinfoClaims, StandardCorpusImages) {
    const std::filesystem::path corpus = SEK_DSK_CORPUS;
    if (!std::filesystem::is_directory(corpus)) GTEST_SKIP() << "no disk image corpus at " << corpus;
    const struct {
        std::string file;
        std::string makes;  // what the sekpack command makes
    } cases[] = {
        {"std-cpccore-deathsword-win32.dsk", "same-disk"},  // "MV - CPC Disk-File": standard, not RAW
        {"std-cpccore-arkanoid.dsk", "image"},
        {"std-cpclib-orgams-42trk.dsk", "same-disk"},
        {"std-p3e8b-80x2.dsk", "same-disk"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        writeFile(folder / c.file, readFile(corpus / c.file));
        const json report = describe(c.file, folder.path());
        EXPECT_EQ(report["kind"], "standard-dsk");
        EXPECT_EQ(report["sekpeel"]["status"], 0);
        EXPECT_EQ(report["sekpack"]["makes"], c.makes);
        const std::vector<std::string> pack = report["sekpack"]["command"];
        EXPECT_EQ(pack.at(1), "--standard");
    }
}

// A CP/M directory entry of user `user` for a file of one record in block 2.
Bytes directoryEntry(std::uint8_t user, const std::string& name) {
    Bytes entry(32, 0);
    entry[0] = user;
    for (std::size_t i = 0; i < 11; ++i) entry[1 + i] = static_cast<std::uint8_t>(name[i]);
    entry[15] = 1;
    entry[16] = 2;
    return entry;
}

// An image of `tracks` tracks of sectors first..first+8 (interleaved where `interleave`), every
// byte E5 but track `dirTrack`'s lowest sector, which begins with `directory`, and track 0's
// lowest sector, which begins with `bootSector`.
Bytes namedDisk(int tracks, int sides, int first, bool interleave, int dirTrack, const Bytes& directory,
                const Bytes& bootSector) {
    const std::vector<int> order = interleave ? std::vector<int>{0, 5, 1, 6, 2, 7, 3, 8, 4} : std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8};
    DskPlan plan;
    plan.tracks = static_cast<std::uint8_t>(tracks);
    plan.sides = static_cast<std::uint8_t>(sides);
    for (int t = 0; t < tracks; ++t) {
        for (int h = 0; h < sides; ++h) {
            TrackPlan track;
            track.track = static_cast<std::uint8_t>(t);
            track.side = static_cast<std::uint8_t>(h);
            track.sizeCode = 2;
            track.gap3Length = 0x52;
            track.fillerByte = 0xE5;
            for (const int k : order) {
                SectorPlan sector;
                sector.sector = static_cast<std::uint8_t>(first + k);
                sector.sizeCode = 2;
                sector.data = Bytes(512, 0xE5);
                if (k == 0 && h == 0 && t == dirTrack) std::copy(directory.begin(), directory.end(), sector.data.begin());
                if (k == 0 && h == 0 && t == 0 && !bootSector.empty()) {
                    std::copy(bootSector.begin(), bootSector.end(), sector.data.begin());
                }
                track.sectors.push_back(sector);
            }
            plan.trackBlocks.push_back(track);
        }
    }
    return dskImage(plan);
}

TEST(SekinfoClaims, ImagesBuiltHere) {
    noteMissingTools();
    const Bytes blank(32, 0xE5);
    const Bytes hello = concat({blank, directoryEntry(0, "HELLO   TXT")});
    Bytes record(512, 0xE5);
    const Bytes record180{0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x03, 0x02, 0x2A, 0x52, 0, 0, 0, 0, 0};
    std::copy(record180.begin(), record180.end(), record.begin());
    Bytes record720 = record;
    const Bytes record720Start{0x03, 0x81, 0x50, 0x09, 0x02, 0x01, 0x04, 0x04};
    std::copy(record720Start.begin(), record720Start.end(), record720.begin());
    Bytes boot(512, 0);
    boot[0] = 0xEB;
    boot[510] = 0x55;
    boot[511] = 0xAA;
    Bytes standard = namedDisk(40, 1, 0xC1, false, 0, hello, {});
    const std::string magic = "MV - CPCEMU Disk-File\r\nDisk-Info\r\n";
    std::copy(magic.begin(), magic.end(), standard.begin());
    standard[0x32] = 0x00;
    standard[0x33] = 0x13;
    const struct {
        std::string file;
        Bytes image;
        std::string format;  // empty: none named
        bool listed;
    } cases[] = {
        // A CPC data disk whose first directory entry is free: its RAW starts E5.
        {"data.dsk", namedDisk(40, 1, 0xC1, true, 0, hello, {}), "cpc-data", true},
        // User 0 first: libdsk would take its name for a format record.
        {"user0.dsk", namedDisk(40, 1, 0xC1, true, 0, directoryEntry(0, "HELLO   TXT"), {}), "cpc-data", false},
        {"system.dsk", namedDisk(40, 1, 0x41, false, 2, hello, {}), "cpc-system", true},
        {"plus3.dsk", namedDisk(40, 1, 0x01, true, 1, hello, record), "plus3-pcw-180k", true},
        {"pcw720.dsk", namedDisk(80, 2, 0x01, true, 1, hello, record720), "pcw-720k", true},
        {"blank3.dsk", namedDisk(40, 1, 0x01, false, 1, blank, {}), "plus3-180k-default", true},
        {"ibm.dsk", namedDisk(40, 2, 0x01, false, 1, blank, boot), "ibm-pc", false},
        // 39 tracks: the format's last track is missing from the RAW.
        {"short.dsk", namedDisk(39, 1, 0xC1, false, 0, hello, {}), "cpc-data", false},
        // Two sides of a one-sided format: its tracks are not at their places in the RAW.
        {"twosided.dsk", namedDisk(40, 2, 0xC1, false, 0, hello, {}), "cpc-data", false},
        {"nearly.dsk", namedDisk(40, 1, 0xC2, false, 0, hello, {}), "", false},
        {"old.dsk", standard, "cpc-data", true},
        {"cut.dsk", Bytes(standard.begin(), standard.begin() + 100), "", false},
        {"cut2.dsk", Bytes(standard.begin(), standard.begin() + 20000), "cpc-data", false},
    };
    Tally tally;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempFolder folder;
        writeFile(folder / c.file, c.image);
        const json report = describe(c.file, folder.path());
        EXPECT_EQ(report.contains("disk_format") ? report["disk_format"]["format"].get<std::string>() : "", c.format);
        EXPECT_EQ(report.contains("disk_format") && report["disk_format"].contains("list_command"), c.listed);
        checkFile(c.file, c.image, tally);
        if (c.file == "data.dsk" && installed("cpmls")) {
            const std::string base = c.file.substr(0, c.file.size() - 4);
            ASSERT_EQ(runPrinted(report["sekpeel"]["command"].get<std::vector<std::string>>(), folder.path()).exitStatus, 0);
            EXPECT_EQ(runTool({"cpmls", "-f", "cpcdata", base + ".raw"}, folder.path()).out, "0:\nhello.txt\n");
        }
    }
    // A RAW image of every common format's size, one between sizes, one below all, an empty one.
    std::set<std::uint64_t> sizes{170000, 1000, 0};
    for (const dsk::DiskFormat& format : dsk::diskFormats()) sizes.insert(format.geometry.rawSize());
    for (const std::uint64_t size : sizes) checkFile("disk.raw", Bytes(size, 0x5A), tally);
    report(tally);
}

}  // namespace
