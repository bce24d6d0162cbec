// The CP/M directory reader on disks built here, sector by sector: files from their entries, the
// headers, the totals, deleted files and each fault, on a CPC data disk (8-bit block numbers) and a
// PCW 720K one (16-bit).
#include "cpm/directory.hpp"
#include "cpm/file_header.hpp"

#include "dsk/disk_formats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <numeric>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

using cpm::ProblemKind;

// The name must be one findDiskFormat knows, and parametersOf must give parameters for it. Both
// results are dereferenced as they come.
cpm::DiskParameters formatParameters(const char* name) { return *cpm::parametersOf(*dsk::findDiskFormat(name)); }

// A disk held in memory, every byte E5 as formatted, some sectors missing or unreadable.
class MemoryDisk final : public cpm::SectorSource {
public:
    // The image holds tracks × sides × trackBytes bytes, all starting as 0xE5.
    explicit MemoryDisk(const cpm::DiskParameters& disk)
        : disk_(disk), bytes_(std::size_t(disk.tracks) * unsigned(disk.sides) * disk.trackBytes(), 0xE5) {}

    // Every call adds one to `reads`. Missing is checked before unreadable, so a key in both sets
    // reads as Missing. Otherwise into.size() bytes are copied from the sector's place in bytes_.
    cpm::SectorRead read(int track, int side, std::uint8_t sectorId, std::span<std::uint8_t> into) override {
        ++reads;
        const auto key = std::make_tuple(track, side, sectorId);
        if (missing.count(key)) return cpm::SectorRead::Missing;
        if (unreadable.count(key)) return cpm::SectorRead::Unreadable;
        std::copy_n(bytes_.begin() + static_cast<std::ptrdiff_t>(offsetOf(track, side, sectorId)), into.size(), into.begin());
        return cpm::SectorRead::Read;
    }

    // The bytes of the data area from `dataByte` on (block b begins at b x block size).
    std::uint8_t* data(std::uint64_t dataByte) {
        // addressOf turns a data-area byte into track, side, sector ID and offset. The pointer is
        // into bytes_, so writing through it changes what read returns later.
        const cpm::SectorAddress at = cpm::addressOf(disk_, dataByte);
        return bytes_.data() + offsetOf(at.track, at.side, at.sectorId) + at.offset;
    }
    // On cpcdata, with 1K blocks, block(4) is data(4096).
    std::uint8_t* block(std::size_t number) { return data(std::uint64_t(number) * disk_.blockSize); }

    // Writes directory entry `index`: user, "NAME    EXT" (11 bytes), extent, record count, blocks.
    void entry(std::size_t index, std::uint8_t user, const std::string& name, std::uint32_t extent, std::uint8_t records,
               const std::vector<std::uint16_t>& blocks) {
        // Layout of an entry. Byte 0 is the user, bytes 1–11 the name, byte 12 the low five bits
        // of the extent, byte 14 the rest of the extent and byte 15 the record count. Block
        // numbers start at byte 16, one byte each or two bytes little-endian on wide disks. For
        // example, extent 33 stores 1 in byte 12 and 1 in byte 14; byte 13 stays zero.
        std::array<std::uint8_t, 32> e{};
        e[0] = user;
        // Exactly eleven characters are copied, so `name` must be at least that long.
        std::copy_n(name.begin(), 11, e.begin() + 1);
        e[12] = static_cast<std::uint8_t>(extent & 0x1F);
        e[14] = static_cast<std::uint8_t>(extent >> 5);
        e[15] = records;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            if (disk_.wideBlockNumbers()) {
                e[16 + 2 * i] = blocks[i] & 0xFF;
                e[17 + 2 * i] = blocks[i] >> 8;
            } else {
                e[16 + i] = static_cast<std::uint8_t>(blocks[i]);
            }
        }
        // Entries are 32 bytes each, counted from the first byte of the data area.
        std::copy(e.begin(), e.end(), data(index * 32));
    }

    int reads = 0;
    std::set<std::tuple<int, int, std::uint8_t>> missing;
    std::set<std::tuple<int, int, std::uint8_t>> unreadable;

