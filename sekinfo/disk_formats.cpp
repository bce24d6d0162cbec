// The one table of common disk formats; README.md's table of them is held to it by a test.
#include "disk_formats.hpp"

#include "cli/option_ranges.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace sekinfo {
namespace {

constexpr std::array<DiskFormat, 15> kFormats{{
    {"5.25″ 160K, one side (IBM PC, DOS 1.0)", "ibm160", {40, 8, 2, dsk::SideLayout::SingleSided}, 0x50},
    {"5.25″ 320K (IBM PC, DOS 1.1)", "ibm320", {40, 8, 2, dsk::SideLayout::Alternated}, 0x50},
    {"5.25″ 360K (IBM PC)", "ibm360", {40, 9, 2, dsk::SideLayout::Alternated}, 0x52},
    {"3.5″ 720K (IBM PC; Amstrad PCW 720K)", "pcw720", {80, 9, 2, dsk::SideLayout::Alternated}, 0x52},
    {"3.5″ 720K in libdsk's CP/M-86 144FEAT order (IBM PC)", "ibm720", {80, 9, 2, dsk::SideLayout::Alternated}, 0x52},
    {"5.25″ 1.2M in libdsk's CP/M-86 144FEAT order (IBM PC AT)", "ibm1200", {80, 15, 2, dsk::SideLayout::Alternated}, 0x54},
    {"3.5″ 1.44M (IBM PC; Amstrad PcW16)", "pcw1440", {80, 18, 2, dsk::SideLayout::Alternated}, 0x54},
    {"3″ 180K, one side (Amstrad PCW, Spectrum +3)", "pcw180", {40, 9, 2, dsk::SideLayout::SingleSided}, 0x52},
    {"3″ 180K, system format (Amstrad CPC)", "cpcsys", {40, 9, 2, dsk::SideLayout::SingleSided}, 0x52},
    {"3″ 180K, data format (Amstrad CPC)", "cpcdata", {40, 9, 2, dsk::SideLayout::SingleSided}, 0x52},
    {"640K TR-DOS (ZX Spectrum with Beta Disk)", "trdos640", {80, 16, 1, dsk::SideLayout::Alternated}, 0x60},
    {"800K (MGT +D and DISCiPLE, SAM Coupé)", "mgt800", {80, 10, 2, dsk::SideLayout::Alternated}, 0x17},
    {"640K ADFS L (Acorn)", "acorn640", {80, 16, 1, dsk::SideLayout::Alternated}, 0x60},
    {"800K ADFS D/E (Acorn Archimedes)", "acorn800", {80, 5, 3, dsk::SideLayout::Alternated}, 0x05},
    {"200K DFS, one side, FM (BBC Micro)", "bbc200", {80, 10, 1, dsk::SideLayout::SingleSided}, 0x50},
}};

bool sameGeometry(const dsk::DiskGeometry& a, const dsk::DiskGeometry& b) {
    return a.tracks == b.tracks && a.sides() == b.sides() && a.sectors == b.sectors && a.sizeCode == b.sizeCode;
}

}  // namespace

std::span<const DiskFormat> commonDiskFormats() { return kFormats; }

std::vector<std::string> sekpackOptions(const dsk::DiskGeometry& geometry, std::optional<std::uint8_t> gap3Length) {
    std::vector<std::string> options;
    if (geometry.layout == dsk::SideLayout::SingleSided) options.push_back("-o");
    options.push_back("-t" + std::to_string(geometry.tracks));
    options.push_back("-s" + std::to_string(geometry.sectors));
    options.push_back("-l" + std::to_string(geometry.sizeCode));
    if (gap3Length && *gap3Length != cli::kDefaultGap3Length) {
        std::array<char, 8> gap{};
        std::snprintf(gap.data(), gap.size(), "-g%02X", *gap3Length);
        options.push_back(gap.data());
    }
    return options;
}

RawSizeFacts rawSizeFacts(std::uint64_t size) {
    RawSizeFacts facts;
    for (const DiskFormat& format : kFormats) {
        if (format.geometry.rawSize() == size) facts.common.push_back(&format);
    }
    for (int sides = 2; sides >= 1; --sides) {
        const dsk::SideLayout layout = sides == 2 ? dsk::SideLayout::Alternated : dsk::SideLayout::SingleSided;
        for (int tracks = cli::kTracksPerSide.low; tracks <= cli::kTracksPerSide.high; ++tracks) {
            for (int sizeCode = cli::kSizeCode.low; sizeCode <= cli::kSizeCode.high; ++sizeCode) {
                for (int sectors = cli::kSectorsPerTrack.low; sectors <= cli::kSectorsPerTrack.high; ++sectors) {
                    const dsk::DiskGeometry geometry{tracks, sectors, sizeCode, layout};
                    if (geometry.rawSize() != size) continue;
                    const bool common = std::any_of(facts.common.begin(), facts.common.end(), [&](const DiskFormat* f) {
                        return sameGeometry(f->geometry, geometry);
                    });
                    if (!common) facts.others.push_back(geometry);
                }
            }
        }
    }
    if (facts.common.empty()) {
        std::optional<std::uint64_t> below;
        std::optional<std::uint64_t> above;
        for (const DiskFormat& format : kFormats) {
            const std::uint64_t formatSize = format.geometry.rawSize();
            if (formatSize < size && (!below || formatSize > *below)) below = formatSize;
            if (formatSize > size && (!above || formatSize < *above)) above = formatSize;
        }
        for (const DiskFormat& format : kFormats) {
            const std::uint64_t formatSize = format.geometry.rawSize();
            if (formatSize == below || formatSize == above) facts.nearest.push_back(&format);
        }
    }
    return facts;
}

}  // namespace sekinfo
