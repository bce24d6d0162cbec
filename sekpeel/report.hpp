// What sekpeel writes to the console: the banner and the one report of a run, all on the
// output stream.
#pragma once

#include "exit_status.hpp"
#include "settings.hpp"
#include "io/console.hpp"

namespace sekpeel {

void printBanner(io::Console& console);
void printReport(io::Console& console, ExitStatus status, const SekpeelSettings& settings);

}  // namespace sekpeel