private:
    std::size_t offsetOf(int track, int side, std::uint8_t sectorId) const {
        // Sides alternate within each track number: the index is track × sides + side. On pcw720,
        // track 1 side 0 is index 2. Sector IDs are taken as consecutive from firstSector.
        const std::size_t trackIndex = std::size_t(track) * unsigned(disk_.sides) + unsigned(side);
        return trackIndex * disk_.trackBytes() + std::size_t(sectorId - disk_.firstSector) * disk_.sectorSize;
    }

    cpm::DiskParameters disk_;
    std::vector<std::uint8_t> bytes_;
};

// The reading is expected to report no read error. The directory is returned either way, so the
// test goes on.
cpm::Directory readOrFail(MemoryDisk& disk, const cpm::DiskParameters& parameters) {
    cpm::DirectoryReading reading = cpm::readDirectory(disk, parameters);
    EXPECT_FALSE(reading.readError);
    return reading.directory;
}

std::string nameOf(const cpm::CpmFile& file) { return cpm::displayName(file.name); }

std::vector<ProblemKind> kindsOf(const cpm::Directory& directory) {
    std::vector<ProblemKind> kinds;
    for (const cpm::Problem& problem : directory.problems) kinds.push_back(problem.kind);
    return kinds;
}

TEST(CpmDirectory, FilesGatheredFromTheirExtentsByUserAndName) {
    const cpm::DiskParameters cpc = formatParameters("cpcdata");
    MemoryDisk disk(cpc);
    // 20K in two entries, listed out of order; the same name in user 15; attributes on T1-T3.
    std::vector<std::uint16_t> first(16);
    std::iota(first.begin(), first.end(), 2);
    // Extent 1 is written before extent 0, so the reader has to order the extents itself.
    disk.entry(0, 0, "BIG     BIN", 1, 0x20, {18, 19, 20, 21});
    // Extent 0 holds 0x80 records in the 16 blocks 2–17 that iota fills in.
    disk.entry(1, 0, "BIG     BIN", 0, 0x80, first);
    disk.entry(2, 15, "BIG     BIN", 0, 3, {22});
    std::string attributes = "FLAGS   TXT";
    // Setting the high bit of the three extension bytes turns on the attributes asserted as
    // read-only, system and archived.
    for (std::size_t i = 8; i < 11; ++i) attributes[i] = static_cast<char>(attributes[i] | 0x80);
    disk.entry(3, 7, attributes, 0, 1, {23});
    // This entry has zero records and no blocks, yet it is still listed as a file of zero bytes.
    disk.entry(4, 0, "EMPTY      ", 0, 0, {});
    const cpm::Directory directory = readOrFail(disk, cpc);
    ASSERT_EQ(directory.verdict, cpm::DirectoryVerdict::Listed);
    EXPECT_TRUE(directory.problems.empty());
    ASSERT_EQ(directory.files.size(), 4u);
    // The expected order agrees with sorting by user and then by name: BIG and EMPTY of user 0,
    // then user 7, then user 15.
    EXPECT_EQ(nameOf(directory.files[0]), "BIG.BIN");
    // The records are 128 from extent 0 plus 0x20 from extent 1, which is 160. In bytes that is
    // 160 × 128 = 20480, the 20K of the setup comment.
    EXPECT_EQ(directory.files[0].records, 128u + 0x20u);
    EXPECT_EQ(directory.files[0].bytes, (128u + 0x20u) * 128u);
    ASSERT_EQ(directory.files[0].blocks.size(), 20u);
    // Blocks follow extent order, not entry order, so block 2 of extent 0 comes first.
    EXPECT_EQ(directory.files[0].blocks.front(), 2u);  // the first extent's blocks first
    EXPECT_EQ(nameOf(directory.files[1]), "EMPTY");
    EXPECT_EQ(directory.files[1].bytes, 0u);
    EXPECT_EQ(directory.files[2].user, 7);
    EXPECT_TRUE(directory.files[2].attributes.readOnly && directory.files[2].attributes.system &&
                directory.files[2].attributes.archived);
    EXPECT_EQ(directory.files[3].user, 15);
    EXPECT_EQ(directory.entriesUsed, 5u);
    EXPECT_EQ(directory.entriesTotal, 64u);
    // 2 directory blocks, 20 + 1 + 1 of the files, of 180.
    EXPECT_EQ(directory.blocksTotal, 180u);
    // The total is 2 directory blocks, plus 16 + 4 of user 0's BIG.BIN, plus one each for user 15
    // and FLAGS. EMPTY adds none.
    EXPECT_EQ(directory.blocksUsed, 24u);
    // The free space is (180 − 24) blocks of 1024 bytes.
    EXPECT_EQ(directory.freeBytes, 156u * 1024u);
}

