// The CP/M directory as lines of text, one file a line.
#include "directory_report.hpp"

#include "disk_directory.hpp"
#include "file_names.hpp"
#include "joined.hpp"
#include "messages.hpp"

#include <iomanip>
#include <sstream>

namespace sekinfo {
namespace {

// AMSDOS addresses as CPC users write them (&4000); +3 ones as Spectrum BASIC does, in decimal.
std::string headerText(const cpm::FileHeader& header) {
    // Builds one note such as "AMSDOS <type name>, load &4000, entry &4000, length 512". The type
    // name always follows the system word. Load and entry are added only where the header holds
    // them. Length is always last.
    std::ostringstream text;
    const bool amsdos = header.kind == cpm::HeaderKind::Amsdos;
    // AMSDOS values print as four upper-case hex digits, so 16384 gives &4000 and 256 gives &0100.
    // setw only pads, so a longer value is not cut. +3 values print in plain decimal.
    const auto address = [&](std::uint32_t value) {
        std::ostringstream hex;
        if (amsdos) {
            hex << '&' << std::uppercase << std::hex << std::setw(4) << std::setfill('0') << value;
        } else {
            hex << value;
        }
        return hex.str();
    };
    text << (amsdos ? "AMSDOS " : "+3DOS ") << cpm::headerTypeName(header);
    if (header.load) {
        // On a +3 header of type 0 the load field is shown as an autostart line in decimal, never
        // in hex; every other header shows it as a load address.
        const bool line = !amsdos && header.type == 0;
        text << (line ? ", autostart line " : ", load ") << (line ? std::to_string(*header.load) : address(*header.load));
    }
    if (header.entry) text << ", entry " << address(*header.entry);
    text << ", length " << header.length;
    return text.str();
}

// Joins the set attributes in a fixed order, such as "read-only system". When none is set it
// returns an empty string, and writeFile then leaves the note out.
std::string attributesText(const cpm::Attributes& attributes) {
    std::vector<std::string> words;
    if (attributes.readOnly) words.push_back("read-only");
    if (attributes.system) words.push_back("system");
    if (attributes.archived) words.push_back("archived");
    return joined(words, " ");
}

void writeFile(std::ostream& out, const cpm::CpmFile& file, bool deleted) {
    std::ostringstream line;
    // The name is left-aligned in 15 columns, the bytes right-aligned in 8 and the block count in
    // 4. " block " is padded to the width of " blocks" so the notes that follow line up.
    line << "    " << std::left << std::setw(15) << fileText(file.user, file.name) << std::right << std::setw(8) << file.bytes
         << " bytes " << std::setw(4) << file.blocks.size() << (file.blocks.size() == 1 ? " block " : " blocks");
    std::vector<std::string> notes;
    // Only deleted entries get the recoverable note, and it comes before the attributes and header
    // notes.
    if (deleted) notes.push_back(file.recoverable ? "recoverable" : "not recoverable");
    if (!attributesText(file.attributes).empty()) notes.push_back(attributesText(file.attributes));
    if (file.header) notes.push_back(headerText(*file.header));
    for (const std::string& note : notes) line << "  " << note;
    std::string text = line.str();
    // Trims the padding space that "1 block " leaves when no note follows it; lines that do have
    // notes end in note text, so nothing is cut from them.
    text.erase(text.find_last_not_of(' ') + 1);  // "1 block " has no note after it
    out << text << '\n';
}

}  // namespace

void writeDirectoryText(std::ostream& out, const FileReport& report) {
    if (!report.directory) return;
    const cpm::Directory& directory = *report.directory;
    // When the format of a RAW image was told from its format record or from the only faultless
    // listing, a line saying which comes before the verdict.
    if (report.rawDirectoryFormat) {
        out << "  " << cli::fillIn(reportWords(report.rawDirectoryFormat->by == RawFormatBy::FormatRecord
                                                   ? ReportWords::RawFormatByRecord
                                                   : ReportWords::RawFormatByListing),
                                   report.rawDirectoryFormat->format->name)
            << '\n';
    }
    // Only a Listed directory prints totals, label, counts and files. The other two verdicts print
    // one sentence, and the faults and the copy line below still print for every verdict.
    switch (directory.verdict) {
    case cpm::DirectoryVerdict::NotCpm: out << "  " << reportWords(ReportWords::NotCpmDirectory) << '\n'; break;
    case cpm::DirectoryVerdict::Unreadable: out << "  " << reportWords(ReportWords::DirectoryUnreadable) << '\n'; break;
    case cpm::DirectoryVerdict::Listed:
        out << "  CP/M directory: " << directory.files.size() << (directory.files.size() == 1 ? " file; " : " files; ")
            << directory.entriesUsed << " of " << directory.entriesTotal << " entries used; " << directory.blocksUsed << " of "
            << directory.blocksTotal << " blocks used, " << directory.freeBytes << " bytes free\n";
        if (directory.label) out << "    disc label: " << cpm::displayName(*directory.label) << '\n';
        if (directory.dateStampEntries > 0) out << "    date stamp entries: " << directory.dateStampEntries << '\n';
        if (directory.passwordEntries > 0) out << "    password entries: " << directory.passwordEntries << '\n';
        for (const cpm::CpmFile& file : directory.files) writeFile(out, file, false);
        // Deleted entries come after the live files under their own count, each line carrying its
        // recoverable note.
        if (!directory.deleted.empty()) {
            out << "  deleted files: " << directory.deleted.size() << '\n';
            for (const cpm::CpmFile& file : directory.deleted) writeFile(out, file, true);
        }
        break;
    }
    if (!directory.problems.empty()) {
        out << "  directory faults:\n";
        for (const cpm::Problem& problem : directory.problems) out << "    " << directoryProblemSentence(problem) << '\n';
    }
    // Each word is shell-quoted so the line can be pasted into a shell as it stands; an empty
    // command prints no line.
    if (!report.copyCommand.empty()) {
        std::vector<std::string> quoted;
        for (const std::string& word : report.copyCommand) quoted.push_back(shellQuoted(word));
        out << "  " << reportWords(ReportWords::CopyFiles) << joined(quoted, " ") << '\n';
    }
}

}  // namespace sekinfo
