// The common disk formats, each row as libdsk's dskform lays it out: sector numbers, sizes,
// GAP 3 and filler byte; and, where a CP/M file system is written on it, that system's block
// size, directory size and reserved tracks as cpmtools' diskdefs give them.
#include "disk_formats.hpp"

#include <array>

namespace dsk {
namespace {

constexpr SideLayout kTwoSides = SideLayout::Alternated;
constexpr SideLayout kOneSide = SideLayout::SingleSided;
constexpr CpmParameters kNoCpm{};

constexpr std::array<DiskFormat, 15> kFormats{{
    {"ibm160", "5.25″ 160K, one side (IBM PC, DOS 1.0)", {40, 8, 2, kOneSide}, 0x01, 0x50, 0xE5, kNoCpm},
    {"ibm320", "5.25″ 320K (IBM PC, DOS 1.1)", {40, 8, 2, kTwoSides}, 0x01, 0x50, 0xE5, kNoCpm},
    {"ibm360", "5.25″ 360K (IBM PC)", {40, 9, 2, kTwoSides}, 0x01, 0x52, 0xE5, kNoCpm},
    {"pcw720", "3.5″ 720K (IBM PC; Amstrad PCW 720K)", {80, 9, 2, kTwoSides}, 0x01, 0x52, 0xE5, {2048, 256, 1}},
    {"ibm720", "3.5″ 720K in libdsk's CP/M-86 144FEAT order (IBM PC)", {80, 9, 2, kTwoSides}, 0x01, 0x52, 0xE5, {2048, 256, 2}},
    {"ibm1200", "5.25″ 1.2M in libdsk's CP/M-86 144FEAT order (IBM PC AT)", {80, 15, 2, kTwoSides}, 0x01, 0x54, 0xE5, kNoCpm},
    {"pcw1440", "3.5″ 1.44M (IBM PC; Amstrad PcW16)", {80, 18, 2, kTwoSides}, 0x01, 0x54, 0xE5, kNoCpm},
    {"pcw180", "3″ 180K, one side (Amstrad PCW, Spectrum +3)", {40, 9, 2, kOneSide}, 0x01, 0x52, 0xE5, {1024, 64, 1}},
    // The CPC's own DOS tells its system and data disks by their sector numbers.
    {"cpcsys", "3″ 180K, system format (Amstrad CPC)", {40, 9, 2, kOneSide}, 0x41, 0x52, 0xE5, {1024, 64, 2}},
    {"cpcdata", "3″ 180K, data format (Amstrad CPC)", {40, 9, 2, kOneSide}, 0xC1, 0x52, 0xE5, {1024, 64, 0}},
    {"trdos640", "640K TR-DOS (ZX Spectrum with Beta Disk)", {80, 16, 1, kTwoSides}, 0x01, 0x60, 0xE5, kNoCpm},
    {"mgt800", "800K (MGT +D and DISCiPLE, SAM Coupé)", {80, 10, 2, kTwoSides}, 0x01, 0x17, 0xE5, kNoCpm},
    {"acorn640", "640K ADFS L (Acorn)", {80, 16, 1, kTwoSides}, 0x00, 0x60, 0xE5, kNoCpm},
    {"acorn800", "800K ADFS D/E (Acorn Archimedes)", {80, 5, 3, kTwoSides}, 0x00, 0x05, 0xE5, kNoCpm},
    {"bbc200", "200K DFS, one side, FM (BBC Micro)", {80, 10, 1, kOneSide}, 0x00, 0x50, 0xE5, kNoCpm},
}};

}  // namespace

std::span<const DiskFormat> diskFormats() { return kFormats; }

const DiskFormat* findDiskFormat(std::string_view name) {
    for (const DiskFormat& format : kFormats) {
        if (format.name == name) return &format;
    }
    return nullptr;
}

}  // namespace dsk
