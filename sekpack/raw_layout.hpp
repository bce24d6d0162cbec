// Where a track block's track lies in a RAW image, by side layout.
#pragma once

#include "dsk/side_layout.hpp"
#include "dsk/track_block.hpp"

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
    const dsk::TrackAndSide place = dsk::trackAndSideOf(p, static_cast<std::size_t>(dsk::sidesOf(layout)));
    const std::size_t rawTrackIndex =
        layout == dsk::SideLayout::Continuous ? place.side * tracksPerSide + place.track : p;
    return {place.track, place.side, rawTrackIndex};
}

}  // namespace sekpack
