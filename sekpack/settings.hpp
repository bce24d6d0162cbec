// Everything the command line of sekpack can say, for one run.
#pragma once

#include "cli/option_ranges.hpp"
#include "dsk/disk_formats.hpp"
#include "dsk/sector_order.hpp"
#include "dsk/side_layout.hpp"

#include <cstdint>
#include <optional>

namespace sekpack {

inline constexpr std::int32_t kNotGiven = -1;

struct SekpackSettings {
    std::optional<dsk::SideLayout> sideLayout;
    std::int32_t tracksPerSide = kNotGiven;
    std::int32_t sectorsPerTrack = kNotGiven;
    std::int32_t sizeCode = kNotGiven;
    std::int32_t sectorSize = kNotGiven;  // derived from the size code
    std::int32_t keepCount = 0;
    std::uint8_t fillerByte = cli::kDefaultFillerByte;
    std::uint8_t gap3Length = cli::kDefaultGap3Length;
    std::uint8_t firstSector = cli::kDefaultFirstSector;  // list number k names sector firstSector + k - 1
    const char* firstSectorArgument = nullptr;  // the -b in force, named if the numbers pass FF
    bool fillerGiven = false;
    bool gap3Given = false;
    // --format=NAME: the format's values for every option not typed; --format=list lists them.
    const dsk::DiskFormat* format = nullptr;
    bool listFormats = false;
    bool standard = false;   // --standard: a standard DSK image, not an Extended one
    bool showHelp = false;   // --help: the usage text and the long options, nothing converted
    dsk::SkewLists lists;
    dsk::SectorOrder order;  // the lists once resolved
    const char* sourceFile = nullptr;
    const char* targetFile = nullptr;
    const char* offendingArgument = nullptr;
};

}  // namespace sekpack
