// The CP/M directory as the "directory" object of the JSON report.
#include "directory_report.hpp"

#include "disk_directory.hpp"
#include "messages.hpp"

namespace sekinfo {
namespace {

// The key is always written, with JSON null when there is no value, so readers find the same
// fields for every header.
void writeOptionalNumber(JsonWriter& json, std::string_view name, const std::optional<std::uint32_t>& value) {
    json.key(name);
    if (value) {
        json.number(*value);
    } else {
        json.null();
    }
}

// "header" is an object or null. "recoverable" appears only for files from the deleted list, and
// "blocks" counts the file's block entries.
void writeFile(JsonWriter& json, const cpm::CpmFile& file, bool deleted) {
    json.beginObject();
    json.numberField("user", file.user);
    json.stringField("name", cpm::displayName(file.name));
    json.numberField("records", file.records);
    json.numberField("bytes", file.bytes);
    json.numberField("blocks", file.blocks.size());
    json.booleanField("read_only", file.attributes.readOnly);
    json.booleanField("system", file.attributes.system);
    json.booleanField("archived", file.attributes.archived);
    json.key("header");
    if (file.header) {
        const cpm::FileHeader& header = *file.header;
        json.beginObject();
        // Any kind other than Amsdos is written as "plus3dos".
        json.stringField("kind", header.kind == cpm::HeaderKind::Amsdos ? "amsdos" : "plus3dos");
        json.numberField("type", header.type);
        json.stringField("type_name", cpm::headerTypeName(header));
        writeOptionalNumber(json, "load", header.load);
        writeOptionalNumber(json, "entry", header.entry);
        json.numberField("length", header.length);
        json.endObject();
    } else {
        json.null();
    }
    if (deleted) json.booleanField("recoverable", file.recoverable);
    json.endObject();
}

// The caller chooses the field names, so a shared-block problem can write its second file under
// other_user and other_name.
void writeFileRef(JsonWriter& json, std::string_view user, std::string_view name, const cpm::FileRef& file) {
    json.numberField(user, file.user);
    json.stringField(name, cpm::displayName(file.name));
}

// Every problem object starts with "kind" and ends with "text". The fields between depend on the
// kind, and a sector's track and side are widened to unsigned so they print as numbers.
void writeProblem(JsonWriter& json, const cpm::Problem& problem) {
    json.beginObject();
    json.stringField("kind", directoryProblemName(problem.kind));
    switch (problem.kind) {
    case cpm::ProblemKind::DirectorySectorUnreadable:
        json.numberField("track", unsigned(problem.sector.track));
        json.numberField("side", unsigned(problem.sector.side));
        json.numberField("sector", problem.sector.sectorId);
        break;
    case cpm::ProblemKind::DataSectorUnreadable:
        writeFileRef(json, "user", "name", problem.file);
        json.numberField("track", unsigned(problem.sector.track));
        json.numberField("side", unsigned(problem.sector.side));
        json.numberField("sector", problem.sector.sectorId);
        break;
    case cpm::ProblemKind::UserNumber:
        json.numberField("entry", problem.entry);
        json.numberField("user", problem.user);
        break;
    case cpm::ProblemKind::ControlBytesInName:
    case cpm::ProblemKind::EntryCounts:
        json.numberField("entry", problem.entry);
        writeFileRef(json, "user", "name", problem.file);
        break;
    case cpm::ProblemKind::BlockBeyondDisk:
    case cpm::ProblemKind::BlockInDirectory:
        writeFileRef(json, "user", "name", problem.file);
        json.numberField("block", problem.block);
        break;
    case cpm::ProblemKind::BlockShared:
        writeFileRef(json, "user", "name", problem.file);
        writeFileRef(json, "other_user", "other_name", problem.other);
        json.numberField("block", problem.block);
        break;
    case cpm::ProblemKind::MissingExtent:
    case cpm::ProblemKind::DuplicateExtent:
        writeFileRef(json, "user", "name", problem.file);
        json.numberField("extent", problem.extent);
        break;
    }
    json.stringField("text", directoryProblemSentence(problem));
    json.endObject();
}

}  // namespace

// Writes nothing when there is no directory. "directory_format" comes first and only for a RAW
// image whose format could be told, with "by" saying whether a format record or a listing told it.
void writeDirectoryJson(JsonWriter& json, const FileReport& report) {
    if (!report.directory) return;
    const cpm::Directory& directory = *report.directory;
    if (report.rawDirectoryFormat) {
        json.key("directory_format");
        json.beginObject();
        json.stringField("format", report.rawDirectoryFormat->format->name);
        json.stringField("by", reportWordsName(report.rawDirectoryFormat->by == RawFormatBy::FormatRecord
                                                   ? ReportWords::RawFormatByRecord
                                                   : ReportWords::RawFormatByListing));
        json.endObject();
    }
    json.key("directory");
    json.beginObject();
    json.key("files");
    json.beginArray();
    for (const cpm::CpmFile& file : directory.files) writeFile(json, file, false);
    json.endArray();
    json.key("deleted");
    json.beginArray();
    for (const cpm::CpmFile& file : directory.deleted) writeFile(json, file, true);
    json.endArray();
    // These counts are written whatever the verdict, beside the files listed.
    json.numberField("entries_used", directory.entriesUsed);
    json.numberField("entries_total", directory.entriesTotal);
    json.numberField("free_bytes", directory.freeBytes);
    json.key("problems");
    json.beginArray();
    // A directory that is none is a fault of the whole directory, before those of its sectors.
    if (directory.verdict != cpm::DirectoryVerdict::Listed) {
        const ReportWords words = directory.verdict == cpm::DirectoryVerdict::NotCpm ? ReportWords::NotCpmDirectory
                                                                                     : ReportWords::DirectoryUnreadable;
        json.beginObject();
        json.stringField("kind", reportWordsName(words));
        json.stringField("text", reportWords(words));
        json.endObject();
    }
    // Per-sector and per-file problems follow, in the directory's own order.
    for (const cpm::Problem& problem : directory.problems) writeProblem(json, problem);
    json.endArray();
    json.endObject();
}

}  // namespace sekinfo
