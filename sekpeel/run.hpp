// One run of sekpeel, from the argument list to the exit status.
#pragma once

#include "exit_status.hpp"
#include "io/console.hpp"

#include <span>

namespace sekpeel {

// `arguments` excludes the program's own name. Returns the run's status, which is also the
// process exit status.
[[nodiscard]] ExitStatus runSekpeel(std::span<const char* const> arguments, io::Console& console);

}  // namespace sekpeel
