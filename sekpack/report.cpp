// Console output of sekpack. Each line is flushed as it ends, so that the two streams keep
// their order when they share one console.
#include "report.hpp"

#include "messages.hpp"
#include "cli/hex_text.hpp"
#include "cli/message_text.hpp"

#include <algorithm>
#include <string_view>

namespace sekpack {
namespace {

// Also used on its own to print an empty line, which is how the report spaces its messages.
void endLine(std::ostream& stream) { stream << '\n' << std::flush; }

void writeLine(std::ostream& stream, std::string_view text) {
    stream << text;
    endLine(stream);
}

// Picks the setting whose text replaces "%1": the source for read-side failures, the target for
// create and write failures, the refused argument for BadParameter. nullptr for statuses whose
// text has no "%1".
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

// Turns the layout back into its command-line letter for formatOptions. The fallback 'd' matches
// the usage text's default.
char layoutLetter(dsk::SideLayout layout) {
    switch (layout) {
    case dsk::SideLayout::Alternated: return 'd';
    case dsk::SideLayout::Continuous: return 'e';
    case dsk::SideLayout::SingleSided: return 'o';
    }
    return 'd';
}

// Where a failed write left the target in a way the status does not say.
void writeTargetFate(io::Console& console, ExitStatus status, const SekpackSettings& settings) {
    const io::TargetNews& news = io::targetNews();
    // Only a WriteFailed status can add a line, and only for fates failedWriteNeedsSaying accepts;
    // for other statuses the status text alone is taken to say enough.
    if (status != ExitStatus::WriteFailed || !io::failedWriteNeedsSaying(news.fate)) return;
    writeLine(console.err, cli::fillIn(fateText(news.fate), settings.targetFile, news.keptIn));
}

}  // namespace

std::string formatOptions(const dsk::DiskFormat& format) {
    const dsk::DiskGeometry& geometry = format.geometry;
    // Example: a format with the Alternated layout, 40 tracks, 9 sectors and size code 2 begins
    // "-d -t40 -s9 -l2 -b", followed by the hex first sector, the gap and the filler.
    return std::string("-") + layoutLetter(geometry.layout) + " -t" + std::to_string(geometry.tracks) + " -s" +
           std::to_string(geometry.sectors) + " -l" + std::to_string(geometry.sizeCode) + " -b" +
           cli::hexByte(format.firstSector) + " -g" + cli::hexByte(format.gap3Length) + " -f" + cli::hexByte(format.fillerByte);
}

void printFormatList(io::Console& console) {
    constexpr std::size_t kNameWidth = 10;
    constexpr std::size_t kOptionsWidth = 34;
    for (const dsk::DiskFormat& format : dsk::diskFormats()) {
        const std::string options = formatOptions(format);
        // Pads each name to 10 columns: a 4-character name gets 10 - 4 = 6 spaces. The min caps
        // the subtraction at 9, so a name of 10 or more characters still gets one space and the
        // unsigned difference never wraps. The options column works the same way at 34.
        console.out << "--format=" << format.name << std::string(kNameWidth - std::min(kNameWidth - 1, format.name.size()), ' ')
                    << options << std::string(kOptionsWidth - std::min(kOptionsWidth - 1, options.size()), ' ')
                    << format.description;
        endLine(console.out);
    }
}

void printBanner(io::Console& console) {
    for (std::string_view line : bannerLines()) writeLine(console.out, line);
}

void printHelp(io::Console& console) {
    for (std::string_view line : usageLines()) writeLine(console.out, line);
    for (std::string_view line : moreOptionLines()) writeLine(console.out, line);
    // Leaves an empty line after the help text.
    endLine(console.out);
}

void printReport(io::Console& console, ExitStatus status, const SekpackSettings& settings,
                 const std::optional<BytesLeftOut>& leftOut) {
    // Success prints the optional note on the error stream first, then an empty line, "Conversion
    // finished." and another empty line on the output stream.
    if (status == ExitStatus::Converted) {
        if (leftOut) {
            console.err << cli::fillIn(noteText(Note::BytesLeftOut).text, settings.sourceFile,
                                       std::to_string(leftOut->bytes));
            // The -t hint is written onto the same error line as the note, before that line is
            // ended.
            if (leftOut->tracksTakingAll) {
                console.err << cli::fillIn(noteText(Note::TracksTakeThemIn).text, std::to_string(*leftOut->tracksTakingAll));
            }
            endLine(console.err);
        }
        endLine(console.out);
        writeLine(console.out, statusText(status).text);
        endLine(console.out);
        return;
    }
    // Failure starts with an empty line on the error stream, then any target fate, then the
    // message on the output stream.
    endLine(console.err);
    writeTargetFate(console, status, settings);
    if (status == ExitStatus::Usage) {
        for (std::string_view line : usageLines()) writeLine(console.out, line);
    } else {
        const char* argument = argumentNamedBy(status, settings);
        // A status with no named argument fills "%1" with an empty text.
        console.out << cli::fillIn(statusText(status).text, argument ? argument : "");
    }
    // Ends the message line, then leaves one empty line; after the usage text, two.
    endLine(console.out);
    endLine(console.out);
}

}  // namespace sekpack
