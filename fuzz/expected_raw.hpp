// What sekpeel must make of an image: a second, independent reading of the Extended DSK format,
// written straight from the format's rules on the raw bytes and on purpose sharing no code with
// dsk/, so that a fault there cannot hide by being repeated here.
#pragma once

#include "support/scratch_folder.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace fuzzing {

struct ListInForce {
    bool given = false;
    std::vector<int> numbers;  // as the program reads them, at most 28
};

struct ExpectedRaw {
    // 0, 4, 5, 6 (also for a track whose sectors do not fill its block) or 10 (a track the list
    // does not fit)
    int status = 0;
    Bytes raw;       // every sector written before the run stopped
    bool targetMade = true;  // false where the Disk-Info block is cut short or no image's
};

// The conversion of `image` with a list that passed its check and keep count `keepCount`; with
// `standard`, a standard image ("MV - CPC": one track size at 0x32, no table) is read too.
[[nodiscard]] ExpectedRaw expectedRaw(std::span<const std::uint8_t> image, const ListInForce& list, int keepCount,
                                      bool standard = false);

}  // namespace fuzzing
