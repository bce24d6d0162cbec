// A file's name as the directory stores it, and the one way it is written out.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <span>
#include <string>

namespace cpm {

struct FileName {
    std::array<std::uint8_t, 8> name{};       // attribute bits stripped
    std::array<std::uint8_t, 3> extension{};  // attribute bits stripped
    friend auto operator<=>(const FileName&, const FileName&) = default;
};

// The name of a directory entry's bytes 1-11, with bit 7 of each byte cleared.
[[nodiscard]] FileName fileNameOf(std::span<const std::uint8_t, 32> entry);

// Whether the name holds a control byte (below 0x20), which no CP/M writes.
[[nodiscard]] bool hasControlBytes(const FileName& name);

// "NAME.EXT", trailing spaces dropped, no dot where the extension is blank; a byte that is not
// printable ASCII (DEL included), and the backslash, written as \xNN.
[[nodiscard]] std::string displayName(const FileName& name);

}  // namespace cpm
