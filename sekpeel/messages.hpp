// Every text sekpeel prints, in one place.
#pragma once

#include "exit_status.hpp"

#include <span>
#include <string_view>

namespace sekpeel {

struct StatusText {
    std::string_view text;  // "%1" stands for the argument the status is about
};

[[nodiscard]] StatusText statusText(ExitStatus status);
[[nodiscard]] std::span<const std::string_view> bannerLines();
[[nodiscard]] std::span<const std::string_view> usageLines();

}  // namespace sekpeel
