// The one way the programs write a byte in hexadecimal, as -b, -f and -g read it: two upper-case
// digits.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

[[nodiscard]] inline std::string hexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace cli
