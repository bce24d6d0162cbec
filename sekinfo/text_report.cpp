// The text report: the header, the runs of tracks, what is wrong, then what each converter does.
#include "joined.hpp"
#include "reports.hpp"

#include "directory_report.hpp"

#include "file_names.hpp"
#include "cli/hex_text.hpp"
#include "cli/option_ranges.hpp"
#include "messages.hpp"
#include "sekpeel/messages.hpp"

#include <algorithm>
#include <array>

namespace sekinfo {
namespace {

// Printable ASCII as it is; quotes, backslashes and every other byte as \xNN.
std::string quotedBytes(std::string_view bytes) {
    // Example: the bytes A, a quote and 0x01 become "A, then \x with hexByte's text for 0x22, then
    // \x with hexByte's text for 0x01, then the closing quote.
    std::string text = "\"";
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && c != '"' && c != '\\') {
            text += c;
        } else {
            text += "\\x" + cli::hexByte(byte);
        }
    }
    return text + "\"";
}

// Each word goes through shellQuoted before the words are joined with single spaces.
std::string commandLine(const std::vector<std::string>& words) {
    std::vector<std::string> quoted;
    for (const std::string& word : words) quoted.push_back(shellQuoted(word));
    return joined(quoted, " ");
}

// Only a count of exactly 1 takes the singular: plural(0, "byte", "bytes") gives "0 bytes".
std::string plural(std::uint64_t count, std::string_view one, std::string_view many) {
    return std::to_string(count) + " " + std::string(count == 1 ? one : many);
}

// Example: (3, 3) gives "track 3", while (0, 39) gives "tracks 0-39".
std::string rangeText(std::size_t first, std::size_t last, std::string_view one, std::string_view many) {
    if (first == last) return std::string(one) + " " + std::to_string(first);
    return std::string(many) + " " + std::to_string(first) + "-" + std::to_string(last);
}

// Only a formatted layout gets the sector details. One size prints once, e.g. "9 sectors of 512
// bytes"; mixed sizes print as a comma list. The GAP 3 and filler suffix ends every formatted
// line, even one without sectors.
std::string layoutText(const TrackLayout& layout) {
    switch (layout.state) {
    case TrackLayout::State::Unformatted: return "unformatted";
    case TrackLayout::State::Unreadable: return "no readable Track-Info block";
    case TrackLayout::State::Formatted: break;
    }
    const std::size_t count = layout.sectorIds.size();
    const std::string gapAndFiller = std::string(", GAP 3 ").append(cli::hexByte(layout.gap3Length)).append(", filler ").append(cli::hexByte(layout.fillerByte));
    if (count == 0) return "no sectors" + gapAndFiller;
    std::string text = plural(count, "sector", "sectors") + " of ";
    const bool oneSize = std::all_of(layout.sectorSizes.begin(), layout.sectorSizes.end(),
                                     [&](std::uint32_t size) { return size == layout.sectorSizes.front(); });
    if (oneSize) {
        text += std::to_string(layout.sectorSizes.front());
    } else {
        text += joined(layout.sectorSizes, ",");
    }
    text += " bytes";
    if (storedLengthsDiffer(layout)) text += " stored in " + joined(layout.storedLengths, ",") + " bytes";
    // The track's own code, which sekpeel reads the sectors by, where the entries name other sizes.
    if (std::any_of(layout.sectorSizes.begin(), layout.sectorSizes.end(),
                    [&](std::uint32_t size) { return size != dsk::statedSectorSize(layout.sizeCode); })) {
        text += " (track size code " + std::to_string(layout.sizeCode) + ")";
    }
    text += ", IDs";
    for (const std::uint8_t id : layout.sectorIds) text.append(" ").append(cli::hexByte(id));
    return text + " (hex)" + gapAndFiller;
}

