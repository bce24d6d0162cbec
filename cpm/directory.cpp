// Reading a CP/M directory: entries into files by the CP/M 2.2 and 3 rules, then blocks, totals,
// deleted files and headers.
#include "directory.hpp"

#include "dsk/limits.hpp"

#include <algorithm>
#include <array>
#include <map>
#include <tuple>
#include <utility>

namespace cpm {
namespace {

constexpr std::uint8_t kUnused = 0xE5;
constexpr std::uint8_t kLastFileUser = 15;
constexpr std::uint8_t kLastPasswordUser = 31;
constexpr std::uint8_t kLabelUser = 32;
constexpr std::uint8_t kDateStampUser = 33;

constexpr std::size_t kExtentLow = 12;     // EX
constexpr std::size_t kLastRecordBytes = 13;  // S1: bytes in the last record, 0 for all 128
constexpr std::size_t kExtentHigh = 14;    // S2
constexpr std::size_t kRecordCount = 15;   // RC
constexpr std::size_t kBlocks = 16;
constexpr std::size_t kReadOnlyByte = 9;   // bit 7 of the extension's bytes
constexpr std::size_t kSystemByte = 10;
constexpr std::size_t kArchivedByte = 11;
constexpr std::uint8_t kAttributeBit = 0x80;
constexpr std::uint32_t kRecordsPerExtent = 128;

constexpr int kFree = -1;
constexpr int kDirectory = -2;

using Entry = std::span<const std::uint8_t, kEntrySize>;

struct FileEntry {
    std::uint32_t extent = 0;  // logical 16K extent of the entry's last records
    std::size_t index = 0;
};

struct Gathered {
    FileRef ref;
    std::vector<FileEntry> entries;
};

using LiveIndex = std::map<std::tuple<std::uint8_t, FileName>, std::size_t>;

std::uint32_t logicalExtent(Entry entry) {
    return std::uint32_t(entry[kExtentLow] & 0x1F) | std::uint32_t(entry[kExtentHigh] & 0x3F) << 5;
}

// A record count CP/M can write. The extent bytes' high bits are left to their writers (LocoScript
// marks its group names with EX bit 5); only the low ones count.
bool countsHold(Entry entry) { return entry[kRecordCount] <= kRecordsPerExtent; }

bool blankName(Entry entry) {
    return std::all_of(entry.begin() + 1, entry.begin() + 12, [](std::uint8_t b) { return b == kUnused; });
}

std::vector<std::uint16_t> blocksOf(Entry entry, bool wide) {
    std::vector<std::uint16_t> blocks;
    if (wide) {
        for (std::size_t i = kBlocks; i < kEntrySize; i += 2) {
            const std::uint16_t block = std::uint16_t(entry[i] | entry[i + 1] << 8);
            if (block != 0) blocks.push_back(block);
        }
    } else {
        for (std::size_t i = kBlocks; i < kEntrySize; ++i) {
            if (entry[i] != 0) blocks.push_back(entry[i]);
        }
    }
    return blocks;
}

class Reader {
public:
    Reader(SectorSource& source, const DiskParameters& disk)
        : source_(source), disk_(disk), bytes_(disk.directoryEntries * kEntrySize, kUnused),
          owner_(disk.blockCount(), kFree) {}

    DirectoryReading run() {
        Directory& out = reading_.directory;
        out.entriesTotal = disk_.directoryEntries;
        out.blocksTotal = disk_.blockCount();
        const std::size_t directoryBlocks = std::min(disk_.directoryBlocks(), owner_.size());
        std::fill(owner_.begin(), owner_.begin() + static_cast<std::ptrdiff_t>(directoryBlocks), kDirectory);
        if (!readEntries()) return std::move(reading_);
        std::vector<Gathered> live;
        std::vector<Gathered> deleted;
        classify(live, deleted);
        if (out.verdict != DirectoryVerdict::Listed) return std::move(reading_);
        for (const Gathered& file : live) out.files.push_back(buildFile(file, false));
        for (std::size_t i = 0; i < live.size(); ++i) claimBlocks(live[i].ref, out.files[i], static_cast<int>(i));
        for (const Gathered& file : deleted) out.deleted.push_back(buildFile(file, true));
        for (CpmFile& file : out.deleted) file.recoverable = file.recoverable && stillFree(file);
        for (const CpmFile& file : out.files) {
            if (!checkDataSectors(file)) return std::move(reading_);
        }
        if (!readHeaders(out.files) || !readHeaders(out.deleted)) return std::move(reading_);
        out.blocksUsed = static_cast<std::size_t>(std::count_if(owner_.begin(), owner_.end(), [](int o) { return o != kFree; }));
        out.freeBytes = std::uint64_t(out.blocksTotal - out.blocksUsed) * disk_.blockSize;
        return std::move(reading_);
    }

private:
    Entry entry(std::size_t index) const { return Entry(bytes_.data() + index * kEntrySize, kEntrySize); }

