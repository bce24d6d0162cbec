// The model of sekpeel's conversion: where every block lies, which blocks are refused, which
// sectors go out and in what order.
#include "expected_raw.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace fuzzing {
namespace {

constexpr char kDiskMagic[] = "EXTENDED CPC DSK File\r\nDisk-Info\r\n";
constexpr std::size_t kDiskMagicLength = 34;
constexpr char kStandardMagic[] = "MV - CPC";
constexpr std::size_t kStandardMagicLength = 8;
constexpr std::size_t kStandardTrackSizeAt = 0x32;
constexpr char kTrackMagic[] = "Track-Info\r\n";  // with the terminating zero: 13 bytes compared
constexpr std::size_t kTrackMagicLength = 13;
constexpr std::size_t kHeader = 256;
constexpr std::size_t kTracksAt = 0x30;
constexpr std::size_t kSidesAt = 0x31;
constexpr std::size_t kTrackSizesAt = 0x34;
constexpr std::size_t kSizeCodeAt = 0x14;
constexpr std::size_t kSectorCountAt = 0x15;
constexpr std::size_t kEntriesAt = 0x18;
constexpr std::size_t kEntryLength = 8;
constexpr std::size_t kEntrySectorAt = 2;
constexpr std::size_t kEntrySizeCodeAt = 3;

struct Sector {
    int number;
    std::size_t offset;
    std::size_t size;
};

}  // namespace

ExpectedRaw expectedRaw(std::span<const std::uint8_t> image, const ListInForce& list, int keepCount, bool standard) {
    ExpectedRaw expected;
    const auto available = [&](std::size_t offset, std::size_t length) {
        return offset <= image.size() && length <= image.size() - offset;
    };
    if (!available(0, kHeader)) return {4, {}, false};
    const bool extended = std::memcmp(image.data(), kDiskMagic, kDiskMagicLength) == 0;
    standard = standard && !extended && std::memcmp(image.data(), kStandardMagic, kStandardMagicLength) == 0;
    if (!extended && !standard) return {5, {}, false};
    const std::size_t blocks = std::size_t{image[kTracksAt]} * image[kSidesAt];
    if (blocks > 204) return {5, {}, false};
    const std::size_t trackSize = image[kStandardTrackSizeAt] | std::size_t{image[kStandardTrackSizeAt + 1]} << 8;

    std::size_t blockStart = kHeader;
    for (std::size_t p = 0; p < blocks; ++p) {
        const std::size_t length = standard ? trackSize : std::size_t{image[kTrackSizesAt + p]} * 256;
        if (length == 0) continue;  // unformatted: no block in the file
        const std::size_t at = blockStart;
        blockStart += length;

        if (!available(at, kHeader)) return {4, std::move(expected.raw)};
        if (std::memcmp(image.data() + at, kTrackMagic, kTrackMagicLength) != 0) return {6, std::move(expected.raw)};
        const std::size_t count = image[at + kSectorCountAt];
        if (count > 29) return {6, std::move(expected.raw)};
        const std::uint8_t trackCode = image[at + kSizeCodeAt];

        std::vector<Sector> sectors;
        std::size_t dataAt = at + kHeader;
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t entry = at + kEntriesAt + j * kEntryLength;
            // A standard image stores every sector at the track's size.
            const std::uint8_t code = trackCode != 0 || standard ? trackCode : image[entry + kEntrySizeCodeAt];
            const std::size_t size = std::size_t{128} << (code & 3);
            sectors.push_back({image[entry + kEntrySectorAt], dataAt, size});
            dataAt += size;
        }
        // Sectors that do not end where the table says the block ends, give or take the padding
        // to 256 bytes, were written at other sizes than these: refused before anything is read.
        // A standard image's one track size is that of its longest track: the sectors end within it.
        if (count > 0 && !standard && (dataAt - at + 255) / 256 * 256 != length) return {6, std::move(expected.raw)};
        if (count > 0 && standard && dataAt - at > length) return {6, std::move(expected.raw)};

        std::vector<Sector> out = sectors;
        if (list.given && p >= static_cast<std::size_t>(keepCount)) {
            if (list.numbers.size() < count) return {10, std::move(expected.raw)};
            const auto placed = [&](int offset) {
                for (std::size_t place = 0; place < count; ++place) {
                    // The last entry carrying the number gives the data.
                    bool found = false;
                    for (const Sector& sector : sectors) {
                        if (sector.number == list.numbers[place] + offset) {
                            out[place] = sector;
                            found = true;
                        }
                    }
                    if (!found) return false;
                }
                return true;
            };
            // Failing the numbers themselves, a track numbered b, b+1, ... without gap or repeat
            // is counted from b: list number k is sector b + k - 1.
            std::vector<int> numbers;
            for (const Sector& sector : sectors) numbers.push_back(sector.number);
            std::sort(numbers.begin(), numbers.end());
            bool runsOn = true;
            for (std::size_t k = 1; k < numbers.size(); ++k) runsOn = runsOn && numbers[k] == numbers[k - 1] + 1;
            if (!placed(0) && !(runsOn && !numbers.empty() && placed(numbers.front() - 1))) {
                return {10, std::move(expected.raw)};
            }
        }
        for (const Sector& sector : out) {
            if (!available(sector.offset, sector.size)) return {4, std::move(expected.raw)};
            expected.raw.insert(expected.raw.end(), image.begin() + static_cast<std::ptrdiff_t>(sector.offset),
                                image.begin() + static_cast<std::ptrdiff_t>(sector.offset + sector.size));
        }
    }
    return expected;
}

}  // namespace fuzzing
