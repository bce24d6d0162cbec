// Little-endian field access on a record buffer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace dsk {

// Low byte at offset, high byte at offset + 1; the caller keeps offset + 1 inside the span.
inline void putLe16(std::span<std::uint8_t> bytes, std::size_t offset, std::uint16_t value) {
    bytes[offset] = static_cast<std::uint8_t>(value & 0xFFu);
    bytes[offset + 1] = static_cast<std::uint8_t>((value >> 8) & 0xFFu);
}

// E.g. bytes 0x34, 0x12 give 0x1234.
[[nodiscard]] inline std::uint16_t getLe16(std::span<const std::uint8_t> bytes, std::size_t offset) {
    return static_cast<std::uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

}  // namespace dsk
