// Sector order lists ("skew-factors") and the rule that makes one a permutation.
#pragma once

#include "limits.hpp"

#include <array>
#include <cstddef>
#include <cstdint>

namespace dsk {

struct SkewList {
    bool given = false;  // the option appeared; a given list may still be empty
    std::size_t count = 0;
    std::array<std::int32_t, kMaxSectorsPerTrack> numbers{};
};

// True when the first `sectorsPerTrack` numbers are a permutation of 1..sectorsPerTrack; numbers
// after them are not looked at.
[[nodiscard]] bool isPermutationPrefix(const SkewList& list, std::size_t sectorsPerTrack);

// The list of sekpeel, checked against its own count, since the number of sectors per track is
// learned only from the image: absent passes, a given list must be a permutation of 1..count.
// An empty given list cannot order any track and fails.
[[nodiscard]] bool validateSkewList(const SkewList& list);

}  // namespace dsk
