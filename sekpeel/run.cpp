// The steps of a sekpeel run: scan, check, banner, convert, report.
#include "run.hpp"

#include "command_line.hpp"
#include "convert.hpp"
#include "report.hpp"
#include "messages.hpp"
#include "cli/message_text.hpp"
#include "io/target_fate.hpp"

#include <string>

namespace sekpeel {

// An empty argument list is Usage without scanning. Help is honoured only when scanning succeeded,
// and it returns before checkSettings runs. Any failure before conversion gets a report but no
// banner. The interrupt handler is registered after the banner and before converting. The report
// goes out before the refusal lines.
ExitStatus runSekpeel(std::span<const char* const> arguments, io::Console& console) {
    SekpeelSettings settings;
    ExitStatus status = arguments.empty() ? ExitStatus::Usage : scanArguments(arguments, settings);
    if (status == ExitStatus::Converted && settings.help) {
        printHelp(console);
        return status;
    }
    if (status == ExitStatus::Converted) status = checkSettings(settings);
    if (status != ExitStatus::Converted) {
        printReport(console, status, settings);
        return status;
    }
    printBanner(console);
    // The lambda owns a std::string copy of the target name, so it does not depend on settings
    // living on. A fate with no text yields an empty string.
    io::sayFateWhenInterrupted([target = std::string(settings.targetFile)](io::TargetFate fate, std::string_view keptIn) {
        const std::string_view text = fateText(fate);
        return text.empty() ? std::string() : cli::fillIn(text, target, keptIn);
    });
    const Conversion conversion = convertDskImage(settings);
    printReport(console, conversion.status, settings);
    printRefusal(console, conversion, settings);
    return conversion.status;
}

}  // namespace sekpeel
