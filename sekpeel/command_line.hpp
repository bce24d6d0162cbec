// The command line of sekpeel: the argument scan and the checks that follow it. No I/O.
#pragma once

#include "exit_status.hpp"
#include "settings.hpp"

#include <span>

namespace sekpeel {

// Scans the arguments after the program name. Gives BadParameter, with the argument recorded,
// at the first unknown option, refused -k value or third file name.
[[nodiscard]] ExitStatus scanArguments(std::span<const char* const> arguments, SekpeelSettings& settings);

// TargetNameMissing, then SourceNameMissing, then BadList for a -q list that is no permutation
// of 1..its count (an empty one included).
[[nodiscard]] ExitStatus checkSettings(const SekpeelSettings& settings);

}  // namespace sekpeel
