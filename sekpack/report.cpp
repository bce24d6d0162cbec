// Console output of sekpack. Each line is flushed as it ends, so that the two streams keep
// their order when they share one console.
#include "report.hpp"

#include "messages.hpp"
#include "cli/message_text.hpp"

#include <string_view>

namespace sekpack {
namespace {

void endLine(std::ostream& stream) { stream << '\n' << std::flush; }

void writeLine(std::ostream& stream, std::string_view text) {
    stream << text;
    endLine(stream);
}

const char* argumentNamedBy(ExitStatus status, const SekpackSettings& settings) {
    switch (status) {
    case ExitStatus::CannotOpenSource:
    case ExitStatus::ReadFailed:
    case ExitStatus::SourceIsDskImage: return settings.sourceFile;
    case ExitStatus::CannotCreateTarget:
    case ExitStatus::WriteFailed: return settings.targetFile;
    case ExitStatus::BadParameter: return settings.offendingArgument;
    default: return nullptr;
    }
}

}  // namespace

void printBanner(io::Console& console) {
    for (std::string_view line : bannerLines()) writeLine(console.out, line);
}

void printReport(io::Console& console, ExitStatus status, const SekpackSettings& settings) {
    if (status == ExitStatus::Converted) {
        endLine(console.out);
        writeLine(console.out, statusText(status).text);
        endLine(console.out);
        return;
    }
    endLine(console.err);
    if (status == ExitStatus::Usage) {
        for (std::string_view line : usageLines()) writeLine(console.out, line);
    } else {
        const char* argument = argumentNamedBy(status, settings);
        console.out << cli::fillIn(statusText(status).text, argument ? argument : "");
    }
    // Ends the message line, then leaves one empty line; after the usage text, two.
    endLine(console.out);
    endLine(console.out);
}

}  // namespace sekpack