// The side range is printed only on a disk with more than one side.
std::string placeText(const ImageSurvey& survey, std::size_t track, std::size_t firstSide, std::size_t lastSide,
                      std::size_t lastTrack) {
    std::string text = rangeText(track, lastTrack, "track", "tracks");
    if (survey.disk.sides > 1) text += ", " + rangeText(firstSide, lastSide, "side", "sides");
    return text;
}

// The file's size against the size `measure` gives, then the tracks in runs of one layout.
void writeSizeAndRuns(std::ostream& out, const FileReport& report, std::string_view measure) {
    const ImageSurvey& survey = report.survey;
    // The file length may be unknown; then only the size `measure` gives is printed.
    if (survey.fileLength) {
        out << plural(*survey.fileLength, "byte", "bytes");
        if (*survey.fileLength == survey.tableLength) {
            out << ", the size " << measure << " gives\n";
        } else {
            out << "; " << measure << " gives " << survey.tableLength << '\n';
        }
    } else {
        out << "size unknown; " << measure << " gives " << survey.tableLength << '\n';
    }
    for (const TrackRun& run : report.runs) {
        out << "  " << placeText(survey, run.firstTrack, run.firstSide, run.lastSide, run.lastTrack) << ": "
            << layoutText(run.layout) << '\n';
    }
}

void writeDiskFormat(std::ostream& out, const FileReport& report) {
    if (!report.diskFormat) return;
    out << "  disk format: " << namedFormatText(*report.diskFormat) << '\n';
}

// "track 7" or "tracks 0, 3-14": the tracks of one side.
std::string tracksText(const std::vector<std::pair<std::size_t, std::size_t>>& runs) {
    std::vector<std::string> parts;
    // The plural is used when there is more than one run or any run spans several tracks. Example:
    // {(7,7)} gives "track 7", {(0,0),(3,14)} gives "tracks 0, 3-14".
    bool many = runs.size() > 1;
    for (const auto& [first, last] : runs) {
        many = many || last > first;
        parts.push_back(first == last ? std::to_string(first) : std::to_string(first) + "-" + std::to_string(last));
    }
    return std::string(many ? "tracks " : "track ") + joined(parts, ", ");
}

// The tracks of each side in turn, each side named on a disk of more than one.
std::string spansText(const ImageSurvey& survey, const std::vector<TrackSpan>& places) {
    // The tracks of each side; sides with the same tracks are named together.
    std::vector<std::pair<std::string, std::vector<std::size_t>>> bySide;
    // Sides are visited in ascending order, so only neighbouring sides with the same track text
    // merge. Example: sides 0 and 1 both "tracks 0-39" give "tracks 0-39, sides 0-1".
    for (std::size_t side = 0; side < 256; ++side) {
        std::vector<std::pair<std::size_t, std::size_t>> runs;
        for (const TrackSpan& span : places) {
            if (span.side == side) runs.emplace_back(span.firstTrack, span.lastTrack);
        }
        if (runs.empty()) continue;
        const std::string tracks = tracksText(runs);
        if (!bySide.empty() && bySide.back().first == tracks && bySide.back().second.back() + 1 == side) {
            bySide.back().second.push_back(side);
        } else {
            bySide.push_back({tracks, {side}});
        }
    }
    std::vector<std::string> parts;
    for (const auto& [tracks, sides] : bySide) {
        std::string text = tracks;
        if (survey.disk.sides > 1) text += ", " + rangeText(sides.front(), sides.back(), "side", "sides");
        parts.push_back(text);
    }
    return joined(parts, "; ");
}

std::string lossPlaceText(const ImageSurvey& survey, const LossSummary& summary) {
    std::vector<TrackSpan> places;
    // Each loss run becomes a span on the summary's one side, so spansText can phrase it.
    for (const LossRun& run : summary.tracks) places.push_back({run.firstTrack, run.lastTrack, summary.side});
    return spansText(survey, places);
}