TEST(CpmDirectory, EveryUserFrom0To15IsAFileOwnerAndCpm3EntriesAreNone) {
    const cpm::DiskParameters cpc = formatParameters("cpcdata");
    MemoryDisk disk(cpc);
    for (std::uint8_t user = 0; user < 16; ++user) disk.entry(user, user, "USER    DAT", 0, 1, {std::uint16_t(2 + user)});
    // User bytes 0x20, 0x21 and 0x10 make a label, a date-stamp entry and a password entry. None
    // of them becomes a file, but all three count toward entriesUsed: 16 + 3 = 19.
    disk.entry(16, 0x20, "MYLABEL    ", 0, 0, {});
    disk.entry(17, 0x21, "           ", 0, 0, {});
    disk.entry(18, 0x10, "SECRET     ", 0, 0, {});
    const cpm::Directory directory = readOrFail(disk, cpc);
    ASSERT_EQ(directory.files.size(), 16u);
    for (std::uint8_t user = 0; user < 16; ++user) EXPECT_EQ(directory.files[user].user, user);
    ASSERT_TRUE(directory.label);
    EXPECT_EQ(cpm::displayName(*directory.label), "MYLABEL");
    EXPECT_EQ(directory.dateStampEntries, 1u);
    EXPECT_EQ(directory.passwordEntries, 1u);
    EXPECT_EQ(directory.entriesUsed, 19u);
    EXPECT_TRUE(directory.problems.empty());
}

TEST(CpmDirectory, SixteenBitBlockNumbersOnAPcw720Disk) {
    const cpm::DiskParameters pcw = formatParameters("pcw720");
    // With 357 blocks the numbers cannot fit in one byte, so entries store two bytes per block.
    ASSERT_TRUE(pcw.wideBlockNumbers());
    EXPECT_EQ(pcw.blockCount(), 357u);
    EXPECT_EQ(pcw.extentMask(), 0u);
    MemoryDisk disk(pcw);
    // Eight 2K blocks are 16K, or 128 records, filling one extent. Block 356 in the next entry is
    // the disk's last block.
    disk.entry(0, 0, "HIGH    BIN", 0, 0x80, {300, 301, 302, 303, 304, 305, 306, 307});
    disk.entry(1, 0, "HIGH    BIN", 1, 0x10, {356});
    const cpm::Directory directory = readOrFail(disk, pcw);
    ASSERT_EQ(directory.files.size(), 1u);
    EXPECT_EQ(directory.files[0].records, 128u + 16u);
    EXPECT_EQ(directory.files[0].blocks, (std::vector<std::uint16_t>{300, 301, 302, 303, 304, 305, 306, 307, 356}));
    EXPECT_TRUE(directory.problems.empty());
    // The free space is 357 blocks, minus 4 for the directory, minus the file's 9, each of 2048
    // bytes.
    EXPECT_EQ(directory.freeBytes, (357u - 4u - 9u) * 2048u);
}

