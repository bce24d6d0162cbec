// Every text sekpack prints, in one place.
#pragma once

#include "exit_status.hpp"

#include <span>
#include <string_view>

namespace sekpack {

struct StatusText {
    std::string_view text;
    bool namesArgument;  // the argument the status is about follows the text directly
};

[[nodiscard]] StatusText statusText(ExitStatus status);

inline constexpr std::string_view kVersion = "Sekpack v1.2";  // also the image's creator field
[[nodiscard]] std::span<const std::string_view> bannerLines();
[[nodiscard]] std::span<const std::string_view> usageLines();

}  // namespace sekpack
