// Sector order lists ("skew-factors") and the keep count, as read from a command line.
#pragma once

#include "limits.hpp"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace dsk {

struct SkewList {
    bool given = false;  // the option appeared; a given list may still be empty
    std::size_t count = 0;
    std::array<std::int32_t, kSekpackListCapacity> numbers{};
};

// Reads the text after the option letter: comma-separated numbers, each 1 or more. Never fails:
// reading stops at capacity, at the end, at a segment without a number, or before a number that
// is 0, negative or too large for 32 bits. Whatever follows a number's digits up to the next
// comma is skipped.
[[nodiscard]] SkewList parseSkewList(std::string_view text, std::size_t capacity);

inline constexpr std::int32_t kMaxKeepCount = 204;

// The keep count: one decimal number 0 to 204 and nothing else, or no value.
[[nodiscard]] std::optional<std::int32_t> parseKeepCount(std::string_view text);

// True when the first `sectorsPerTrack` numbers are a permutation of 1..sectorsPerTrack; numbers
// after them are not looked at.
[[nodiscard]] bool isPermutationPrefix(const SkewList& list, std::size_t sectorsPerTrack);

// The list of sekpeel, checked against its own count, since the number of sectors per track is
// learned only from the image: absent passes, a given list must be a permutation of 1..count.
// An empty given list cannot order any track and fails.
[[nodiscard]] bool validateSkewList(const SkewList& list);

}  // namespace dsk