    Problem& note(ProblemKind kind) {
        Problem& p = reading_.directory.problems.emplace_back();
        p.kind = kind;
        return p;
    }

    // False on a system error or where no directory sector could be read.
    bool readEntries() {
        std::array<std::uint8_t, dsk::kMaxSectorSize> sector{};
        const std::size_t length = std::min(disk_.sectorSize, sector.size());
        bool anyRead = false;
        for (std::size_t at = 0; at < bytes_.size(); at += length) {
            const SectorAddress address = addressOf(disk_, at);
            const SectorRead read = source_.read(address.track, address.side, address.sectorId, std::span(sector).first(length));
            if (read == SectorRead::ReadError) {
                reading_.readError = true;
                return false;
            }
            if (read != SectorRead::Read) {
                Problem& p = note(ProblemKind::DirectorySectorUnreadable);
                p.sector = address;
                continue;
            }
            anyRead = true;
            const std::size_t count = std::min(length, bytes_.size() - at);
            std::copy_n(sector.begin(), count, bytes_.begin() + static_cast<std::ptrdiff_t>(at));
        }
        if (!anyRead) reading_.directory.verdict = DirectoryVerdict::Unreadable;
        return anyRead;
    }

    bool blockInRange(std::uint16_t block) const { return block < owner_.size(); }

    // Sorts every entry into files, deleted files and CP/M 3's own entries; decides whether this
    // is a CP/M directory at all.
    void classify(std::vector<Gathered>& live, std::vector<Gathered>& deleted) {
        Directory& out = reading_.directory;
        LiveIndex liveIndex;
        std::vector<FileEntry> deletedEntries;
        std::size_t broken = 0;
        const bool wide = disk_.wideBlockNumbers();
        for (std::size_t i = 0; i < disk_.directoryEntries; ++i) {
            const Entry e = entry(i);
            const std::uint8_t user = e[0];
            const FileName name = fileNameOf(e);
            const std::vector<std::uint16_t> blocks = blocksOf(e, wide);
            const bool blocksHold = std::all_of(blocks.begin(), blocks.end(), [&](std::uint16_t b) { return blockInRange(b); });
            if (user == kUnused) {
                // Deleted: a name, and bytes that could have been a file's.
                if (blankName(e) || hasControlBytes(name) || !countsHold(e) || !blocksHold) continue;
                deletedEntries.push_back({logicalExtent(e), i});
                continue;
            }
            ++out.entriesUsed;
            if (user > kDateStampUser) {
                ++broken;
                Problem& p = note(ProblemKind::UserNumber);
                p.entry = i;
                p.user = user;
                continue;
            }
            if (user == kLabelUser) {
                out.label = name;
                continue;
            }
            if (user == kDateStampUser) {
                ++out.dateStampEntries;
                continue;
            }
            if (user > kLastFileUser) {
                if (user <= kLastPasswordUser) ++out.passwordEntries;
                continue;
            }
            if (hasControlBytes(name)) {
                ++broken;
                Problem& p = note(ProblemKind::ControlBytesInName);
                p.entry = i;
                p.file = {user, name};
                continue;
            }
            if (!countsHold(e)) {
                ++broken;
                Problem& p = note(ProblemKind::EntryCounts);
                p.entry = i;
                p.file = {user, name};
                continue;
            }
            addLiveEntry(live, liveIndex, user, name, e, i);
        }
        // A directory where one entry in use in four, or more, holds bytes no CP/M writes is a
        // protected or foreign disk's data: listing it would list garbage.
        if (broken > 0 && broken * 4 >= out.entriesUsed) {
            out.verdict = DirectoryVerdict::NotCpm;
            std::erase_if(out.problems, [](const Problem& p) { return p.kind != ProblemKind::DirectorySectorUnreadable; });
            return;
        }
        std::sort(live.begin(), live.end(), [](const Gathered& a, const Gathered& b) {
            return std::tie(a.ref.user, a.ref.name.name, a.ref.name.extension) <
                   std::tie(b.ref.user, b.ref.name.name, b.ref.name.extension);
        });
        deleted = groupDeleted(std::move(deletedEntries));
        std::stable_sort(deleted.begin(), deleted.end(), [](const Gathered& a, const Gathered& b) {
            return std::tie(a.ref.name.name, a.ref.name.extension) < std::tie(b.ref.name.name, b.ref.name.extension);
        });
    }

