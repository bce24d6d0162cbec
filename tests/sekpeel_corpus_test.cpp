// sekpeel on disk images that other programs wrote (emulators, disk imagers, libraries): each one
// either converts to exactly its sectors' bytes, or is refused; none comes out misread. The images
// are read where they lie, never copied into the project. The reader here is a second one, kept
// apart from the program's own: it lays each track's sectors out by the data length fields the
// writer stored, which is what the image really holds, not by the size codes sekpeel goes by.
#include "support/fixtures.hpp"
#include "support/image_losses.hpp"
#include "support/program_runner.hpp"
#include "support/same_bytes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
namespace fs = std::filesystem;

// Where the Extended DSK format puts what this reader needs.
constexpr char kDiskMagic[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
constexpr std::size_t kDiskMagicLength = 34;
constexpr char kStandardMagic[] = "MV - CPC";
constexpr std::size_t kStandardMagicLength = 8;
constexpr std::size_t kHeader = 256;
constexpr std::size_t kTracksAt = 0x30;
constexpr std::size_t kSidesAt = 0x31;
constexpr std::size_t kTrackSizesAt = 0x34;
constexpr std::size_t kMaxTrackBlocks = 204;
constexpr std::size_t kSectorCountAt = 0x15;
constexpr std::size_t kEntriesAt = 0x18;
constexpr std::size_t kEntryLength = 8;
constexpr std::size_t kEntrySectorAt = 2;
constexpr std::size_t kEntryDataLengthAt = 6;
constexpr std::size_t kMaxEntries = 29;

struct StoredSector {
    int number;
    Bytes data;
};

// Every formatted track block with its sectors in stored order, each sector the bytes its data
// length gives; nothing when the image is not an Extended one or its headers cannot be read.
std::optional<std::vector<std::vector<StoredSector>>> storedTracks(const Bytes& image) {
    if (image.size() < kHeader || std::memcmp(image.data(), kDiskMagic, kDiskMagicLength) != 0) return std::nullopt;
    const std::size_t blocks = std::size_t{image[kTracksAt]} * image[kSidesAt];
    if (blocks > kMaxTrackBlocks) return std::nullopt;
    std::vector<std::vector<StoredSector>> tracks;
    std::size_t blockAt = kHeader;
    for (std::size_t p = 0; p < blocks; ++p) {
        const std::size_t length = std::size_t{image[kTrackSizesAt + p]} * 256;
        if (length == 0) continue;
        if (blockAt + kHeader > image.size()) return std::nullopt;
        const std::size_t count = image[blockAt + kSectorCountAt];
        if (count > kMaxEntries) return std::nullopt;
        std::vector<StoredSector> track;
        std::size_t dataAt = blockAt + kHeader;
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t entry = blockAt + kEntriesAt + j * kEntryLength;
            const std::size_t dataLength = image[entry + kEntryDataLengthAt] | (image[entry + kEntryDataLengthAt + 1] << 8);
            if (dataAt + dataLength > image.size()) return std::nullopt;
            track.push_back({image[entry + kEntrySectorAt],
                             Bytes(image.begin() + static_cast<std::ptrdiff_t>(dataAt),
                                   image.begin() + static_cast<std::ptrdiff_t>(dataAt + dataLength))});
            dataAt += dataLength;
        }
        tracks.push_back(std::move(track));
        blockAt += length;
    }
    return tracks;
}

// What -q1,2,...,n makes of the tracks: each track in numeric order when the list names its
// sectors 1, 2, ... directly or its numbers run on without a gap or repeat from its lowest; else
// the run stops there with status 10.
struct Listed {
    int status = 0;
    Bytes raw;
};

