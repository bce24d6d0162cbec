// What sekpack writes to the console: the banner and the one report of a run.
#pragma once

#include "bytes_left_out.hpp"
#include "exit_status.hpp"
#include "settings.hpp"
#include "dsk/disk_formats.hpp"
#include "io/console.hpp"

#include <string>

namespace sekpack {

void printBanner(io::Console& console);

// What --format=list prints: every format's name, the options it stands for and its description.
void printFormatList(io::Console& console);

// The options a format stands for, every one of them, as a command line would give them.
[[nodiscard]] std::string formatOptions(const dsk::DiskFormat& format);

// What --help prints: the usage text, then the options it leaves out.
void printHelp(io::Console& console);

// The result of the run: the success lines, after a line on the error stream where the image
// leaves out bytes of the RAW image; or an empty line on the error stream followed by the
// status's message (or the usage text) on the output stream.
void printReport(io::Console& console, ExitStatus status, const SekpackSettings& settings,
                 const std::optional<BytesLeftOut>& leftOut);

}  // namespace sekpack
