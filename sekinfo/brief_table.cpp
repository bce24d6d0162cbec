// The cells of a file's --brief row, and their rendering as one aligned table.
#include "brief_table.hpp"

#include "joined.hpp"
#include "messages.hpp"

#include "dsk/limits.hpp"

#include <algorithm>
#include <vector>

namespace sekinfo {
namespace {

// Joins a count and a size as "count x size", for example 9 and 512 give "9x512".
std::string sectorsText(std::size_t count, std::size_t size) { return std::to_string(count) + "x" + std::to_string(size); }

// Tracks x sides, then sectors x bytes where every track with sectors holds the same; "mixed"
// where not. Unformatted tracks and tracks without sectors hold no geometry.
std::string imageGeometry(const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    // Without disk information in the file there is no geometry to show, so the cell holds the
    // "none" word.
    if (!survey.diskInfoInFile) return std::string(reportWords(ReportWords::BriefNone));
    std::string text = std::to_string(survey.disk.tracks) + "x" + std::to_string(survey.disk.sides);
    // Points at the first track that was counted; every later counted track must match its sector
    // count and the size of its first sector.
    const TrackLayout* first = nullptr;
    for (const TrackRun& run : report.runs) {
        const TrackLayout& layout = run.layout;
        if (layout.state == TrackLayout::State::Unformatted ||
            (layout.state == TrackLayout::State::Formatted && layout.sectorSizes.empty())) {
            continue;
        }
        // A track is regular only when it is Formatted, all its sectors share the size of its own
        // first sector, and its count and size equal those of the first counted track. Any other
        // state counts as irregular. For example, a 9x512 track followed by a 10x512 track gives
        // "mixed" at the second.
        const bool regular = layout.state == TrackLayout::State::Formatted &&
                             std::all_of(layout.sectorSizes.begin(), layout.sectorSizes.end(),
                                         [&](std::uint32_t size) { return size == layout.sectorSizes.front(); }) &&
                             (!first || (first->sectorSizes.size() == layout.sectorSizes.size() &&
                                         first->sectorSizes.front() == layout.sectorSizes.front()));
        if (!regular) return text + " " + std::string(reportWords(ReportWords::BriefMixed));
        first = &layout;
    }
    // When no track holds sectors, only tracks x sides is shown, such as "40x1".
    if (!first) return text;
    return text + " " + sectorsText(first->sectorSizes.size(), first->sectorSizes.front());
}

std::string rawGeometry(const FileReport& report) {
    // Only the first of the common formats supplies the geometry; with none, the cell holds the
    // "none" word.
    if (report.rawSize.common.empty()) return std::string(reportWords(ReportWords::BriefNone));
    const dsk::DiskGeometry& geometry = report.rawSize.common.front()->geometry;
    // The size code is turned into bytes through sectorSizeOf before it is printed.
    return std::to_string(geometry.tracks) + "x" + std::to_string(geometry.sides()) + " " +
           sectorsText(static_cast<std::size_t>(geometry.sectors), dsk::sectorSizeOf(static_cast<std::uint8_t>(geometry.sizeCode)));
}

std::string formatNames(const FileReport& report) {
    // A RAW image lists every matching common format, joined by commas. A RAW image with no match
    // falls through to the "none" word.
    if (report.survey.kind == ImageKind::Raw) {
        std::vector<std::string_view> names;
        for (const DiskFormat* format : report.rawSize.common) names.push_back(format->name);
        if (!names.empty()) return joined(names, ",");
    } else if (report.diskFormat) {
        return std::string(namedFormatName(*report.diskFormat));
    }
    return std::string(reportWords(ReportWords::BriefNone));
}

// "nothing" where a RAW image loses only the headers; the kinds it loses; "-" where it is unknown.
std::string lossesText(const FileReport& report) {
    // RAW images always get the "none" word here, whatever they lose.
    if (report.survey.kind == ImageKind::Raw) return std::string(reportWords(ReportWords::BriefNone));
    if (losesOnlyHeaders(report)) return std::string(reportWords(ReportWords::BriefNothing));
    std::vector<std::string_view> kinds;
    // Several summaries can share a kind, so each kind name is kept once, in the order it first
    // appears.
    for (const LossSummary& summary : summarizeLosses(report.losses)) {
        if (std::find(kinds.begin(), kinds.end(), lossName(summary.kind)) == kinds.end()) kinds.push_back(lossName(summary.kind));
    }
    if (kinds.empty()) return std::string(reportWords(ReportWords::BriefNone));
    return joined(kinds, ",");
}

}  // namespace

BriefRow briefRow(const FileReport& report) {
    BriefRow result;
    auto& row = result.cells;
    row[0] = report.file;
    const ImageSurvey& survey = report.survey;
    switch (survey.kind) {
    case ImageKind::ExtendedDsk: row[1] = reportWords(ReportWords::BriefExtended); break;
    case ImageKind::StandardDsk: row[1] = reportWords(ReportWords::BriefStandard); break;
    case ImageKind::Raw: {
        // A RAW file counts as raw only when its length is known and it matches a common or
        // another format; otherwise it is shown as "other".
        const bool fits = survey.fileLength && (!report.rawSize.common.empty() || !report.rawSize.others.empty());
        row[1] = reportWords(fits ? ReportWords::BriefRaw : ReportWords::BriefOther);
        break;
    }
    }
    row[2] = survey.kind == ImageKind::Raw ? rawGeometry(report) : imageGeometry(report);
    row[3] = formatNames(report);
    // The peel status is printed as its integer value.
    row[4] = std::to_string(static_cast<int>(report.plainPeel.status));
    row[5] = lossesText(report);
    const bool data = report.checksums && report.checksums->dataSha1;
    // Only the first 8 characters of the data checksum text are shown; without a data SHA-1 the
    // cell holds the "none" word.
    row[6] = data ? checksumText(*report.checksums->dataSha1).substr(0, 8) : std::string(reportWords(ReportWords::BriefNone));
    return result;
}

BriefRow briefErrorRow(std::string_view file, std::string_view reason) {
    BriefRow row;
    // Only the file cell is filled; the other cells stay empty and the reason is written after the
    // file column.
    row.cells[0] = file;
    row.error = reason;
    return row;
}

void writeBriefTable(std::ostream& out, std::span<const BriefRow> rows) {
    const std::span<const std::string_view> header = briefHeader();
    // Each width starts at its header's width and grows to the longest cell in that column, error
    // rows included.
    std::array<std::size_t, kBriefColumns> widths{};
    for (std::size_t c = 0; c < kBriefColumns; ++c) widths[c] = header[c].size();
    for (const BriefRow& row : rows) {
        for (std::size_t c = 0; c < kBriefColumns; ++c) widths[c] = std::max(widths[c], row.cells[c].size());
    }
    auto writeRow = [&](auto cell, std::size_t columns, std::string_view rest) {
        std::string line;
        for (std::size_t c = 0; c < columns; ++c) {
            const std::string_view text = cell(c);
            // Each cell is padded to its column width plus two spaces, so columns are separated by
            // at least two spaces.
            line.append(text).append(widths[c] - text.size() + 2, ' ');
        }
        // Trailing spaces are trimmed, so the last column and empty reasons leave no padding at
        // the end of the line.
        line += rest;
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out << line << '\n';
    };
    writeRow([&](std::size_t c) { return header[c]; }, kBriefColumns, {});
    for (const BriefRow& row : rows) {
        // Error rows print only the file column, followed by their reason.
        const std::size_t columns = row.error.empty() ? kBriefColumns : 1;
        writeRow([&](std::size_t c) { return std::string_view(row.cells[c]); }, columns, row.error);
    }
}

}  // namespace sekinfo
