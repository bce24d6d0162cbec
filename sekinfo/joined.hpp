// Numbers or words one after another with a separator between them.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>

namespace sekinfo {

template <typename Values>
[[nodiscard]] std::string joined(const Values& values, std::string_view separator) {
    std::string text;
    bool first = true;
    for (const auto& value : values) {
        if (!first) text += separator;
        first = false;
        if constexpr (std::is_convertible_v<decltype(value), std::string_view>) {
            text += value;
        } else {
            text += std::to_string(value);
        }
    }
    return text;
}

}  // namespace sekinfo