TEST(CpmDirectory, ADiskFullToItsLastBlock) {
    const cpm::DiskParameters cpc = formatParameters("cpcdata");
    MemoryDisk disk(cpc);
    // Blocks 2-179 in 12 entries of 16 and one of 6: 178 blocks, 1K each, 8 records a block.
    std::uint16_t next = 2;
    // The extent number doubles as the entry index. The 178 blocks end up as eleven entries of 16
    // and one of 2, in extents 0–11. A full entry has 16 × 8 = 128 records, which still fits the
    // record byte.
    for (std::uint32_t extent = 0; next < 180; ++extent) {
        std::vector<std::uint16_t> blocks;
        while (blocks.size() < 16 && next < 180) blocks.push_back(next++);
        disk.entry(extent, 0, "FULL    DAT", extent, static_cast<std::uint8_t>(blocks.size() * 8), blocks);
    }
    const cpm::Directory directory = readOrFail(disk, cpc);
    ASSERT_EQ(directory.files.size(), 1u);
    // The file holds 178 blocks of 1024 bytes.
    EXPECT_EQ(directory.files[0].bytes, 178u * 1024u);
    // 2 directory blocks plus 178 blocks of data use up all 180.
    EXPECT_EQ(directory.blocksUsed, directory.blocksTotal);
    EXPECT_EQ(directory.freeBytes, 0u);
    EXPECT_TRUE(directory.problems.empty());
}

TEST(CpmDirectory, DeletedFilesAreRecoverableWhileTheirBlocksAreFree) {
    const cpm::DiskParameters cpc = formatParameters("cpcdata");
    MemoryDisk disk(cpc);
    disk.entry(0, 0, "LIVE    BIN", 0, 8, {10});
    // A user byte of 0xE5 marks an entry deleted. GONE's blocks 4 and 5 are free, so it can be
    // recovered. REUSED shares block 10 with the live file, so it cannot.
    disk.entry(1, 0xE5, "GONE    BIN", 0, 16, {4, 5});
    disk.entry(2, 0xE5, "REUSED  BIN", 0, 16, {9, 10});
    // Deleted twice: each extent 0 begins a file; the later extent follows the one it continues.
    disk.entry(3, 0xE5, "TWICE   BIN", 0, 8, {20});
    disk.entry(4, 0xE5, "TWICE   BIN", 0, 0x80, {30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45});
    disk.entry(5, 0xE5, "TWICE   BIN", 1, 8, {46});
    // The first TWICE has 8 records. The second has extent 0's 128 plus extent 1's 8, which is 136
    // records.
    const cpm::Directory directory = readOrFail(disk, cpc);
    ASSERT_EQ(directory.files.size(), 1u);
    ASSERT_EQ(directory.deleted.size(), 4u);
    EXPECT_EQ(nameOf(directory.deleted[0]), "GONE.BIN");
    EXPECT_TRUE(directory.deleted[0].recoverable);
    EXPECT_EQ(nameOf(directory.deleted[1]), "REUSED.BIN");
    EXPECT_FALSE(directory.deleted[1].recoverable);
    EXPECT_EQ(directory.deleted[2].bytes, 8u * 128u);
    EXPECT_EQ(directory.deleted[3].bytes, (128u + 8u) * 128u);
    EXPECT_TRUE(directory.deleted[2].recoverable && directory.deleted[3].recoverable);
    // Deleted files use no space.
    EXPECT_EQ(directory.blocksUsed, 3u);
    EXPECT_EQ(directory.entriesUsed, 1u);
}

// A fault case has a name used as the test name, a builder that writes the disk, the problem kinds
// expected in order, and the verdict, which defaults to Listed.
struct FaultCase {
    std::string name;
    void (*build)(MemoryDisk&);
    std::vector<ProblemKind> problems;
    cpm::DirectoryVerdict verdict = cpm::DirectoryVerdict::Listed;
};

// The four good files take blocks 2–5, one 1K block and 8 records each. The fault cases put their
// own entries from index 4 onward, after these.
void goodFiles(MemoryDisk& disk) {
    disk.entry(0, 0, "ONE     BIN", 0, 8, {2});
    disk.entry(1, 0, "TWO     BIN", 0, 8, {3});
    disk.entry(2, 0, "THREE   BIN", 0, 8, {4});
    disk.entry(3, 0, "FOUR    BIN", 0, 8, {5});
}

