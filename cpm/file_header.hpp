// The headers CPC and +3 programs put in a file's first record: AMSDOS's and +3DOS's.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace cpm {

enum class HeaderKind { Amsdos, Plus3dos };

struct FileHeader {
    HeaderKind kind = HeaderKind::Amsdos;
    std::uint8_t type = 0;               // AMSDOS's file type byte, or the +3 BASIC header's type
    std::optional<std::uint32_t> load;   // load address; a +3 program's autostart line
    std::optional<std::uint32_t> entry;  // AMSDOS only
    std::uint32_t length = 0;            // of the data behind the header
};

// The header at the start of a file's first 128-byte record, where its checksum holds: AMSDOS's
// (bytes 0x43-0x44 the sum of bytes 0x00-0x42, not all of them zero) or +3DOS's ("PLUS3DOS",
// 0x1A, byte 127 the sum of bytes 0-126). None otherwise.
[[nodiscard]] std::optional<FileHeader> fileHeaderOf(std::span<const std::uint8_t, 128> record);

// "BASIC", "binary", "program", "code", ... or "type N" for a type without a name.
[[nodiscard]] std::string headerTypeName(const FileHeader& header);

}  // namespace cpm
