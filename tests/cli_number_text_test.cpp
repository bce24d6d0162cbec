// The strict decimal and hexadecimal readers of option values.
#include "cli/number_text.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Each case pairs a text with its expected value, and nullopt means refused. The cases show these
// rules. One sign is allowed, as are leading zeros and surrounding blanks including CR and LF. The
// whole int32 range is accepted and one past either end is refused. 4294967376 is refused rather
// than wrapped to 80.
TEST(StrictDecimal, AcceptsOneSignedNumberAndBlanks) {
    const std::vector<std::pair<std::string, std::optional<std::int32_t>>> cases = {
        {"80", 80}, {"+09", 9}, {"-1", -1}, {"0007", 7}, {" \t42 \r\n", 42}, {"-0", 0},
        {"2147483647", 2147483647}, {"-2147483648", -2147483647 - 1},
        {"", std::nullopt}, {" ", std::nullopt}, {"+", std::nullopt}, {"x", std::nullopt},
        {"80x", std::nullopt}, {"8.0", std::nullopt}, {"8 0", std::nullopt}, {"5,6", std::nullopt},
        {"++5", std::nullopt}, {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
        {"4294967376", std::nullopt},  // 2^32 + 80: must not wrap to 80
        {"99999999999999999999999999", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        // The quoted text in the failure message names the case that failed.
        EXPECT_EQ(cli::parseStrictDecimal(text), expected) << '"' << text << '"';
    }
}

// Up to two hex digits are read, in either case, with an optional 0x or 0X prefix that does not
// count. A sign seems to take one of the two positions, since "-1" and "+F" pass but "-12" and
// "+12" fail. Negative values wrap to a byte, so "-1" gives 0xFF.
TEST(StrictHexByte, AcceptsAtMostTwoDigitPositions) {
    const std::vector<std::pair<std::string, std::optional<std::uint8_t>>> cases = {
        {"E5", 0xE5}, {"e5", 0xE5}, {"0xE5", 0xE5}, {"0XE5", 0xE5}, {"5", 0x05}, {"00", 0},
        {" 4E ", 0x4E}, {"-1", 0xFF}, {"+F", 0x0F}, {"-0x1", 0xFF}, {"0x5", 0x05},
        {"", std::nullopt}, {"G", std::nullopt}, {"E5A", std::nullopt}, {"0x", std::nullopt},
        {"0xE5A", std::nullopt}, {"-12", std::nullopt}, {"+12", std::nullopt}, {"E 5", std::nullopt},
        {"0x ", std::nullopt}, {"x5", std::nullopt},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(cli::parseStrictHexByte(text), expected) << '"' << text << '"';
    }
}

}  // namespace
