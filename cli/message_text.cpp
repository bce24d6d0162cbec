// Filling the argument slots of a program's message texts.
#include "message_text.hpp"

namespace cli {

std::string fillIn(std::string_view text, std::string_view first, std::string_view second) {
    std::string filled;
    filled.reserve(text.size() + first.size() + second.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
            filled += text[i + 1] == '1' ? first : second;
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

}  // namespace cli
