// The steps of a sekinfo run: scan the arguments, then describe each file in turn.
#include "run.hpp"

#include "brief_table.hpp"
#include "command_line.hpp"
#include "describe.hpp"
#include "messages.hpp"
#include "reports.hpp"


namespace sekinfo {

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
    if (settings.help) {
        for (const std::string_view line : helpLines()) console.out << line << '\n';
        console.out << std::flush;
        return kAllDescribed;
    }
    if (settings.version) {
        console.out << versionLine() << '\n' << std::flush;
        return kAllDescribed;
    }

    int status = kAllDescribed;
    bool first = true;
    // The table's columns are as wide as their widest cell: its rows wait for the last file.
    std::vector<BriefRow> rows;
    for (const char* file : settings.files) {
        const FileDescription described = describeFile(file);
        if (described.status != DescribeStatus::Described) {
            const std::string_view reason = described.status == DescribeStatus::CannotOpen ? kCannotOpen : kReadError;
            console.out << std::flush;
            console.err << "sekinfo: " << file << ": " << reason << '\n' << std::flush;
            if (settings.json) writeJsonError(console.out, file, reason);
            if (settings.brief) rows.push_back(briefErrorRow(file, reason));
            status = kFileUnreadable;
            continue;
        }
        if (settings.brief) {
            rows.push_back(briefRow(described.report));
        } else if (settings.json) {
            writeJsonReport(console.out, described.report);
        } else {
            if (!first) console.out << '\n';
            writeTextReport(console.out, described.report);
        }
        first = false;
    }
    if (settings.brief) writeBriefTable(console.out, rows);
    console.out << std::flush;
    return status;
}

}  // namespace sekinfo
