// The command line of sekpack: the argument scan and the checks that follow it. No I/O.
#pragma once

#include "exit_status.hpp"
#include "settings.hpp"

#include <span>

namespace sekpack {

// Scans the arguments after the program name into `settings`. Gives BadParameter, with the
// argument recorded, at the first malformed or unknown option, second side layout or third file
// name, later arguments not looked at; or, once all are read, naming the -b in force when the
// sectors numbered from it would pass FF. A --format fills in every value not typed.
[[nodiscard]] ExitStatus scanArguments(std::span<const char* const> arguments, SekpackSettings& settings);

// Applies the defaults, requires -t, -s, -l and both file names in that order, then resolves the
// sector order lists: TracksMissing, SectorsMissing, SizeMissing, SourceNameMissing,
// TargetNameMissing, or the status of the first bad list in the order -r, -x, -q, -w.
[[nodiscard]] ExitStatus checkSettings(SekpackSettings& settings);

}  // namespace sekpack
