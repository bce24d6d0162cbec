// Which sector goes where on each track block: the resolved lists of sekpack and their lookups,
// and the output order of sekpeel.
#pragma once

#include "limits.hpp"
#include "side_layout.hpp"
#include "skew_list.hpp"
#include "track_info.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

namespace dsk {

// The four lists of sekpack as typed.
struct SkewLists {
    SkewList target;        // -q
    SkewList secondTarget;  // -w
    SkewList source;        // -r
    SkewList secondSource;  // -x
};

enum class SkewListRole { Target, SecondTarget, Source, SecondSource };

using SectorNumbers = std::array<std::uint8_t, kMaxSectorsPerTrack>;

// The lists of sekpack after resolution, per list side (0 or 1).
struct SectorOrder {
    std::size_t sectorsPerTrack = 0;
    std::int32_t keepCount = 0;
    bool twoSided = true;
    std::array<SectorNumbers, 2> target{};       // sector number at each DSK position
    std::array<SectorNumbers, 2> rawPosition{};  // 0-based RAW position of sector s at [s - 1]
};

struct ResolvedSkew {
    std::optional<SkewListRole> badList;  // the first invalid list in the order -r, -x, -q, -w
    SectorOrder order;
};

// Validates, defaults and resolves the four lists for `sectorsPerTrack` (5 to 29). Absent source
// and target lists give the natural order, an absent second-side list the resolved first-side
// one; source lists, typed in RAW order, are inverted so that a sector number finds its RAW place.
[[nodiscard]] ResolvedSkew resolveSkewLists(const SkewLists& lists, std::size_t sectorsPerTrack,
                                            std::int32_t keepCount, SideLayout layout);

// Sector numbers of track block p in DSK order, sectorsPerTrack of them.
[[nodiscard]] std::span<const std::uint8_t> targetOrder(const SectorOrder& order, std::size_t p);

// 0-based RAW position within its track of sector `sector` of track block p.
[[nodiscard]] std::size_t rawPosition(const SectorOrder& order, std::size_t p, std::uint8_t sector);

struct OutputOrder {
    bool listFits = true;  // false: the list lacks a place or names a sector the track lacks
    std::size_t count = 0;
    std::array<std::uint8_t, kMaxSectorsPerTrack> entries{};  // entry index for each RAW place
};

// For sekpeel: the order in which the entries of track block p go to the RAW image. Without a
// list in force it is the stored order, every entry with its own data; with one, place j takes
// the last entry whose R is the list's j-th number k or, when the list does not name the track's
// sectors so but the track's numbers run b, b+1, ... without a gap or repeat, the sector b+k-1.
[[nodiscard]] OutputOrder outputOrder(const SkewList& list, std::int32_t keepCount, std::size_t p,
                                      std::span<const SectorInfo> entries);

}  // namespace dsk
