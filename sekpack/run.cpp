// The steps of a sekpack run: scan, check, banner, convert, report.
#include "run.hpp"

#include "command_line.hpp"
#include "convert.hpp"
#include "report.hpp"
#include "messages.hpp"
#include "cli/message_text.hpp"
#include "io/target_fate.hpp"

#include <string>

namespace sekpack {

ExitStatus runSekpack(std::span<const char* const> arguments, io::Console& console) {
    // No application framework needs starting here, so FrameworkFailed cannot occur.
    SekpackSettings settings;
    // An empty argument list goes straight to Usage without scanning.
    ExitStatus status = arguments.empty() ? ExitStatus::Usage : scanArguments(arguments, settings);
    // Help and the format list are handled before checkSettings, so they need no file names or -t,
    // -s and -l. --help wins when both are given.
    if (status == ExitStatus::Converted && settings.showHelp) {
        printHelp(console);
        return status;
    }
    if (status == ExitStatus::Converted && settings.listFormats) {
        printFormatList(console);
        return status;
    }
    if (status == ExitStatus::Converted) status = checkSettings(settings);
    SourceFacts source;
    if (status == ExitStatus::Converted) {
        printBanner(console);
        // Registered after the banner and before any file is touched. The target name is copied
        // into the lambda; an empty fate text yields an empty string.
        io::sayFateWhenInterrupted([target = std::string(settings.targetFile)](io::TargetFate fate, std::string_view keptIn) {
            const std::string_view text = fateText(fate);
            return text.empty() ? std::string() : cli::fillIn(text, target, keptIn);
        });
        status = ConvertRawImage(settings, source);
    }
    // Only a finished conversion is checked for bytes left out; source.length is filled in by
    // ConvertRawImage.
    const std::optional<BytesLeftOut> leftOut =
        status == ExitStatus::Converted ? bytesLeftOut(settings, source.length) : std::nullopt;
    // Runs for every status, including those that stopped before the banner.
    printReport(console, status, settings, leftOut);
    return status;
}

}  // namespace sekpack
