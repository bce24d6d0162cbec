// What sekpeel writes to the console: the banner and the one report of a run on the output
// stream, and on the error stream why an image was refused.
#pragma once

#include "convert.hpp"
#include "exit_status.hpp"
#include "settings.hpp"
#include "io/console.hpp"

namespace sekpeel {

void printBanner(io::Console& console);
void printReport(io::Console& console, ExitStatus status, const SekpeelSettings& settings);
// The usage text and the long options.
void printHelp(io::Console& console);
// Why the source was refused, a line on the error stream; nothing where it was not.
void printRefusal(io::Console& console, const Conversion& conversion, const SekpeelSettings& settings);

}  // namespace sekpeel
