// Reading sector order lists and the keep count.
#include "skew_list_text.hpp"

#include "number_text.hpp"
#include "option_ranges.hpp"

#include <algorithm>

namespace cli {

dsk::SkewList parseSkewList(std::string_view text, std::size_t capacity) {
    dsk::SkewList list;
    list.given = true;
    // Clamping to the array's size keeps every write inside numbers.
    capacity = std::min(capacity, list.numbers.size());
    std::size_t at = 0;
    while (list.count < capacity && at < text.size()) {
        const SignedNumber number = readSignedNumber(text, at);
        // The bad number is not stored, but the numbers before it are kept. given stays true even
        // when count is 0.
        if (!number.read || number.overflow || number.value <= 0) break;
        list.numbers[list.count++] = number.value;
        // The search starts after the digits, so "3x,4" reads 3 and then 4.
        const std::size_t comma = text.find(',', number.end);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return list;
}

std::optional<std::int32_t> parseKeepCount(std::string_view text) {
    const auto value = parseStrictDecimal(text);
    // kKeepCount is 0 to dsk::kMaxTrackBlocks inclusive.
    if (!value || !kKeepCount.holds(*value)) return std::nullopt;
    return value;
}

}  // namespace cli