    void addLiveEntry(std::vector<Gathered>& files, LiveIndex& index, std::uint8_t user, const FileName& name, Entry e,
                      std::size_t i) {
        const auto [at, added] = index.try_emplace({user, name}, files.size());
        if (added) files.push_back({{user, name}, {}});
        files[at->second].entries.push_back({logicalExtent(e), i});
    }

    // A name deleted more than once leaves entries of the same extents: each extent 0 begins a
    // file, and each later extent follows the file of its name that ends just before it, full.
    std::vector<Gathered> groupDeleted(std::vector<FileEntry> entries) const {
        const unsigned perEntry = disk_.extentMask() + 1;
        std::stable_sort(entries.begin(), entries.end(),
                         [](const FileEntry& a, const FileEntry& b) { return a.extent < b.extent; });
        std::vector<Gathered> files;
        for (const FileEntry& fileEntry : entries) {
            const FileName name = fileNameOf(entry(fileEntry.index));
            const std::uint32_t physical = fileEntry.extent / perEntry;
            Gathered* into = nullptr;
            for (Gathered& file : files) {
                const FileEntry& last = file.entries.back();
                if (file.ref.name == name && physical > 0 && last.extent / perEntry + 1 == physical &&
                    entry(last.index)[kRecordCount] == kRecordsPerExtent) {
                    into = &file;
                    break;
                }
            }
            if (into) {
                into->entries.push_back(fileEntry);
            } else {
                files.push_back({{kUnused, name}, {fileEntry}});
            }
        }
        return files;
    }

    CpmFile buildFile(Gathered gathered, bool deleted) {
        std::sort(gathered.entries.begin(), gathered.entries.end(),
                  [](const FileEntry& a, const FileEntry& b) { return a.extent < b.extent; });
        CpmFile file;
        file.user = gathered.ref.user;
        file.name = gathered.ref.name;
        const Entry first = entry(gathered.entries.front().index);
        file.attributes = {(first[kReadOnlyByte] & kAttributeBit) != 0, (first[kSystemByte] & kAttributeBit) != 0,
                           (first[kArchivedByte] & kAttributeBit) != 0};
        const Entry last = entry(gathered.entries.back().index);
        file.records = gathered.entries.back().extent * kRecordsPerExtent + last[kRecordCount];
        file.bytes = std::uint64_t(file.records) * kRecordSize;
        const std::uint8_t lastBytes = last[kLastRecordBytes];
        if (file.records > 0 && lastBytes > 0 && lastBytes < kRecordSize) file.bytes -= kRecordSize - lastBytes;
        const bool wide = disk_.wideBlockNumbers();
        for (const FileEntry& fileEntry : gathered.entries) {
            const std::vector<std::uint16_t> blocks = blocksOf(entry(fileEntry.index), wide);
            file.blocks.insert(file.blocks.end(), blocks.begin(), blocks.end());
        }
        // Every physical extent from 0 to the last, each entry holding extentMask + 1 of them;
        // each fault once per file, at its first extent.
        const unsigned perEntry = disk_.extentMask() + 1;
        std::uint32_t expected = 0;
        bool whole = true;
        bool repeated = false;
        for (const FileEntry& fileEntry : gathered.entries) {
            const std::uint32_t physical = fileEntry.extent / perEntry;
            if (physical < expected) {
                if (!deleted && !std::exchange(repeated, true)) {
                    Problem& p = note(ProblemKind::DuplicateExtent);
                    p.file = gathered.ref;
                    p.extent = physical;
                }
                continue;
            }
            if (physical > expected) {
                if (!deleted && whole) {
                    Problem& p = note(ProblemKind::MissingExtent);
                    p.file = gathered.ref;
                    p.extent = expected;
                }
                whole = false;
            }
            expected = physical + 1;
        }
        file.recoverable = deleted && whole;
        return file;
    }

