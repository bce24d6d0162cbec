// Console output of sekpeel: every result line stands between empty lines.
#include "report.hpp"

#include "messages.hpp"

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

void writeMessage(std::ostream& out, std::string_view text, const char* argument) {
    const std::size_t slot = text.find("%s");
    if (slot == std::string_view::npos) {
        out << text;
        return;
    }
    out << text.substr(0, slot) << (argument ? argument : "") << text.substr(slot + 2);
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
    out << '\n';
    if (status == ExitStatus::Usage) {
        for (std::string_view line : usageLines()) out << line << '\n';
    } else {
        writeMessage(out, statusText(status).text, argumentNamedBy(status, settings));
    }
    out << "\n\n" << std::flush;
}

}  // namespace sekpeel