const std::vector<FaultCase> kFaults = {
    {"DirectorySectorMissing", [](MemoryDisk& d) { goodFiles(d); d.missing.insert({0, 0, 0xC3}); },
     {ProblemKind::DirectorySectorUnreadable}},
    {"EveryDirectorySectorUnreadable",
     [](MemoryDisk& d) {
         // The test takes sector IDs C1 to C4 on track 0 side 0 to be the directory's sectors.
         // Making all four unreadable gives four problems and the verdict Unreadable.
         for (std::uint8_t r = 0xC1; r <= 0xC4; ++r) d.unreadable.insert({0, 0, r});
     },
     {ProblemKind::DirectorySectorUnreadable, ProblemKind::DirectorySectorUnreadable, ProblemKind::DirectorySectorUnreadable,
      ProblemKind::DirectorySectorUnreadable},
     cpm::DirectoryVerdict::Unreadable},
    {"UserNumberOver33", [](MemoryDisk& d) { goodFiles(d); d.entry(4, 0x40, "ODD     BIN", 0, 8, {6}); },
     {ProblemKind::UserNumber}},
    {"ControlBytesInName", [](MemoryDisk& d) { goodFiles(d); d.entry(4, 0, "BAD\x01    BIN", 0, 8, {6}); },
     {ProblemKind::ControlBytesInName}},
    {"RecordCountOver128", [](MemoryDisk& d) { goodFiles(d); d.entry(4, 0, "LONG    BIN", 0, 0x81, {6}); },
     {ProblemKind::EntryCounts}},
    {"BlockBeyondTheDisk", [](MemoryDisk& d) { goodFiles(d); d.entry(4, 0, "FAR     BIN", 0, 16, {6, 200}); },
     {ProblemKind::BlockBeyondDisk}},
    {"BlockOfTheDirectory", [](MemoryDisk& d) { goodFiles(d); d.entry(4, 0, "DIR     BIN", 0, 8, {1}); },
     {ProblemKind::BlockInDirectory}},
    {"BlockOfTwoFiles", [](MemoryDisk& d) { goodFiles(d); d.entry(4, 0, "SHARE   BIN", 0, 16, {5, 7}); },
     {ProblemKind::BlockShared}},
    {"MissingExtent",
     [](MemoryDisk& d) {
         // Extent 0 is followed by extent 2 with nothing between them, which is expected to give
         // MissingExtent.
         goodFiles(d);
         d.entry(4, 0, "GAP     BIN", 0, 0x80, {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25});
         d.entry(5, 0, "GAP     BIN", 2, 8, {26});
     },
     {ProblemKind::MissingExtent}},
    {"ExtentTwice",
     [](MemoryDisk& d) {
         // Two live entries with the same user, name and extent 0 count as a duplicate here,
         // whereas the deleted TWICE entries started two files.
         goodFiles(d);
         d.entry(4, 0, "AGAIN   BIN", 0, 8, {10});
         d.entry(5, 0, "AGAIN   BIN", 0, 8, {11});
     },
     {ProblemKind::DuplicateExtent}},
    {"DataSectorMissing", [](MemoryDisk& d) { goodFiles(d); d.missing.insert({0, 0, 0xC9}); },  // block 4's second half
     {ProblemKind::DataSectorUnreadable}},
    {"GarbageIsNoDirectory",
     [](MemoryDisk& d) {
         // A single odd entry only earns a problem, as in UserNumberOver33. These two entries,
         // with control bytes in their names and one with a bad user, are expected to give NotCpm
         // with no problems and no files.
         goodFiles(d);
         d.entry(4, 0x47, "\x06\x1f\x13     ", 0, 0, {});
         d.entry(5, 0, "\x06\x1f     \x01\x02", 0, 0, {});
     },
     {}, cpm::DirectoryVerdict::NotCpm},
};

