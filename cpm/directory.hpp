// The CP/M directory of a disk and what it says: files gathered from their entries, their
// headers, the totals, the deleted files and every fault, decided once from the sectors.
#pragma once

#include "disk_parameters.hpp"
#include "file_header.hpp"
#include "file_name.hpp"
#include "sector_source.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace cpm {

struct Attributes {
    bool readOnly = false;  // T1'
    bool system = false;    // T2': hidden from DIR
    bool archived = false;  // T3'
};

struct CpmFile {
    std::uint8_t user = 0;  // 0xE5 for a deleted file
    FileName name;
    Attributes attributes;
    std::uint32_t records = 0;  // 128-byte records
    std::uint64_t bytes = 0;    // records x 128, or the exact count where the directory holds one
    std::vector<std::uint16_t> blocks;  // in the order of the file's data
    std::optional<FileHeader> header;
    bool recoverable = false;  // deleted files: every extent there and every block still free
};

enum class ProblemKind {
    DirectorySectorUnreadable,  // `sector` names it
    UserNumber,                 // an entry's user byte no CP/M writes; `entry`, `user`
    ControlBytesInName,         // `entry`, `file`
    EntryCounts,                // an extent number or record count no CP/M writes; `entry`, `file`
    BlockBeyondDisk,            // `file`, `block`
    BlockInDirectory,           // `file`, `block`
    BlockShared,                // `file` and `other`, `block`
    MissingExtent,              // `file`, `extent`
    DuplicateExtent,            // `file`, `extent`: two entries of one extent
    DataSectorUnreadable,       // `file`, `sector`: the first of its data sectors missing or unreadable
};

struct FileRef {
    std::uint8_t user = 0;
    FileName name;
};

struct Problem {
    ProblemKind kind = ProblemKind::DirectorySectorUnreadable;
    SectorAddress sector;
    std::size_t entry = 0;
    std::uint8_t user = 0;
    FileRef file;
    FileRef other;
    std::uint16_t block = 0;
    std::uint32_t extent = 0;
};

enum class DirectoryVerdict {
    Listed,
    NotCpm,      // too many entries break the rules: not a CP/M directory (see the .cpp)
    Unreadable,  // not one directory sector could be read
};

struct Directory {
    DirectoryVerdict verdict = DirectoryVerdict::Listed;
    std::vector<CpmFile> files;    // by user, then name, as cpmls orders them
    std::vector<CpmFile> deleted;  // by name
    std::optional<FileName> label;   // CP/M 3's disc label
    std::size_t dateStampEntries = 0;  // CP/M 3's date stamp entries
    std::size_t passwordEntries = 0;   // CP/M 3's password entries (users 16-31)
    std::size_t entriesUsed = 0;
    std::size_t entriesTotal = 0;
    std::size_t blocksUsed = 0;  // the directory's own blocks included
    std::size_t blocksTotal = 0;
    std::uint64_t freeBytes = 0;
    std::vector<Problem> problems;
};

struct DirectoryReading {
    bool readError = false;  // the source reported a system error; the directory is not decided
    Directory directory;
};

// Reads the directory and the first record of each file through `source`. Memory grows with
// the directory's entries only.
[[nodiscard]] DirectoryReading readDirectory(SectorSource& source, const DiskParameters& disk);

}  // namespace cpm