void writeLosses(std::ostream& out, const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    if (report.losses.sectors.empty()) {
        // With no losses, the only-headers line needs every block read and the file at least as
        // long as the table; otherwise nothing is printed.
        if (report.losses.everyBlockRead && survey.fileLength && *survey.fileLength >= survey.tableLength) {
            out << "  " << reportWords(ReportWords::LosesOnlyHeaders) << '\n';
        }
        return;
    }
    out << "  " << reportWords(ReportWords::RawDoesNotKeep) << '\n';
    for (const LossSummary& summary : summarizeLosses(report.losses)) {
        // The copy count is filled into the loss's text: "3" when all sectors agree, "2 to 5" when
        // they do not.
        const std::string copies = summary.fewestCopies == summary.mostCopies
                                       ? std::to_string(summary.fewestCopies)
                                       : std::to_string(summary.fewestCopies) + " to " + std::to_string(summary.mostCopies);
        out << "    " << lossPlaceText(survey, summary) << ": " << plural(summary.sectors, "sector", "sectors") << ' '
            << cli::fillIn(lossText(summary.kind), copies) << '\n';
    }
}

std::string differingBytesText(const ImageSurvey& survey, const DifferingBytes& bytes) {
    std::vector<std::string> offsets;
    // `offsets` holds one flag per byte offset, and each set flag is printed as 0x plus its offset
    // in hex.
    for (std::size_t i = 0; i < bytes.offsets.size(); ++i) {
        if (!bytes.offsets[i]) continue;
        std::string text = "0x" + cli::hexByte(static_cast<std::uint8_t>(i));
        if (bytes.where == DifferingBytes::Where::TrackInfo) {
            // In a Track-Info block, the offsets known to hold the data rate or the recording mode
            // get that name beside them.
            switch (dsk::unnamedTrackByte(i)) {
            case dsk::UnnamedTrackByte::DataRate: text.append(" (").append(reportWords(ReportWords::DataRate)).append(")"); break;
            case dsk::UnnamedTrackByte::RecordingMode: text.append(" (").append(reportWords(ReportWords::RecordingMode)).append(")"); break;
            case dsk::UnnamedTrackByte::Other: break;
            }
        }
        offsets.push_back(text);
    }
    // Bytes after the last track are described by their count, every other place by the offsets.
    const std::string what = bytes.where == DifferingBytes::Where::AfterLastTrack
                                 ? cli::fillIn(differingText(bytes.where), std::to_string(bytes.count))
                                 : cli::fillIn(differingText(bytes.where), joined(offsets, ", "));
    if (bytes.places.empty()) return what;
    return spansText(survey, bytes.places) + ": " + what;
}

