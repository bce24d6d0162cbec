// sekinfo --brief: one row per file, decided from its report, and the table that aligns them.
#pragma once

#include "describe.hpp"

#include <array>
#include <cstddef>
#include <ostream>
#include <span>
#include <string>
#include <string_view>

namespace sekinfo {

// File, kind, geometry, disk format, sekpeel's status, what a RAW copy loses, data checksum.
inline constexpr std::size_t kBriefColumns = 7;
struct BriefRow {
    std::array<std::string, kBriefColumns> cells;
    std::string error;  // why the file could not be read; then only its name is a cell
};

[[nodiscard]] BriefRow briefRow(const FileReport& report);
// The row of a file that could not be read: its name, then the reason.
[[nodiscard]] BriefRow briefErrorRow(std::string_view file, std::string_view reason);

// The header, then each row, columns padded to their widest cell and two spaces apart.
void writeBriefTable(std::ostream& out, std::span<const BriefRow> rows);

}  // namespace sekinfo
