// The one way sekinfo writes a byte in hexadecimal: two upper-case digits.
#pragma once

#include <cstdint>
#include <string>

namespace sekinfo {

[[nodiscard]] inline std::string hexByte(std::uint8_t value) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {kDigits[value >> 4], kDigits[value & 0x0F]};
}

}  // namespace sekinfo
