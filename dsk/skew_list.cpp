// Checking sector order lists.
#include "skew_list.hpp"

namespace dsk {

bool isPermutationPrefix(const SkewList& list, std::size_t sectorsPerTrack) {
    if (list.count < sectorsPerTrack) return false;
    // Bit 0 is never set, since numbers start at 1. With numbers at most 29, the shift stays
    // inside 32 bits.
    std::uint32_t seen = 0;  // bit v for sector number v
    for (std::size_t i = 0; i < sectorsPerTrack; ++i) {
        const std::int32_t number = list.numbers[i];
        if (number < 1 || number > static_cast<std::int32_t>(sectorsPerTrack)) return false;
        const std::uint32_t bit = std::uint32_t{1} << number;
        if (seen & bit) return false;
        seen |= bit;
    }
    return true;
}

bool validateSkewList(const SkewList& list) {
    if (!list.given) return true;
    // For example, {3,1,2} passes. {1,1} fails on the repeat, and {1,3} fails because 3 is above
    // the count.
    return list.count > 0 && isPermutationPrefix(list, list.count);
}

}  // namespace dsk
