// Every text sekpack prints, in one place.
#pragma once

#include "exit_status.hpp"

#include <span>
#include <string_view>

namespace sekpack {

struct StatusText {
    std::string_view text;  // "%1" stands for the argument the status is about
};

[[nodiscard]] StatusText statusText(ExitStatus status);

inline constexpr std::string_view kVersion = "Sekpack v1.2";  // also the image's creator field
[[nodiscard]] std::span<const std::string_view> bannerLines();
[[nodiscard]] std::span<const std::string_view> usageLines();

}  // namespace sekpack
