// The values the options of sekpack and sekpeel accept, and sekpack's defaults: every reader of
// a command line (the programs, sekinfo's predictions, the tests and the fuzz model) takes them
// from here.
#pragma once

#include "dsk/limits.hpp"

#include <cstddef>
#include <cstdint>

namespace cli {

struct Range {
    std::int32_t low;
    std::int32_t high;

    [[nodiscard]] constexpr bool holds(std::int64_t value) const { return value >= low && value <= high; }
};

inline constexpr Range kTracksPerSide{20, 102};                                          // -t
inline constexpr Range kSectorsPerTrack{5, static_cast<std::int32_t>(dsk::kMaxSectorsPerTrack)};  // -s
inline constexpr Range kSizeCode{0, static_cast<std::int32_t>(dsk::kMaxSizeCode)};                // -l
// A keep count as large as the most track blocks sekpack writes (102 tracks on two sides).
inline constexpr Range kKeepCount{0, static_cast<std::int32_t>(dsk::kMaxTrackBlocks)};              // -k

// Numbers a list option reads before it stops: one per sector a sekpack track can hold, and one
// fewer for sekpeel.
inline constexpr std::size_t kSekpackListCapacity = dsk::kMaxSectorsPerTrack;
inline constexpr std::size_t kSekpeelListCapacity = 28;

inline constexpr std::uint8_t kDefaultFillerByte = 0xE5;   // -f
inline constexpr std::uint8_t kDefaultGap3Length = 0x4E;   // -g
inline constexpr std::uint8_t kDefaultFirstSector = 0x01;  // -b
// The sectors of a track are numbered from -b on, and every number must fit a byte.
inline constexpr std::int32_t kLargestSectorNumber = 0xFF;

}  // namespace cli
