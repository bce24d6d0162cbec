// How the tracks of a disk follow one another in a RAW image.
#pragma once

namespace dsk {

enum class SideLayout {
    Alternated,  // track 0 side 0, track 0 side 1, track 1 side 0, ...
    Continuous,  // every track of side 0, then every track of side 1
    SingleSided,
};

[[nodiscard]] constexpr int sidesOf(SideLayout layout) {
    return layout == SideLayout::SingleSided ? 1 : 2;
}

}  // namespace dsk
