// The digit routine shared by every number reader, and the strict readers built on it.
#include "number_text.hpp"

#include <limits>

namespace cli {
namespace {

// Returns the first non-blank position, or text.size() when only blanks remain. The strict readers
// compare the result with size to require that nothing follows the number.
std::size_t skipBlanks(std::string_view text, std::size_t at) {
    while (at < text.size() && isBlank(text[at])) ++at;
    return at;
}

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// Returns an optional so that digit 0 is kept apart from a character that is not a hexadecimal
// digit.
std::optional<unsigned> hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return static_cast<unsigned>(c - '0');
    if (c >= 'a' && c <= 'f') return static_cast<unsigned>(c - 'a' + 10);
    if (c >= 'A' && c <= 'F') return static_cast<unsigned>(c - 'A' + 10);
    return std::nullopt;
}

}  // namespace

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

SignedNumber readSignedNumber(std::string_view text, std::size_t from) {
    SignedNumber number;
    std::size_t at = skipBlanks(text, from);
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        ++at;
    }
    // With no digit after the blanks and sign, read stays false and end stays 0.
    if (at >= text.size() || !isDecimalDigit(text[at])) return number;
    number.read = true;
    // Accumulate the magnitude in 64 bits and stop counting once it no longer fits, so that
    // no number of digits can wrap.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; at < text.size() && isDecimalDigit(text[at]); ++at) {
        // kLimit is 2147483648, so "-2147483648" still fits. Past kLimit the magnitude stops
        // growing, below about 21.5 billion, while the digits are still consumed so end lands
        // after all of them.
        if (magnitude <= kLimit) magnitude = magnitude * 10 + (text[at] - '0');
    }
    number.end = at;
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<std::int32_t>::max() ||
        value < std::numeric_limits<std::int32_t>::min()) {
        // On overflow, value stays 0 but end is still set past the digits.
        number.overflow = true;
        return number;
    }
    number.value = static_cast<std::int32_t>(value);
    return number;
}

std::optional<std::int32_t> parseStrictDecimal(std::string_view text) {
    const SignedNumber number = readSignedNumber(text, 0);
    if (!number.read || number.overflow) return std::nullopt;
    if (skipBlanks(text, number.end) != text.size()) return std::nullopt;
    return number.value;
}

std::optional<std::uint8_t> parseStrictHexByte(std::string_view text) {
    std::size_t at = skipBlanks(text, 0);
    // Two digit positions, and a sign takes one. "-F" is accepted, but "-FF" leaves a trailing F
    // and is rejected.
    std::size_t positions = 2;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at] == '-';
        --positions;
        ++at;
    }
    // The prefix is skipped only when a hex digit follows it. "0x" alone reads 0, then fails on
    // the trailing 'x'.
    if (at + 1 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
        at + 2 < text.size() && hexDigitValue(text[at + 2])) {
        at += 2;
    }
    unsigned value = 0;
    std::size_t digits = 0;
    while (digits < positions && at < text.size()) {
        const auto digit = hexDigitValue(text[at]);
        if (!digit) break;
        value = value * 16 + *digit;
        ++digits;
        ++at;
    }
    if (digits == 0 || skipBlanks(text, at) != text.size()) return std::nullopt;
    // Negation wraps in unsigned arithmetic and the mask keeps the low byte. "-1" gives 0xFF and
    // "-F" gives 0xF1.
    if (negative) value = 0u - value;
    return static_cast<std::uint8_t>(value & 0xFFu);
}

}  // namespace cli
