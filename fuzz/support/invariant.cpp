// Reports of broken invariants.
#include "invariant.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace fuzzing {
namespace {

// Builds a one-line rendering for a report. A newline becomes a backslash and 'n', any other byte
// below 0x20 or above 0x7E becomes \xHH in upper-case hex, and printable ASCII passes unchanged.
// For example, a tab shows as \x09 and byte 0xFF as \xFF. The cast to unsigned char makes bytes
// above 0x7F compare as large values rather than negative ones.
std::string printable(std::string_view text) {
    std::string shown;
    for (const char c : text) {
        if (c == '\n') {
            shown += "\\n";
        } else if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) {
            // Eight bytes hold the four characters of \xHH plus the terminator.
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
            shown += escaped;
        } else {
            shown += c;
        }
    }
    return shown;
}

}  // namespace

void invariantBroken(std::string_view what, std::string_view detail) {
    // The %.*s form with an explicit length is used because a string_view need not end in a null
    // character.
    std::fprintf(stderr, "\n*** invariant broken: %.*s\n%.*s\n", static_cast<int>(what.size()), what.data(),
                 static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void expectEqualStatus(std::string_view what, int actual, int expected) {
    if (actual != expected) {
        invariantBroken(what, "status " + std::to_string(actual) + ", expected " + std::to_string(expected));
    }
}

void expectEqualText(std::string_view what, std::string_view actual, std::string_view expected) {
    if (actual != expected) {
        invariantBroken(what, "got      \"" + printable(actual) + "\"\nexpected \"" + printable(expected) + "\"");
    }
}

void expectEqualBytes(std::string_view what, std::span<const std::uint8_t> actual,
                      std::span<const std::uint8_t> expected) {
    // With both ends given, std::mismatch stops at the shorter range, so the two are equal only
    // when both iterators reach their ends. Where one is a prefix of the other, the offset
    // reported is the shorter length: 3 bytes against 5 gives offset 3.
    const auto [a, e] = std::mismatch(actual.begin(), actual.end(), expected.begin(), expected.end());
    if (a == actual.end() && e == expected.end()) return;
    invariantBroken(what, "lengths " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) +
                              " (expected), first difference at offset " +
                              std::to_string(static_cast<std::size_t>(a - actual.begin())));
}

}  // namespace fuzzing
