// Where a track block's track lies in a RAW image, by side layout.
#pragma once

#include "dsk/side_layout.hpp"

#include <cstddef>

namespace sekpack {

struct TrackPlace {
    std::size_t track;          // cylinder
    std::size_t side;
    std::size_t rawTrackIndex;  // tracks of the RAW image before this one
};

// Track block p holds track p div 2 on side p mod 2 of a two-sided disk, track p of a
// one-sided one; the RAW image stores them in the order of its side layout.
[[nodiscard]] constexpr TrackPlace trackPlaceOf(std::size_t p, std::size_t tracksPerSide,
                                                dsk::SideLayout layout) {
    switch (layout) {
    case dsk::SideLayout::Alternated: return {p / 2, p % 2, p};
    case dsk::SideLayout::Continuous: return {p / 2, p % 2, (p % 2) * tracksPerSide + p / 2};
    case dsk::SideLayout::SingleSided: return {p, 0, p};
    }
    return {p, 0, p};
}

}  // namespace sekpack
