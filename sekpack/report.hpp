// What sekpack writes to the console: the banner and the one report of a run.
#pragma once

#include "exit_status.hpp"
#include "settings.hpp"
#include "io/console.hpp"

namespace sekpack {

void printBanner(io::Console& console);

// The result of the run: the success lines, or an empty line on the error stream followed by
// the status's message (or the usage text) on the output stream.
void printReport(io::Console& console, ExitStatus status, const SekpackSettings& settings);

}  // namespace sekpack