Listed numericOrder(const std::vector<std::vector<StoredSector>>& tracks, std::size_t n) {
    Listed listed;
    for (const auto& track : tracks) {
        if (track.empty()) continue;
        if (track.size() > n) return {10, listed.raw};
        std::vector<int> numbers;
        for (const StoredSector& s : track) numbers.push_back(s.number);
        std::vector<int> sorted = numbers;
        std::sort(sorted.begin(), sorted.end());
        auto last = [&](int number) -> const StoredSector* {
            const StoredSector* found = nullptr;
            for (const StoredSector& s : track) {
                if (s.number == number) found = &s;
            }
            return found;
        };
        bool direct = true;
        for (std::size_t k = 1; k <= track.size(); ++k) direct = direct && last(static_cast<int>(k)) != nullptr;
        bool consecutive = true;
        for (std::size_t k = 1; k < sorted.size(); ++k) consecutive = consecutive && sorted[k] == sorted[k - 1] + 1;
        if (!direct && !consecutive) return {10, listed.raw};
        for (std::size_t k = 0; k < track.size(); ++k) {
            const StoredSector* s = last(direct ? static_cast<int>(k + 1) : sorted[k]);
            listed.raw.insert(listed.raw.end(), s->data.begin(), s->data.end());
        }
    }
    return listed;
}

std::optional<fs::path> corpusFolder() {
    const fs::path folder = SEK_DSK_CORPUS;
    if (!fs::is_directory(folder)) return std::nullopt;
    return folder;
}

std::vector<fs::path> corpusImages(const fs::path& folder) {
    std::vector<fs::path> images;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.is_regular_file()) images.push_back(entry.path());
    }
    std::sort(images.begin(), images.end());
    return images;
}

RunResult peel(const fs::path& image, const TempFolder& folder, std::vector<std::string> options = {}) {
    fs::remove(folder / "out.raw");
    options.insert(options.end(), {image.string(), "out.raw"});
    return runProgram(programPath("SEKPEEL"), options, folder.path());
}

// sekpeel --standard gives every sector a reader written apart from the walk finds, in the order
// the image stores them; where that reader finds the file cut short, sekpeel refuses it.
void checkStandard(const fs::path& path, const Bytes& image, const TempFolder& work) {
    const RunResult run = peel(path, work, {"--standard"});
    const auto reading = readImageLosses(image);
    ASSERT_TRUE(reading);
    if (!reading->complete || reading->blocksWithoutMagic != 0) {
        EXPECT_TRUE(run.exitStatus == 4 || run.exitStatus == 6) << "status " << run.exitStatus;
        EXPECT_NE(run.err, "");
        return;
    }
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    Bytes stored;
    for (const ImageSector& s : reading->sectors) {
        stored.insert(stored.end(), image.begin() + static_cast<std::ptrdiff_t>(s.dataOffset),
                      image.begin() + static_cast<std::ptrdiff_t>(s.dataOffset + s.storedLength));
    }
    EXPECT_TRUE(sameBytes(readFile(work / "out.raw"), stored));
}

TEST(SekpeelCorpus, EveryImageConvertsToItsSectorsOrIsRefused) {
    const auto folder = corpusFolder();
    if (!folder) GTEST_SKIP() << "no disk image corpus at " << SEK_DSK_CORPUS;
    TempFolder work;
    std::map<int, int> statuses;
    for (const fs::path& path : corpusImages(*folder)) {
        SCOPED_TRACE(path.filename().string());
        const Bytes image = readFile(path);
        const RunResult run = peel(path, work);
        ++statuses[run.exitStatus];
        if (image.size() >= kStandardMagicLength && std::memcmp(image.data(), kStandardMagic, kStandardMagicLength) == 0) {
            EXPECT_EQ(run.exitStatus, 5) << "a standard DSK image is read only when asked for";
            EXPECT_EQ(run.err.rfind("sekpeel: " + path.string() + " is a standard DSK image", 0), 0u) << run.err;
            checkStandard(path, image, work);
            continue;
        }
        if (run.exitStatus != 0) {
            EXPECT_TRUE(run.exitStatus == 4 || run.exitStatus == 5 || run.exitStatus == 6) << "status " << run.exitStatus;
            continue;
        }
        const auto tracks = storedTracks(image);
        ASSERT_TRUE(tracks) << "converted, but its headers or sectors cannot be read";
        Bytes stored;
        for (const auto& track : *tracks) {
            for (const StoredSector& s : track) stored.insert(stored.end(), s.data.begin(), s.data.end());
        }
        EXPECT_TRUE(sameBytes(readFile(work / "out.raw"), stored));

        // The list 1, 2, ... as long as the longest track puts every track into numeric order,
        // whatever its lowest number, or stops at the first track it does not fit.
        std::size_t longest = 0;
        for (const auto& track : *tracks) longest = std::max(longest, track.size());
        if (longest == 0 || longest > 28) continue;
        std::string list = "-q1";
        for (std::size_t k = 2; k <= longest; ++k) {
            list += ',';
            list += std::to_string(k);
        }
        const Listed expected = numericOrder(*tracks, longest);
        const RunResult listed = peel(path, work, {list});
        EXPECT_EQ(listed.exitStatus, expected.status) << list;
        EXPECT_TRUE(sameBytes(readFile(work / "out.raw"), expected.raw)) << list;
    }
    std::string summary;
    for (auto [status, images] : statuses) summary += " status " + std::to_string(status) + ": " + std::to_string(images) + ";";
    RecordProperty("statuses", summary);
    std::cout << "[ corpus   ]" << summary << '\n';
}