// gtest calls this to print a parameter, so failures show the case name instead of raw bytes.
void PrintTo(const FaultCase& c, std::ostream* out) { *out << c.name; }

class CpmDirectoryFault : public testing::TestWithParam<FaultCase> {};

TEST_P(CpmDirectoryFault, IsNamedAndTheRestIsListed) {
    const cpm::DiskParameters cpc = formatParameters("cpcdata");
    MemoryDisk disk(cpc);
    GetParam().build(disk);
    const cpm::Directory directory = readOrFail(disk, cpc);
    EXPECT_EQ(directory.verdict, GetParam().verdict);
    EXPECT_EQ(kindsOf(directory), GetParam().problems);
    // The DirectorySectorMissing case is left out of this check, and only Listed directories are
    // checked for the four names.
    if (directory.verdict == cpm::DirectoryVerdict::Listed && GetParam().name != "DirectorySectorMissing") {
        // The four good files are listed whatever the fault.
        std::set<std::string> names;
        for (const cpm::CpmFile& file : directory.files) names.insert(nameOf(file));
        for (const char* good : {"ONE.BIN", "TWO.BIN", "THREE.BIN", "FOUR.BIN"}) EXPECT_TRUE(names.count(good)) << good;
    }
    if (directory.verdict != cpm::DirectoryVerdict::Listed) {
        EXPECT_TRUE(directory.files.empty());
    }
}

// Each instance is named after its case's name field. That is why the names use only letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Faults, CpmDirectoryFault, testing::ValuesIn(kFaults),
                         [](const testing::TestParamInfo<FaultCase>& info) { return info.param.name; });

TEST(CpmDirectory, NamesAreShownWithTheirOddBytesEscaped) {
    cpm::FileName name;
    const std::string stored = "A\\B\x7F    X  ";
    std::copy_n(stored.begin(), 8, name.name.begin());
    std::copy_n(stored.begin() + 8, 3, name.extension.begin());
    // A backslash is shown as \x5C and DEL as \x7F. Trailing blanks are dropped from the name and
    // extension, and the dot goes when the extension is blank.
    EXPECT_EQ(cpm::displayName(name), "A\\x5CB\\x7F.X");
    std::fill(name.extension.begin(), name.extension.end(), ' ');
    EXPECT_EQ(cpm::displayName(name), "A\\x5CB\\x7F");
}

// A 128-byte record with an AMSDOS header of that type, its checksum right.
std::array<std::uint8_t, 128> amsdosRecord(std::uint8_t type) {
    // Fields are little-endian: the type at 0x12, load at 0x15, entry at 0x1A and a three-byte
    // length at 0x40. The checksum at 0x43 is the 16-bit sum of bytes 0 to 0x42. For type 2 that
    // sum is 2 + 0x40 + 0x34 + 0x12 + 0x10 + 1 = 153.
    std::array<std::uint8_t, 128> record{};
    record[0x12] = type;
    record[0x15] = 0x00;
    record[0x16] = 0x40;  // load &4000
    record[0x1A] = 0x34;
    record[0x1B] = 0x12;  // entry &1234
    record[0x40] = 0x00;
    record[0x41] = 0x10;
    record[0x42] = 0x01;  // 0x11000 bytes
    const unsigned sum = std::accumulate(record.begin(), record.begin() + 0x43, 0u);
    record[0x43] = sum & 0xFF;
    record[0x44] = (sum >> 8) & 0xFF;
    return record;
}

std::array<std::uint8_t, 128> plus3Record(std::uint8_t type, std::uint16_t parameter) {
    // Nine signature bytes come first, then the type at 15, length at 16, parameter at 18, and at
    // 127 the low byte of the sum of bytes 0 to 126.
    std::array<std::uint8_t, 128> record{};
    const std::string signature = "PLUS3DOS\x1A";
    std::copy(signature.begin(), signature.end(), record.begin());
    record[15] = type;
    record[16] = 0x00;
    record[17] = 0x1B;  // 6912 bytes
    record[18] = parameter & 0xFF;
    record[19] = parameter >> 8;
    record[127] = static_cast<std::uint8_t>(std::accumulate(record.begin(), record.begin() + 127, 0u));
    return record;
}

