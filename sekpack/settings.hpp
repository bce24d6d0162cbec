// Everything the command line of sekpack can say, for one run.
#pragma once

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
    std::uint8_t fillerByte = 0xE5;
    std::uint8_t gap3Length = 0x4E;
    dsk::SkewLists lists;
    dsk::SectorOrder order;  // the lists once resolved
    const char* sourceFile = nullptr;
    const char* targetFile = nullptr;
    const char* offendingArgument = nullptr;
};

}  // namespace sekpack
