// Filling the argument slots of a program's message texts.
#include "message_text.hpp"

namespace cli {

// Each "%" followed by a digit 1 to 9 whose value exists is replaced, and the digit is consumed.
// Any other character, including a "%" with no matching value such as "%3" given two values, is
// copied as it is.
std::string fillIn(std::string_view text, std::span<const std::string_view> values) {
    std::string filled;
    filled.reserve(text.size() + 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char next = i + 1 < text.size() ? text[i + 1] : '\0';
        const std::size_t slot = static_cast<std::size_t>(next - '1');
        if (text[i] == '%' && next >= '1' && next <= '9' && slot < values.size()) {
            filled += values[slot];
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

std::string fillIn(std::string_view text, std::string_view first, std::string_view second) {
    // Both slots always get a value, so "%2" becomes empty when no second argument is given,
    // because the default is an empty view.
    const std::string_view values[] = {first, second};
    return fillIn(text, values);
}

}  // namespace cli
