// One run of sekinfo, from the argument list to the exit status.
#pragma once

#include "io/console.hpp"

#include <span>

namespace sekinfo {

inline constexpr int kAllDescribed = 0;
inline constexpr int kFileUnreadable = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kReportLost = 3;  // standard output failed or was closed

// `arguments` excludes the program's own name. Returns the exit status.
[[nodiscard]] int runSekinfo(std::span<const char* const> arguments, io::Console& console);

}  // namespace sekinfo
