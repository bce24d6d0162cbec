// What a harness does when something that must always hold does not: it reports what differs
// and aborts, so that libFuzzer keeps the input as a crash.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace fuzzing {

[[noreturn]] void invariantBroken(std::string_view what, std::string_view detail = {});

inline void expectTrue(bool holds, std::string_view what, std::string_view detail = {}) {
    if (!holds) invariantBroken(what, detail);
}

void expectEqualStatus(std::string_view what, int actual, int expected);
void expectEqualText(std::string_view what, std::string_view actual, std::string_view expected);
// Reports the first offset at which the two differ, or the lengths.
void expectEqualBytes(std::string_view what, std::span<const std::uint8_t> actual,
                      std::span<const std::uint8_t> expected);

}  // namespace fuzzing