    // Each fault once per file, or per pair of files, at its first block: a file that names
    // every block of the disk is one fault, not hundreds.
    void claimBlocks(const FileRef& ref, const CpmFile& file, int owner) {
        const auto& files = reading_.directory.files;
        bool beyond = false;
        bool inDirectory = false;
        std::vector<int> sharedWith;
        for (const std::uint16_t block : file.blocks) {
            if (!blockInRange(block)) {
                if (!std::exchange(beyond, true)) {
                    Problem& p = note(ProblemKind::BlockBeyondDisk);
                    p.file = ref;
                    p.block = block;
                }
            } else if (owner_[block] == kDirectory) {
                if (!std::exchange(inDirectory, true)) {
                    Problem& p = note(ProblemKind::BlockInDirectory);
                    p.file = ref;
                    p.block = block;
                }
            } else if (owner_[block] != kFree) {
                if (std::find(sharedWith.begin(), sharedWith.end(), owner_[block]) != sharedWith.end()) continue;
                sharedWith.push_back(owner_[block]);
                const CpmFile& other = files[static_cast<std::size_t>(owner_[block])];
                Problem& p = note(ProblemKind::BlockShared);
                p.file = ref;
                p.other = {other.user, other.name};
                p.block = block;
            } else {
                owner_[block] = owner;
            }
        }
    }

    // Every block in range, outside the directory, used by no file and named once.
    bool stillFree(const CpmFile& file) const {
        for (std::size_t i = 0; i < file.blocks.size(); ++i) {
            const std::uint16_t block = file.blocks[i];
            if (!blockInRange(block) || owner_[block] != kFree) return false;
            if (std::find(file.blocks.begin(), file.blocks.begin() + static_cast<std::ptrdiff_t>(i), block) !=
                file.blocks.begin() + static_cast<std::ptrdiff_t>(i)) {
                return false;
            }
        }
        return true;
    }

    // Notes the first sector of the file's data that cannot be read, asking the source only
    // whether each is there. False on a system error.
    bool checkDataSectors(const CpmFile& file) {
        std::uint64_t left = std::uint64_t(file.records) * kRecordSize;
        for (const std::uint16_t block : file.blocks) {
            if (!blockInRange(block)) continue;  // a fault of its own
            const std::uint64_t start = std::uint64_t(block) * disk_.blockSize;
            for (std::uint64_t at = 0; at < disk_.blockSize && left > 0; at += disk_.sectorSize) {
                left -= std::min<std::uint64_t>(left, disk_.sectorSize);
                const SectorAddress address = addressOf(disk_, start + at);
                const SectorRead read = source_.read(address.track, address.side, address.sectorId, {});
                if (read == SectorRead::ReadError) {
                    reading_.readError = true;
                    return false;
                }
                if (read != SectorRead::Read) {
                    Problem& p = note(ProblemKind::DataSectorUnreadable);
                    p.file = {file.user, file.name};
                    p.sector = address;
                    return true;
                }
            }
        }
        return true;
    }

    // The first record of each file whose first block is its own; a deleted file's only where
    // it could be recovered. False on a system error.
    bool readHeaders(std::vector<CpmFile>& files) {
        std::array<std::uint8_t, dsk::kMaxSectorSize> sector{};
        for (std::size_t i = 0; i < files.size(); ++i) {
            CpmFile& file = files[i];
            const bool deleted = file.user == kUnused;
            if (file.blocks.empty() || file.records == 0 || (deleted && !file.recoverable)) continue;
            const std::uint16_t block = file.blocks.front();
            // A block another file holds has that file's data.
            if (!blockInRange(block) || (!deleted && owner_[block] != static_cast<int>(i))) continue;
            const SectorAddress address = addressOf(disk_, std::uint64_t(block) * disk_.blockSize);
            const std::size_t length = address.offset + kRecordSize;
            if (length > sector.size() || length > disk_.sectorSize) continue;
            const SectorRead read = source_.read(address.track, address.side, address.sectorId, std::span(sector).first(length));
            if (read == SectorRead::ReadError) {
                reading_.readError = true;
                return false;
            }
            if (read != SectorRead::Read) continue;
            file.header = fileHeaderOf(std::span<const std::uint8_t, kRecordSize>(sector.data() + address.offset, kRecordSize));
        }
        return true;
    }

    SectorSource& source_;
    const DiskParameters& disk_;
    std::vector<std::uint8_t> bytes_;  // the directory; unread sectors left unused
    std::vector<int> owner_;           // per block: the live file that holds it, free, or the directory
    DirectoryReading reading_;
};

}  // namespace

DirectoryReading readDirectory(SectorSource& source, const DiskParameters& disk) {
    return Reader(source, disk).run();
}

}  // namespace cpm
