// Reading the sector order lists and the keep count typed on a command line.
#pragma once

#include "dsk/skew_list.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {

// Reads the text after the option letter: comma-separated numbers, each 1 or more. Never fails:
// reading stops at capacity, at the end, at a segment without a number, or before a number that
// is 0, negative or too large for 32 bits. Whatever follows a number's digits up to the next
// comma is skipped.
[[nodiscard]] dsk::SkewList parseSkewList(std::string_view text, std::size_t capacity);

// The keep count: one decimal number 0 to 204 and nothing else, or no value.
[[nodiscard]] std::optional<std::int32_t> parseKeepCount(std::string_view text);

}  // namespace cli