void writePackLines(std::ostream& out, const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    // Reproduces and SameDisk print their command and return. SameGeometry and None both list the
    // obstacles first and differ only in the closing line.
    switch (report.pack.command) {
    case PackReproduction::Command::Reproduces:
        out << "  sekpack makes this image again, but for the creator, from that RAW image:\n    "
            << commandLine(report.packCommand) << '\n';
        return;
    case PackReproduction::Command::SameDisk:
        out << "  sekpack makes the same disk, but for the creator and the bytes below, from that RAW image:\n    "
            << commandLine(report.packCommand) << '\n';
        for (const DifferingBytes& bytes : report.pack.differingBytes) {
            out << "  bytes that differ: " << differingBytesText(survey, bytes) << '\n';
        }
        return;
    case PackReproduction::Command::SameGeometry:
    case PackReproduction::Command::None: break;
    }
    out << "  sekpack cannot make this image again:\n";
    for (const ObstacleAt& at : report.pack.obstacles) {
        out << "    ";
        if (!at.places.empty()) out << spansText(survey, at.places) << ": ";
        out << obstacleText(at.obstacle) << '\n';
    }
    if (report.pack.command == PackReproduction::Command::SameGeometry) {
        out << "  sekpack of the same geometry";
        // When the geometry covers fewer tracks than the disk, its track range is named; the
        // tracks after it hold no sectors.
        if (report.pack.geometryTracks != report.survey.disk.tracks) {
            out << ", " << rangeText(0, report.pack.geometryTracks - 1, "track", "tracks") << " (the tracks after them hold no sectors)";
        }
        out << ": " << commandLine(report.packCommand) << '\n';
    } else {
        out << "  " << reportWords(ReportWords::NoSameGeometry);
        // The breaks are named only when there are some and a size is known. Otherwise a nonzero
        // count of tracks with sectors is named when kTracksPerSide does not hold it.
        if (!report.pack.geometryBreaks.empty() && report.pack.geometrySize != 0) {
            out << ": "
                << cli::fillIn(reportWords(ReportWords::GeometryBreaks), spansText(survey, report.pack.geometryBreaks),
                               plural(report.pack.geometrySectors, "sector", "sectors") + " of " +
                                   plural(report.pack.geometrySize, "byte", "bytes"));
        } else if (report.pack.tracksWithSectors != 0 && !cli::kTracksPerSide.holds(static_cast<std::int64_t>(report.pack.tracksWithSectors))) {
            out << ": " << cli::fillIn(reportWords(ReportWords::GeometryTracks), rangeText(0, report.pack.tracksWithSectors - 1, "track", "tracks"));
        }
        out << '\n';
    }
}

void writeDsk(std::ostream& out, const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    const bool standard = survey.kind == ImageKind::StandardDsk;
    out << report.file << (standard ? ": standard DSK image (\"MV - CPC\"), creator " : ": Extended DSK image, creator ")
        << quotedBytes(creatorText(survey)) << '\n';
    // With the Disk-Info block cut short, no counts or runs are printed; the report goes on to the
    // format, directory and losses.
    if (!survey.diskInfoInFile) {
        out << "  its Disk-Info block is cut short: the file has "
            << plural(survey.fileLength.value_or(0), "byte", "bytes") << '\n';
    } else {
        out << "  " << plural(survey.disk.tracks, "track", "tracks") << ", "
            << plural(survey.disk.sides, "side", "sides") << ": " << plural(survey.blockCount, "track block", "track blocks");
        if (survey.blockCount > dsk::kMaxTrackBlocks) {
            out << (standard ? ", more than the 204 sekpeel reads" : ", more than the 204 its track size table holds");
        }
        out << '\n';
        out << "  ";
        if (standard) out << "track blocks of " << plural(survey.disk.standardTrackSize, "byte", "bytes") << "; ";
        writeSizeAndRuns(out, report, standard ? "its header" : "its track size table");
        for (const TrackProblemAt& problem : report.problems) {
            out << "  " << placeText(survey, problem.track, problem.side, problem.side, problem.lastTrack) << ": "
                << cli::fillIn(problemText(problem.problem), std::to_string(problem.found), std::to_string(problem.expected))
                << '\n';
        }
    }
    writeDiskFormat(out, report);
    writeDirectoryText(out, report);
    writeLosses(out, report);
    // The source and RAW names are the last two words of the plain sekpeel command, so that
    // command must hold at least two words.
    const std::string& source = report.plainPeelCommand[report.plainPeelCommand.size() - 2];
    const std::string& raw = report.plainPeelCommand.back();
    out << "  sekpeel";
    for (const std::string& option : report.plainPeelOptions) out << ' ' << option;
    out << ": status " << static_cast<int>(report.plainPeel.status) << ", \""
        << peelMessage(report.plainPeel.status, source, raw) << '"';
    // The RAW size is given only for a run that converts.
    if (report.plainPeel.status == sekpeel::ExitStatus::Converted) {
        out << ", a RAW image of " << plural(report.plainPeel.rawSize, "byte", "bytes");
    }
    out << '\n';
    // The numeric-order line appears only when numericOrder holds options.
    if (report.numericOrder) {
        out << "  in numeric sector order: " << commandLine(report.numericPeelCommand) << " (status "
            << static_cast<int>(report.numericPeel.status) << ")\n";
    }
    if (!report.listCommand.empty()) out << "  " << reportWords(ReportWords::ListFiles) << commandLine(report.listCommand) << '\n';
    writePackLines(out, report);
}

