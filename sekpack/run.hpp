// One run of sekpack, from the argument list to the exit status.
#pragma once

#include "exit_status.hpp"
#include "io/console.hpp"

#include <span>

namespace sekpack {

// `arguments` excludes the program's own name. Returns the run's status, which is also the
// process exit status.
[[nodiscard]] ExitStatus runSekpack(std::span<const char* const> arguments, io::Console& console);

}  // namespace sekpack
