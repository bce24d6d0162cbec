// Console output of sekpeel: every result line stands between empty lines.
#include "report.hpp"

#include "messages.hpp"
#include "cli/message_text.hpp"

#include <array>
#include <string>
#include <string_view>

namespace sekpeel {
namespace {

// Chooses which command-line argument fills the status text. The source file is used for open,
// read, format and track failures, and the target file for create and write failures. A bad
// parameter uses the argument that was refused. Any other status, Converted and Usage among them,
// gets an empty string.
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
    // Only a WriteFailed run whose fate failedWriteNeedsSaying accepts gets this line; every other
    // case writes nothing here. It goes to the error stream and is flushed at once, ahead of the
    // report that printReport then writes on the output stream.
    if (status != ExitStatus::WriteFailed || !io::failedWriteNeedsSaying(news.fate)) return;
    console.err << cli::fillIn(fateText(news.fate), settings.targetFile, news.keptIn) << '\n' << std::flush;
}

void printRefusalLine(std::ostream& err, const Refusal& refusal, const char* source) {
    if (refusal.kind == RefusalKind::None) return;
    // The seven values are passed to fillIn in this fixed order: source, track, side, count,
    // offset, bytes used, block length. Reordering them changes what each refusal text shows.
    const std::array<std::string, 7> numbers{
        source,
        std::to_string(refusal.track),
        std::to_string(refusal.side),
        std::to_string(refusal.count),
        std::to_string(refusal.offset),
        std::to_string(refusal.bytesUsed),
        std::to_string(refusal.blockLength),
    };
    // The views point into `numbers`, which lives until the end of this function and so outlasts
    // the fillIn call.
    std::array<std::string_view, 7> values{};
    for (std::size_t i = 0; i < numbers.size(); ++i) values[i] = numbers[i];
    err << cli::fillIn(refusalText(refusal.kind), values) << '\n';
}

}  // namespace

void printHelp(io::Console& console) {
    std::ostream& out = console.out;
    out << '\n';
    for (std::string_view line : usageLines()) out << line << '\n';
    out << '\n';
    for (std::string_view line : longOptionLines()) out << line << '\n';
    out << '\n' << std::flush;
}

// Up to two lines go to the error stream: the walk's own refusal first, then the one from reading
// as standard when asStandard holds one. printRefusalLine drops either one whose kind is None.
void printRefusal(io::Console& console, const Conversion& conversion, const SekpeelSettings& settings) {
    printRefusalLine(console.err, conversion.refusal, settings.sourceFile);
    // A standard image that --standard does not read whole either: why not.
    if (conversion.asStandard) printRefusalLine(console.err, *conversion.asStandard, settings.sourceFile);
    console.err << std::flush;
}

void printBanner(io::Console& console) {
    for (std::string_view line : bannerLines()) console.out << line << '\n';
}

void printReport(io::Console& console, ExitStatus status, const SekpeelSettings& settings) {
    std::ostream& out = console.out;
    // A finished conversion gets its status text alone, with no empty lines around it.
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
    // The empty line written before the text and this pair of newlines after it keep the result
    // between empty lines, as the file's header comment asks.
    out << "\n\n" << std::flush;
}

}  // namespace sekpeel