TEST(CpmFileHeader, AmsdosHeadersOfEachType) {
    // Types 0, 1, 2, 3 and 0x16 have names, and any other type shows as "type N". Load, entry and
    // length are read whatever the type.
    for (const auto& [type, name] : std::vector<std::pair<std::uint8_t, std::string>>{
             {0, "BASIC"}, {1, "protected BASIC"}, {2, "binary"}, {3, "protected binary"}, {0x16, "ASCII"}, {0x08, "type 8"}}) {
        const auto header = cpm::fileHeaderOf(amsdosRecord(type));
        ASSERT_TRUE(header) << name;
        EXPECT_EQ(header->kind, cpm::HeaderKind::Amsdos);
        EXPECT_EQ(cpm::headerTypeName(*header), name);
        EXPECT_EQ(header->load, 0x4000u);
        EXPECT_EQ(header->entry, 0x1234u);
        EXPECT_EQ(header->length, 0x11000u);
    }
}

TEST(CpmFileHeader, Plus3dosHeaders) {
    // For code (type 3) the parameter is the load address and there is no entry. For a program
    // (type 0) the parameter is reported as load. A number array (type 1) has no load.
    const auto code = cpm::fileHeaderOf(plus3Record(3, 16384));
    ASSERT_TRUE(code);
    EXPECT_EQ(code->kind, cpm::HeaderKind::Plus3dos);
    EXPECT_EQ(cpm::headerTypeName(*code), "code");
    EXPECT_EQ(code->load, 16384u);
    EXPECT_FALSE(code->entry);
    EXPECT_EQ(code->length, 6912u);
    const auto program = cpm::fileHeaderOf(plus3Record(0, 10));
    ASSERT_TRUE(program);
    EXPECT_EQ(cpm::headerTypeName(*program), "program");
    EXPECT_EQ(program->load, 10u);  // the autostart line
    const auto array = cpm::fileHeaderOf(plus3Record(1, 0x4100));
    ASSERT_TRUE(array);
    EXPECT_EQ(cpm::headerTypeName(*array), "number array");
    EXPECT_FALSE(array->load);
}

TEST(CpmFileHeader, NoHeaderWithoutItsChecksum) {
    auto amsdos = amsdosRecord(2);
    // Flipping a single checksum bit is enough for no header to be found.
    amsdos[0x43] ^= 1;
    EXPECT_FALSE(cpm::fileHeaderOf(amsdos));
    auto plus3 = plus3Record(3, 0);
    plus3[127] ^= 1;
    EXPECT_FALSE(cpm::fileHeaderOf(plus3));
    // Zeros sum to their zero checksum: an empty record, not a header.
    EXPECT_FALSE(cpm::fileHeaderOf(std::array<std::uint8_t, 128>{}));
}

TEST(CpmDirectory, BothFilesOfASharedBlockAreNamed) {
    const cpm::DiskParameters cpc = formatParameters("cpcdata");
    MemoryDisk disk(cpc);
    // FIRST (user 0) and SECOND (user 3) both claim block 6. It is reported once, naming SECOND as
    // the file and FIRST as the other, and the first claimant keeps it.
    disk.entry(0, 0, "FIRST   BIN", 0, 16, {5, 6});
    disk.entry(1, 3, "SECOND  BIN", 0, 24, {6, 7, 8});
    const auto header = amsdosRecord(2);
    std::copy(header.begin(), header.end(), disk.block(5));
    std::copy(header.begin(), header.end(), disk.block(6));
    const cpm::Directory directory = readOrFail(disk, cpc);
    ASSERT_EQ(directory.problems.size(), 1u);
    EXPECT_TRUE(directory.files[0].header);
    EXPECT_FALSE(directory.files[1].header) << "block 6 holds FIRST.BIN's data";
    const cpm::Problem& shared = directory.problems[0];
    EXPECT_EQ(shared.block, 6u);
    EXPECT_EQ(cpm::displayName(shared.file.name), "SECOND.BIN");
    EXPECT_EQ(shared.file.user, 3);
    EXPECT_EQ(cpm::displayName(shared.other.name), "FIRST.BIN");
}

