// Console output of sekpeel: every result line stands between empty lines.
#include "report.hpp"

#include "messages.hpp"
#include "cli/message_text.hpp"

#include <string_view>

namespace sekpeel {
namespace {

const char* argumentNamedBy(ExitStatus status, const SekpeelSettings& settings) {
    switch (status) {
    case ExitStatus::CannotOpenSource:
    case ExitStatus::ReadFailed:
    case ExitStatus::NotExtendedDsk:
    case ExitStatus::CorruptedTrack: return settings.sourceFile;
    case ExitStatus::CannotCreateTarget:
    case ExitStatus::WriteFailed: return settings.targetFile;
    case ExitStatus::BadParameter: return settings.offendingArgument;
    default: return "";
    }
}

// Where a failed write left the target in a way the status does not say.
void writeTargetFate(io::Console& console, ExitStatus status, const SekpeelSettings& settings) {
    const io::TargetNews& news = io::targetNews();
    if (status != ExitStatus::WriteFailed ||
        (news.fate != io::TargetFate::NameTaken && news.fate != io::TargetFate::OldBytesKept)) {
        return;
    }
    console.err << cli::fillIn(fateText(news.fate), settings.targetFile, news.keptIn) << '\n' << std::flush;
}

}  // namespace

void printBanner(io::Console& console) {
    for (std::string_view line : bannerLines()) console.out << line << '\n';
}

void printReport(io::Console& console, ExitStatus status, const SekpeelSettings& settings) {
    std::ostream& out = console.out;
    if (status == ExitStatus::Converted) {
        out << statusText(status).text << '\n' << std::flush;
        return;
    }
    writeTargetFate(console, status, settings);
    out << '\n';
    if (status == ExitStatus::Usage) {
        for (std::string_view line : usageLines()) out << line << '\n';
    } else {
        out << cli::fillIn(statusText(status).text, argumentNamedBy(status, settings));
    }
    out << "\n\n" << std::flush;
}

}  // namespace sekpeel