// Each kind of refusal the corpus holds, told apart on standard error by the track block and its
// numbers; a source refused for what its header says leaves no target.
TEST(SekpeelCorpus, RefusalsSayWhy) {
    const auto folder = corpusFolder();
    if (!folder) GTEST_SKIP() << "no disk image corpus at " << SEK_DSK_CORPUS;
    const struct {
        std::string image;
        int status;
        std::string reason;  // FILE for the source's name
    } cases[] = {
        {"std-cpccore-arkanoid.dsk", 5, "sekpeel: FILE is a standard DSK image; sekpeel --standard reads it"},
        {"plus3-zenzx-hello.dsk", 6, "sekpeel: track 0 side 0: no Track-Info block at byte 256"},
        {"cpccore-aceofaces-xtender.dsk", 6, "sekpeel: track 1 side 0: its sectors take 4864 bytes, but the track size table gives 4608"},
        {"cpccore-afterburner-weak.dsk", 6, "sekpeel: track 0 side 0: its sectors take 4864 bytes, but the track size table gives 5888"},
        {"cpccore-crazycars-short.dsk", 6, "sekpeel: track 40 side 0: its sectors take 9984 bytes, but the track size table gives 5376"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.image);
        const fs::path path = *folder / c.image;
        if (!fs::exists(path)) {
            std::cout << "not in the corpus: " << path << '\n';
            continue;
        }
        TempFolder work;
        const RunResult run = peel(path, work);
        EXPECT_EQ(run.exitStatus, c.status);
        std::string reason = c.reason;
        if (const auto at = reason.find("FILE"); at != std::string::npos) reason.replace(at, 4, path.string());
        EXPECT_EQ(run.err, reason + "\n");
        EXPECT_EQ(fs::exists(work / "out.raw"), c.status == 6);
    }
}

// The command that could not be given before: a CPC data disk, sectors 0xC1 to 0xC9, in numeric
// order.
TEST(SekpeelCorpus, DataDiskInNumericOrder) {
    const auto folder = corpusFolder();
    if (!folder) GTEST_SKIP() << "no disk image corpus at " << SEK_DSK_CORPUS;
    const fs::path path = *folder / "cpclib-rasm.dsk";
    if (!fs::exists(path)) GTEST_SKIP() << "not in the corpus: " << path;
    TempFolder work;
    const RunResult run = peel(path, work, {"-q1,2,3,4,5,6,7,8,9"});
    EXPECT_EQ(run.exitStatus, 0) << run.out;
    const auto tracks = storedTracks(readFile(path));
    ASSERT_TRUE(tracks);
    Bytes expected;
    for (const auto& track : *tracks) {
        std::vector<const StoredSector*> byNumber;
        for (const StoredSector& s : track) byNumber.push_back(&s);
        std::sort(byNumber.begin(), byNumber.end(), [](auto a, auto b) { return a->number < b->number; });
        ASSERT_EQ(byNumber.size(), 9u);
        EXPECT_EQ(byNumber.front()->number, 0xC1);
        for (const StoredSector* s : byNumber) expected.insert(expected.end(), s->data.begin(), s->data.end());
    }
    EXPECT_TRUE(sameBytes(readFile(work / "out.raw"), expected));
}

}  // namespace