void writeFormat(std::ostream& out, const FileReport& report, const DiskFormat& format) {
    out << "    " << format.description << ", libdsk " << format.name << " (" << format.geometry.rawSize()
        << " bytes): " << commandLine(formatPackCommand(report, format)) << '\n';
}

// A format the file's size does not fit: no command, which would pad the image or drop bytes.
void writeNearFormat(std::ostream& out, const FileReport& report, const DiskFormat& format) {
    // An unknown size counts as 0. Example: a file of 1000 bytes against a format of 1024 fills 24
    // into BytesShort; 1100 bytes fills 76 into BytesOver.
    const std::uint64_t size = report.survey.fileLength.value_or(0);
    const std::uint64_t formatSize = format.geometry.rawSize();
    out << "    " << format.description << ", libdsk " << format.name << " (" << formatSize << " bytes): ";
    if (size < formatSize) {
        out << cli::fillIn(reportWords(ReportWords::BytesShort), std::to_string(formatSize - size));
    } else {
        out << cli::fillIn(reportWords(ReportWords::BytesOver), std::to_string(size - formatSize));
    }
    out << '\n';
}


void writeRaw(std::ostream& out, const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    // Without a file size, no format can be matched, so only this line is printed.
    if (!survey.fileLength) {
        out << report.file << ": no image: a file without a size\n";
        return;
    }
    out << report.file << ": RAW image of " << plural(*survey.fileLength, "byte", "bytes") << '\n';
    const RawSizeFacts& facts = report.rawSize;
    // Exact matches get their pack commands; without any, the nearest formats are listed without
    // commands.
    if (!facts.common.empty()) {
        out << "  common disk formats of this size, each with the command that makes it:\n";
        for (const DiskFormat* format : facts.common) writeFormat(out, report, *format);
    } else {
        out << "  no common disk format has this size; the nearest:\n";
        for (const DiskFormat* format : facts.nearest) writeNearFormat(out, report, *format);
    }
    // The "no geometry" line needs both lists empty; otherwise the count of other geometries is
    // printed, even when it is 0.
    if (facts.common.empty() && facts.others.empty()) {
        out << "  no geometry that sekpack accepts gives this size\n";
    } else {
        out << "  other geometries sekpack accepts of this size: " << facts.others.size() << '\n';
    }
    writeDirectoryText(out, report);
}

}  // namespace

// Only trailing zero bytes are dropped; zero bytes inside the field stay and print as escapes in
// quotedBytes.
std::string_view creatorText(const ImageSurvey& survey) {
    std::string_view creator(survey.disk.creator.data(), survey.disk.creator.size());
    while (!creator.empty() && creator.back() == '\0') creator.remove_suffix(1);
    return creator;
}

// The status text loses its leading and trailing newlines. The two statuses about the target name
// the target, every other status names the source.
std::string peelMessage(sekpeel::ExitStatus status, const std::string& source, const std::string& target) {
    std::string_view text = sekpeel::statusText(status).text;
    while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    const bool namesTarget = status == sekpeel::ExitStatus::CannotCreateTarget || status == sekpeel::ExitStatus::WriteFailed;
    return cli::fillIn(text, namesTarget ? target : source);
}

// Standard and Extended DSK images share one report; a RAW image gets its own.
void writeTextReport(std::ostream& out, const FileReport& report) {
    switch (report.survey.kind) {
    case ImageKind::ExtendedDsk:
    case ImageKind::StandardDsk: writeDsk(out, report); break;
    case ImageKind::Raw: writeRaw(out, report); break;
    }
}

}  // namespace sekinfo
