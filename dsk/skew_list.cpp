// Reading and checking sector order lists and the keep count.
#include "skew_list.hpp"

#include "number_text.hpp"

#include <algorithm>

namespace dsk {

SkewList parseSkewList(std::string_view text, std::size_t capacity) {
    SkewList list;
    list.given = true;
    capacity = std::min(capacity, list.numbers.size());
    std::size_t at = 0;
    while (list.count < capacity && at < text.size()) {
        const SignedNumber number = readSignedNumber(text, at);
        if (!number.read || number.overflow || number.value <= 0) break;
        list.numbers[list.count++] = number.value;
        const std::size_t comma = text.find(',', number.end);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return list;
}

std::optional<std::int32_t> parseKeepCount(std::string_view text) {
    const auto value = parseStrictDecimal(text);
    if (!value || *value < 0 || *value > kMaxKeepCount) return std::nullopt;
    return value;
}

bool isPermutationPrefix(const SkewList& list, std::size_t sectorsPerTrack) {
    if (list.count < sectorsPerTrack) return false;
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
    return list.count > 0 && isPermutationPrefix(list, list.count);
}

}  // namespace dsk
