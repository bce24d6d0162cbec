// Readers of the numbers typed on a command line: one digit routine, a strict decimal reader
// and a strict hexadecimal reader.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cli {

// Blank, tab, line feed, vertical tab, form feed and carriage return.
[[nodiscard]] bool isBlank(char c);

struct SignedNumber {
    bool read = false;       // false: no digit where a number had to start
    bool overflow = false;   // more than a signed 32-bit integer holds
    std::int32_t value = 0;
    std::size_t end = 0;     // position after the last digit
};

// Reads optional blanks, an optional sign and one or more decimal digits starting at `from`;
// stops at the first character that is not a digit.
[[nodiscard]] SignedNumber readSignedNumber(std::string_view text, std::size_t from);

// The whole text must be one signed decimal number, optionally surrounded by blanks, that fits a
// signed 32-bit integer; anything else gives no value.
[[nodiscard]] std::optional<std::int32_t> parseStrictDecimal(std::string_view text);

// The whole text must be one hexadecimal number of at most two digit positions, a sign taking
// one of them and a 0x prefix none, optionally surrounded by blanks. A minus sign negates; the
// result is the low eight bits.
[[nodiscard]] std::optional<std::uint8_t> parseStrictHexByte(std::string_view text);

}  // namespace cli
