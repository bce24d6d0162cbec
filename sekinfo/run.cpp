// The steps of a sekinfo run: scan the arguments, then describe each file in turn.
#include "run.hpp"

#include "brief_table.hpp"
#include "command_line.hpp"
#include "describe.hpp"
#include "messages.hpp"
#include "reports.hpp"


namespace sekinfo {
namespace {

// Any status other than the two named ones, Described included, maps to the read-error text.
std::string_view reasonFor(DescribeStatus status) {
    switch (status) {
    case DescribeStatus::CannotOpen: return kCannotOpen;
    case DescribeStatus::LongerThanAnyImage: return kLongerThanAnyImage;
    default: return kReadError;
    }
}

// Flushes standard output: false, with the line that says so, where what was written is lost.
bool reportReached(io::Console& console) {
    // Flushing first makes a failed write show up in the stream's state before it is tested.
    console.out << std::flush;
    // A good stream is not enough: standard output may have been closed, and then nothing written
    // reached anyone.
    if (console.out && !io::standardOutputWasClosed()) return true;
    console.err << "sekinfo: " << kWriteError << '\n' << std::flush;
    return false;
}

}  // namespace

// Usage errors go to standard error with status 2 before anything is written. After that, every
// path ends through reportReached, so losing standard output always wins with status 3.
int runSekinfo(std::span<const char* const> arguments, io::Console& console) {
    InfoSettings settings;
    switch (scanArguments(arguments, settings)) {
    case CommandLine::UnknownOption:
        console.err << "sekinfo: " << cli::fillIn(kUnknownOption, settings.offendingArgument) << '\n' << kTryHelp << '\n';
        return kUsageError;
    case CommandLine::NoFile:
        console.err << "sekinfo: " << kNoFile << '\n' << kTryHelp << '\n';
        return kUsageError;
    case CommandLine::BriefAndJson:
        console.err << "sekinfo: " << kBriefAndJson << '\n' << kTryHelp << '\n';
        return kUsageError;
    case CommandLine::Accepted: break;
    }
    // With standard output closed, reportReached always fails here, so the run prints the
    // write-error line and returns kReportLost without reading a file.
    if (io::standardOutputWasClosed()) return reportReached(console) ? kAllDescribed : kReportLost;
    if (settings.help) {
        for (const std::string_view line : helpLines()) console.out << line << '\n';
        return reportReached(console) ? kAllDescribed : kReportLost;
    }
    if (settings.version) {
        console.out << versionLine() << '\n';
        return reportReached(console) ? kAllDescribed : kReportLost;
    }

    int status = kAllDescribed;
    bool first = true;
    // The table's columns are as wide as their widest cell: its rows wait for the last file.
    std::vector<BriefRow> rows;
    for (const char* file : settings.files) {
        const FileDescription described = describeFile(file);
        if (described.status != DescribeStatus::Described) {
            const std::string_view reason = reasonFor(described.status);
            // Standard output is flushed and checked before the error line, so earlier reports
            // reach it first and a lost output ends the run.
            if (!reportReached(console)) return kReportLost;
            console.err << "sekinfo: " << file << ": " << reason << '\n' << std::flush;
            // In JSON mode the failure also becomes a line on standard output, and in brief mode a
            // row, so every named file appears in the report.
            if (settings.json) writeJsonError(console.out, file, reason);
            if (settings.brief) rows.push_back(briefErrorRow(file, reason));
            // The status stays 1 even if later files are described, unless a lost report later
            // returns 3.
            status = kFileUnreadable;
            continue;
        }
        if (settings.brief) {
            rows.push_back(briefRow(described.report));
        } else if (settings.json) {
            writeJsonReport(console.out, described.report);
        } else {
            // A blank line separates text reports. `first` is cleared only after a described file,
            // so a failed first file adds no separator.
            if (!first) console.out << '\n';
            writeTextReport(console.out, described.report);
        }
        first = false;
        if (!reportReached(console)) return kReportLost;
    }
    // The table is written only once all rows exist; a failure while writing it is caught by the
    // final check.
    if (settings.brief) writeBriefTable(console.out, rows);
    return reportReached(console) ? status : kReportLost;
}

}  // namespace sekinfo