TEST(CpmDirectory, HeadersAreReadFromEachFilesFirstRecord) {
    const cpm::DiskParameters cpc = formatParameters("cpcdata");
    MemoryDisk disk(cpc);
    disk.entry(0, 0, "LOADER  BIN", 0, 8, {3});
    disk.entry(1, 0, "SCREEN  BIN", 0, 8, {4});
    disk.entry(2, 0, "PLAIN   TXT", 0, 8, {5});
    const auto amsdos = amsdosRecord(2);
    std::copy(amsdos.begin(), amsdos.end(), disk.block(3));
    const auto plus3 = plus3Record(3, 16384);
    // SCREEN holds a +3DOS header. Files are listed by name, so PLAIN comes before SCREEN and is
    // files[1], which has no header.
    std::copy(plus3.begin(), plus3.end(), disk.block(4));  // block 4 begins half way into a sector
    const cpm::Directory directory = readOrFail(disk, cpc);
    ASSERT_EQ(directory.files.size(), 3u);
    ASSERT_TRUE(directory.files[0].header);
    EXPECT_EQ(directory.files[0].header->kind, cpm::HeaderKind::Amsdos);
    EXPECT_FALSE(directory.files[1].header);
    ASSERT_TRUE(directory.files[2].header);
    EXPECT_EQ(directory.files[2].header->kind, cpm::HeaderKind::Plus3dos);
}

TEST(CpmDiskParameters, TheFormatRecordOfAPcw720DiskGivesItsFileSystem) {
    // A format record read from disk is expected to give the same file system, and the same block
    // count, as the built-in pcw720.
    const std::array<std::uint8_t, 16> record{0x03, 0x81, 0x50, 0x09, 0x02, 0x01, 0x04, 0x04, 0x2A, 0x52};
    const auto disk = cpm::parametersFromFormatRecord(record);
    ASSERT_TRUE(disk);
    EXPECT_EQ(disk->sides, 2);
    EXPECT_EQ(disk->tracks, 80);
    EXPECT_EQ(disk->blockSize, 2048u);
    EXPECT_EQ(disk->directoryEntries, 256u);
    EXPECT_EQ(disk->reservedTracks, 1);
    EXPECT_EQ(disk->firstSector, 0x01);
    EXPECT_EQ(disk->blockCount(), formatParameters("pcw720").blockCount());
    // Bytes no format record holds.
    EXPECT_FALSE(cpm::parametersFromFormatRecord(std::array<std::uint8_t, 16>{0x00, 0x00, 0x28, 0x09, 0x02, 0x01, 0x09, 0x02}));
    EXPECT_FALSE(cpm::parametersFromFormatRecord(std::array<std::uint8_t, 16>{0x07}));
}

TEST(CpmDiskParameters, RecordsLieOnTheTracksAfterTheReservedOnesSideBySide) {
    const cpm::DiskParameters pcw = formatParameters("pcw720");
    // Block 0 on the first track after the reserved one: track 0, side 1.
    const cpm::SectorAddress first = cpm::addressOf(pcw, 0);
    EXPECT_EQ(std::tie(first.track, first.side, first.sectorId, first.offset), std::make_tuple(0, 1, std::uint8_t{1}, std::size_t{0}));
    // The byte 9 × 512 + 3 × 512 + 128 = 6272 works out as follows. Nine sectors fill track 0 side
    // 1. Three more sectors lead into track 1 side 0, so the byte falls in sector 4 at offset 128.
    const cpm::SectorAddress later = cpm::addressOf(pcw, 9 * 512 + 3 * 512 + 128);
    EXPECT_EQ(std::tie(later.track, later.side, later.sectorId, later.offset), std::make_tuple(1, 0, std::uint8_t{4}, std::size_t{128}));
}

}  // namespace
