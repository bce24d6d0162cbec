// The model of sekpack's conversion: header values, where each track lies in the RAW image,
// which sector numbers each track carries and which RAW bytes each sector gets.
#include "expected_dsk.hpp"

#include <algorithm>
#include <functional>
#include <numeric>
#include <string_view>

namespace fuzzing {
namespace {

// Lengths are given so that each magic keeps its exact byte count with no terminating zero.
constexpr std::string_view kDiskMagic{"EXTENDED CPC DSK File\r\nDisk-Info\r\n", 34};
constexpr std::string_view kStandardMagic{"MV - CPCEMU Disk-File\r\nDisk-Info\r\n", 34};
constexpr std::string_view kTrackMagic{"Track-Info\r\n", 12};
constexpr std::string_view kCreator{"Sekpack v1.2"};

void put(Bytes& image, std::size_t at, std::string_view text) {
    std::copy(text.begin(), text.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// Gives 1..count, the numbering and order used wherever no list applies.
std::vector<int> natural(int count) {
    std::vector<int> numbers(static_cast<std::size_t>(count));
    std::iota(numbers.begin(), numbers.end(), 1);
    return numbers;
}

}  // namespace

// A DSK source is recognised by the whole extended magic, or by only the first eight characters of
// the standard one.
bool beginsAsDskImage(std::span<const std::uint8_t> raw) {
    auto beginsWith = [&](std::string_view magic) {
        return raw.size() >= magic.size() && std::equal(magic.begin(), magic.end(), raw.begin());
    };
    return beginsWith(kDiskMagic) || beginsWith("MV - CPC");
}

// Builds the whole image sekpack should write: a 256-byte disk header, then one block per track
// and side. Each block is a Track-Info header followed by its sectors in target order.
Bytes expectedDsk(std::span<const std::uint8_t> raw, const PackSettings& g) {
    const bool twoSided = g.disk.layout != dsk::SideLayout::SingleSided;
    const std::size_t blocks = static_cast<std::size_t>(g.disk.tracks) * (twoSided ? 2 : 1);
    const std::size_t sectorSize = std::size_t{128} << g.disk.sizeCode;
    const std::size_t rawTrackLength = static_cast<std::size_t>(g.disk.sectors) * sectorSize;
    // Each block is its 256-byte header plus the track's data, rounded up to 256. Five 128-byte
    // sectors give 256 + 640 = 896, rounded up to 1024; nine 512-byte sectors give exactly 4864.
    const std::size_t blockLength = (256 + rawTrackLength + 255) / 256 * 256;

    // Side 1 takes side 0's lists unless it has its own.
    std::array<std::vector<int>, 2> target;
    std::array<std::vector<int>, 2> source;
    target[0] = g.target[0].value_or(natural(g.disk.sectors));
    target[1] = g.target[1].value_or(target[0]);
    source[0] = g.source[0].value_or(natural(g.disk.sectors));
    source[1] = g.source[1].value_or(source[0]);
    for (std::vector<int>& list : {std::ref(target[0]), std::ref(target[1]), std::ref(source[0]), std::ref(source[1])}) {
        list.resize(static_cast<std::size_t>(g.disk.sectors));  // numbers after the first `sectors` do not count
    }

    Bytes image(256 + blocks * blockLength, 0);
    put(image, 0, g.standard ? kStandardMagic : kDiskMagic);
    put(image, 0x22, kCreator);
    image[0x30] = static_cast<std::uint8_t>(g.disk.tracks);
    image[0x31] = twoSided ? 2 : 1;
    // A standard header holds one little-endian block length at 0x32. An extended header holds one
    // byte per block from 0x34, the length in units of 256.
    if (g.standard) {
        image[0x32] = static_cast<std::uint8_t>(blockLength & 0xFF);
        image[0x33] = static_cast<std::uint8_t>(blockLength >> 8);
    } else {
        for (std::size_t p = 0; p < blocks; ++p) image[0x34 + p] = static_cast<std::uint8_t>(blockLength / 256);
    }

    // Two-sided blocks alternate sides, so block p is track p/2 on side p%2.
    for (std::size_t p = 0; p < blocks; ++p) {
        const std::size_t track = twoSided ? p / 2 : p;
        const std::size_t side = twoSided ? p % 2 : 0;
        // A continuous RAW image holds all of side 0's tracks before side 1's. With 40 tracks,
        // block 3 (track 1, side 1) reads RAW track 41; the other layouts read RAW track p.
        const std::size_t rawTrack =
            g.disk.layout == dsk::SideLayout::Continuous ? side * static_cast<std::size_t>(g.disk.tracks) + track : p;
        // The first keepCount blocks ignore every list and keep numbers 1..sectors in RAW order.
        const bool kept = p < static_cast<std::size_t>(g.keepCount);
        const std::vector<int> numbers = kept ? natural(g.disk.sectors) : target[side];
        const std::vector<int> rawOrder = kept ? natural(g.disk.sectors) : source[side];

        const std::size_t at = 256 + p * blockLength;
        put(image, at, kTrackMagic);
        image[at + 0x10] = static_cast<std::uint8_t>(track);
        image[at + 0x11] = static_cast<std::uint8_t>(side);
        image[at + 0x14] = static_cast<std::uint8_t>(g.disk.sizeCode);
        image[at + 0x15] = static_cast<std::uint8_t>(g.disk.sectors);
        image[at + 0x16] = g.gap3;
        image[at + 0x17] = g.filler;
        for (std::size_t l = 0; l < numbers.size(); ++l) {
            const std::size_t entry = at + 0x18 + l * 8;
            image[entry + 0] = static_cast<std::uint8_t>(track);
            image[entry + 1] = static_cast<std::uint8_t>(side);
            // Numbers are offset by firstSector: with firstSector 0xC1, number 1 becomes 0xC1 and
            // 9 becomes 0xC9.
            image[entry + 2] = static_cast<std::uint8_t>(numbers[l] + g.firstSector - 1);
            image[entry + 3] = static_cast<std::uint8_t>(g.disk.sizeCode);
            if (!g.standard) {  // a standard image's entries have no data length
                image[entry + 6] = static_cast<std::uint8_t>(sectorSize & 0xFF);
                image[entry + 7] = static_cast<std::uint8_t>(sectorSize >> 8);
            }

            // The RAW place that the source order gives the sector number.
            const auto place = static_cast<std::size_t>(
                std::find(rawOrder.begin(), rawOrder.end(), numbers[l]) - rawOrder.begin());
            // With a source order of 1,3,5,2,4, sector number 2 sits at RAW place 3, three sectors
            // into its RAW track.
            const std::size_t from = rawTrack * rawTrackLength + place * sectorSize;
            const std::size_t to = at + 256 + l * sectorSize;
            // A RAW image shorter than the disk gives partial or empty sectors. If only 100 bytes
            // remain, 100 are copied and the rest of the sector gets the filler byte.
            const std::size_t present = from < raw.size() ? std::min(sectorSize, raw.size() - from) : 0;
            const auto into = image.begin() + static_cast<std::ptrdiff_t>(to);
            if (present > 0) std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(from), present, into);
            std::fill(into + static_cast<std::ptrdiff_t>(present), into + static_cast<std::ptrdiff_t>(sectorSize), g.filler);
        }
    }
    return image;
}

// Gives an empty line when the RAW image fits the disk. Otherwise it names the extra bytes, and
// suggests a -t when the RAW image is a whole count of 20 to 102 cylinders.
std::string expectedLeftOutLine(std::size_t rawLength, const PackSettings& g, std::string_view source) {
    const std::size_t sides = g.disk.layout == dsk::SideLayout::SingleSided ? 1 : 2;
    // A cylinder is one track on every side. Two sides of nine 512-byte sectors make 9216 bytes,
    // so 41 cylinders of RAW on a 40-track disk leave out 9216 bytes and suggest -t41.
    const std::size_t cylinder = sides * static_cast<std::size_t>(g.disk.sectors) * (std::size_t{128} << g.disk.sizeCode);
    const std::size_t disk = cylinder * static_cast<std::size_t>(g.disk.tracks);
    if (rawLength <= disk) return "";
    std::string line = "sekpack: " + std::string(source) + " has " + std::to_string(rawLength - disk) +
                       " bytes past the disk's last track; the image leaves them out";
    // The RAW image fills some -t exactly: every side's tracks, 20 to 102 of them.
    if (rawLength % cylinder == 0 && rawLength / cylinder >= 20 && rawLength / cylinder <= 102) {
        line += " (-t" + std::to_string(rawLength / cylinder) + " takes them in)";
    }
    return line + "\n";
}

}  // namespace fuzzing
