// The JSON report: one object per file on one line, the same facts as the text report.
#include "reports.hpp"

#include "directory_report.hpp"
#include "json_writer.hpp"
#include "messages.hpp"

namespace sekinfo {
namespace {

// Maps the image kind to its JSON word. The switch names every enumerator and has no default, so
// only a value outside the enumeration reaches the return after it, and that value is reported as
// "raw".
std::string_view kindName(ImageKind kind) {
    switch (kind) {
    case ImageKind::ExtendedDsk: return "extended-dsk";
    case ImageKind::StandardDsk: return "standard-dsk";
    case ImageKind::Raw: return "raw";
    }
    return "raw";
}

// Maps a run's layout state to its JSON word. As in kindName, only a value outside the enumeration
// reaches the return after the switch, and it is reported as "unreadable".
std::string_view layoutStateName(TrackLayout::State state) {
    switch (state) {
    case TrackLayout::State::Formatted: return "formatted";
    case TrackLayout::State::Unformatted: return "unformatted";
    case TrackLayout::State::Unreadable: return "unreadable";
    }
    return "unreadable";
}

// Writes `name` as a two-element array, first then last: tracks 0 to 39 come out as
// "tracks":[0,39]. Runs, rules, problems and places all give their extent this way.
void writeRange(JsonWriter& json, std::string_view name, std::size_t first, std::size_t last) {
    json.key(name);
    json.beginArray();
    json.number(first);
    json.number(last);
    json.endArray();
}

// One object per run, each with its track and side ranges and its state. Size code, sector IDs and
// sizes, gap and filler follow only for a formatted run; unformatted and unreadable runs stop at
// "state".
void writeRuns(JsonWriter& json, const FileReport& report) {
    json.key("runs");
    json.beginArray();
    for (const TrackRun& run : report.runs) {
        json.beginObject();
        writeRange(json, "tracks", run.firstTrack, run.lastTrack);
        writeRange(json, "sides", run.firstSide, run.lastSide);
        json.stringField("state", layoutStateName(run.layout.state));
        if (run.layout.state == TrackLayout::State::Formatted) {
            json.numberField("size_code", run.layout.sizeCode);
            json.key("sector_ids");
            json.numbers(run.layout.sectorIds);
            json.key("sector_sizes");
            json.numbers(run.layout.sectorSizes);
            // stored_lengths appears only where storedLengthsDiffer holds for the layout, so a run
            // whose stored lengths it finds no different carries no such key.
            if (storedLengthsDiffer(run.layout)) {
                json.key("stored_lengths");
                json.numbers(run.layout.storedLengths);
            }
            json.numberField("gap3", run.layout.gap3Length);
            json.numberField("filler", run.layout.fillerByte);
        }
        json.endObject();
    }
    json.endArray();
}

// Every kind but Skew is written as "two-orders". A skew rule carries its skew number; any other
// rule carries the second order of sector IDs instead.
void writeRules(JsonWriter& json, const FileReport& report) {
    json.key("rules");
    json.beginArray();
    for (const LayoutRule& rule : report.rules) {
        json.beginObject();
        writeRange(json, "tracks", rule.firstTrack, rule.lastTrack);
        writeRange(json, "sides", rule.firstSide, rule.lastSide);
        json.stringField("rule", rule.kind == LayoutRule::Kind::Skew ? "skew" : "two-orders");
        json.key("sector_ids");
        json.numbers(rule.layout.sectorIds);
        // The interleave is optional: a rule without one has no "interleave" key at all, rather
        // than a null or a zero.
        if (rule.interleave) json.numberField("interleave", *rule.interleave);
        if (rule.kind == LayoutRule::Kind::Skew) {
            json.numberField("skew", rule.skew);
        } else {
            json.key("second_sector_ids");
            json.numbers(rule.secondOrder);
        }
        json.endObject();
    }
    json.endArray();
}

// A problem spans a range of tracks but names a single side. Its text is problemText filled in
// with the found and expected values, each written as a decimal string.
void writeProblems(JsonWriter& json, const FileReport& report) {
    json.key("problems");
    json.beginArray();
    for (const TrackProblemAt& problem : report.problems) {
        json.beginObject();
        writeRange(json, "tracks", problem.place.firstTrack, problem.place.lastTrack);
        json.numberField("side", problem.place.side);
        json.stringField("problem", problemName(problem.problem));
        // fillIn receives the found and expected numbers already turned to text, in that order.
        json.stringField("text", cli::fillIn(problemText(problem.problem), std::to_string(problem.found), std::to_string(problem.expected)));
        json.endObject();
    }
    json.endArray();
}

// The plain command is listed only when there are plain options. The message, though, always takes
// the second-last and last words of plainPeelCommand, so that command must hold at least two words
// even when it is not written.
void writePeel(JsonWriter& json, const FileReport& report) {
    const std::vector<std::string>& plain = report.plainPeelCommand;
    json.key("sekpeel");
    json.beginObject();
    if (!report.plainPeelOptions.empty()) {
        json.key("plain_command");
        json.strings(plain);
    }
    // The exit status is written as its numeric value, not as a name.
    json.numberField("status", static_cast<std::uint64_t>(report.plainPeel.status));
    json.stringField("message", peelMessage(report.plainPeel.status, plain[plain.size() - 2], plain.back()));
    // raw_size appears only when the plain conversion would succeed; other statuses have no size
    // to report.
    if (report.plainPeel.status == sekpeel::ExitStatus::Converted) {
        json.numberField("raw_size", report.plainPeel.rawSize);
    }
    // The numeric-order command and its own status appear together, and only when the report has a
    // numeric order.
    if (report.numericOrder) {
        json.key("command");
        json.strings(report.numericPeelCommand);
        json.numberField("command_status", static_cast<std::uint64_t>(report.numericPeel.status));
    }
    json.endObject();
}

// A "places" array of objects, each holding a track range on one side.
void writeSpans(JsonWriter& json, const std::vector<TrackSpan>& places) {
    json.key("places");
    json.beginArray();
    for (const TrackSpan& span : places) {
        json.beginObject();
        writeRange(json, "tracks", span.firstTrack, span.lastTrack);
        json.numberField("side", span.side);
        json.endObject();
    }
    json.endArray();
}

// Maps the pack command to its JSON word. None breaks out of the switch, and so does any value
// outside the enumeration; both end up as "none".
std::string_view commandName(PackReproduction::Command command) {
    switch (command) {
    case PackReproduction::Command::Reproduces: return "image";
    case PackReproduction::Command::SameDisk: return "same-disk";
    case PackReproduction::Command::SameGeometry: return "same-geometry";
    case PackReproduction::Command::None: break;
    }
    return "none";
}

// Every key after "reproduces" and "makes" is conditional. "command" needs a non-empty pack
// command. geometry_tracks comes only with SameGeometry. tracks_with_sectors needs command None
// and a non-zero count. geometry_breaks needs the Breaks miss. differing_bytes comes only with
// SameDisk, and why_not needs at least one obstacle.
void writePack(JsonWriter& json, const FileReport& report) {
    json.key("sekpack");
    json.beginObject();
    json.booleanField("reproduces", report.pack.reproduces);
    json.stringField("makes", commandName(report.pack.command));
    if (!report.packCommand.empty()) {
        json.key("command");
        json.strings(report.packCommand);
    }
    if (report.pack.command == PackReproduction::Command::SameGeometry) {
        json.numberField("geometry_tracks", report.pack.geometryTracks);
    }
    if (report.pack.command == PackReproduction::Command::None && report.pack.tracksWithSectors != 0) {
        json.numberField("tracks_with_sectors", report.pack.tracksWithSectors);
    }
    if (report.pack.geometryMiss == PackReproduction::GeometryMiss::Breaks) {
        json.key("geometry_breaks");
        json.beginObject();
        json.numberField("sectors", report.pack.geometrySectors);
        json.numberField("sector_size", report.pack.geometrySize);
        writeSpans(json, report.pack.geometryBreaks);
        json.endObject();
    }
    if (report.pack.command == PackReproduction::Command::SameDisk) {
        json.key("differing_bytes");
        json.beginArray();
        for (const DifferingBytes& bytes : report.pack.differingBytes) {
            json.beginObject();
            json.stringField("where", differingName(bytes.where));
            if (!bytes.places.empty()) writeSpans(json, bytes.places);
            if (bytes.where == DifferingBytes::Where::DiskInfo || bytes.where == DifferingBytes::Where::TrackInfo) {
                json.key("offsets");
                json.beginArray();
                // Lists the positions of the set bits in ascending order. A Track-Info block that
                // differs only at bytes 16 and 17 gives "offsets":[16,17].
                for (std::size_t i = 0; i < bytes.offsets.size(); ++i) {
                    if (bytes.offsets[i]) json.number(i);
                }
                json.endArray();
            }
            // Only bytes after the last track block carry a count; the other places give offsets
            // or track spans instead.
            if (bytes.where == DifferingBytes::Where::AfterLastTrack) {
                json.numberField("count", bytes.count);
            }
            json.endObject();
        }
        json.endArray();
    }
    if (!report.pack.obstacles.empty()) {
        json.key("why_not");
        json.beginArray();
        for (const ObstacleAt& at : report.pack.obstacles) {
            json.beginObject();
            json.stringField("reason", obstacleName(at.obstacle));
            json.stringField("text", obstacleText(at.obstacle));
            if (!at.places.empty()) writeSpans(json, at.places);
            json.endObject();
        }
        json.endArray();
    }
    json.endObject();
}

// The sector size is 128 shifted left by the size code: code 2 gives 512 and code 3 gives 1024.
// Each count is widened to 64 bits before it is written.
void writeGeometry(JsonWriter& json, const dsk::DiskGeometry& geometry) {
    json.numberField("tracks", static_cast<std::uint64_t>(geometry.tracks));
    json.numberField("sides", static_cast<std::uint64_t>(geometry.sides()));
    json.numberField("sectors", static_cast<std::uint64_t>(geometry.sectors));
    json.numberField("sector_size", 128u << geometry.sizeCode);
}

// "name" takes the format's description and "libdsk" takes its name field. raw_size is the
// geometry's full raw length.
void writeFormatNames(JsonWriter& json, const DiskFormat& format) {
    json.stringField("name", format.description);
    json.stringField("libdsk", format.name);
    json.numberField("raw_size", format.geometry.rawSize());
}

// One object per lost sector, holding its place, its table entry and its ID fields (c, h, r, n,
// st1, st2). After the array, loses_only_headers is written as a sibling key in the enclosing
// object.
void writeLosses(JsonWriter& json, const FileReport& report) {
    json.key("losses");
    json.beginArray();
    for (const LostSector& sector : report.losses.sectors) {
        json.beginObject();
        json.numberField("track", sector.track);
        json.numberField("side", sector.side);
        json.numberField("entry", sector.entry);
        json.numberField("c", sector.id.track);
        json.numberField("h", sector.id.side);
        json.numberField("r", sector.id.sector);
        json.numberField("n", sector.id.sizeCode);
        json.numberField("st1", sector.id.status1);
        json.numberField("st2", sector.id.status2);
        json.numberField("size", sector.size);
        json.numberField("stored_length", sector.id.dataLength);
        json.numberField("copies", sector.copies);
        json.key("kinds");
        json.beginArray();
        // The loss kinds are written by name, in the order the sector holds them.
        for (const SectorLoss loss : sector.losses) json.string(lossName(loss));
        json.endArray();
        json.endObject();
    }
    json.endArray();
    json.booleanField("loses_only_headers", losesOnlyHeaders(report));
}

// The geometries array lists the common formats the size fits, each with a pack command, then
// other geometries, each with a raw pack command. other_track_counts follows only when there are
// other track counts. The padded or nearest lists are written only when no common format fits.
void writeFormats(JsonWriter& json, const FileReport& report) {
    json.key("geometries");
    json.beginArray();
    for (const DiskFormat* format : report.rawSize.common) {
        json.beginObject();
        writeGeometry(json, format->geometry);
        writeFormatNames(json, *format);
        json.key("command");
        json.strings(formatPackCommand(report, *format));
        json.endObject();
    }
    for (const dsk::DiskGeometry& geometry : report.rawSize.others) {
        json.beginObject();
        writeGeometry(json, geometry);
        json.key("command");
        json.strings(rawPackCommand(report, geometry));
        json.endObject();
    }
    json.endArray();
    if (!report.rawSize.otherTracks.empty()) {
        json.key("other_track_counts");
        json.beginArray();
        for (const FormatWithTracks& format : report.rawSize.otherTracks) {
            json.beginObject();
            // The geometry is copied from the table row, and only the copy's track count is
            // replaced.
            dsk::DiskGeometry geometry = format.format->geometry;
            geometry.tracks = format.tracks;
            writeGeometry(json, geometry);
            json.stringField("name", format.format->description);
            json.stringField("libdsk", format.format->name);
            json.numberField("raw_size", format.rawSize());
            json.key("command");
            json.strings(formatTracksPackCommand(report, format));
            json.endObject();
        }
        json.endArray();
    }
    if (!report.rawSize.common.empty()) return;
    // writeJsonReport calls this only when the file has a length, so the fallback of 0 is not
    // reached from there.
    const std::uint64_t size = report.survey.fileLength.value_or(0);
    // When the file is shorter than every format, each format in the table is listed with its
    // shortfall. Since each format is larger here, the unsigned subtraction stays positive: a
    // 184320-byte format against a 180000-byte file gives 4320.
    if (report.rawSize.shorterThanEvery) {
        json.key("padded");
        json.beginArray();
        for (const DiskFormat& format : dsk::diskFormats()) {
            json.beginObject();
            writeGeometry(json, format.geometry);
            writeFormatNames(json, format);
            json.numberField("bytes_short", format.geometry.rawSize() - size);
            json.key("command");
            json.strings(formatPackCommand(report, format));
            json.endObject();
        }
        json.endArray();
        return;
    }
    // No command for a format the size does not fit: it would pad the image or drop bytes.
    json.key("nearest");
    json.beginArray();
    for (const DiskFormat* format : report.rawSize.nearest) {
        json.beginObject();
        writeGeometry(json, format->geometry);
        writeFormatNames(json, *format);
        const std::uint64_t formatSize = format->geometry.rawSize();
        // The key follows the sign of the difference, so the number written is never negative. A
        // 200000-byte file against a 184320-byte format gives "bytes_over":15680.
        json.key(size < formatSize ? "bytes_short" : "bytes_over");
        json.number(size < formatSize ? formatSize - size : size - formatSize);
        json.endObject();
    }
    json.endArray();
}

// The object is written only when a named format was found. Its cpmtools name, list command and
// copy command each appear only when non-empty.
void writeDiskFormat(JsonWriter& json, const FileReport& report) {
    if (!report.diskFormat) return;
    json.key("disk_format");
    json.beginObject();
    json.stringField("format", namedFormatName(*report.diskFormat));
    json.stringField("text", namedFormatText(*report.diskFormat));
    const std::string_view cpmtools = layoutOf(*report.diskFormat).cpmtoolsName;
    if (!cpmtools.empty()) {
        json.stringField("cpmtools", cpmtools);
    }
    if (!report.listCommand.empty()) {
        json.key("list_command");
        json.strings(report.listCommand);
    }
    if (!report.copyCommand.empty()) {
        json.key("copy_command");
        json.strings(report.copyCommand);
    }
    json.endObject();
}

}  // namespace

// DSK images get their header fields and then every section in a fixed order; track_size is
// written only for a standard image. A RAW file gets the sekpeel section, then the format fit and
// directory only when its length is known. The checksums and the data SHA-1 appear only where the
// report has them.
void writeJsonReport(std::ostream& out, const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    JsonWriter json(out);
    json.beginObject();
    json.stringField("file", report.file);
    json.stringField("kind", kindName(survey.kind));
    if (survey.fileLength) {
        json.numberField("file_size", *survey.fileLength);
    }
    if (report.checksums) {
        json.key("checksums");
        json.beginObject();
        json.stringField("file_crc32", checksumText(report.checksums->fileCrc32));
        json.stringField("file_sha1", checksumText(report.checksums->fileSha1));
        if (report.checksums->dataSha1) json.stringField("data_sha1", checksumText(*report.checksums->dataSha1));
        json.endObject();
    }
    switch (survey.kind) {
    case ImageKind::ExtendedDsk:
    case ImageKind::StandardDsk:
        json.stringField("creator", creatorText(survey));
        json.numberField("tracks", survey.disk.tracks);
        json.numberField("sides", survey.disk.sides);
        json.numberField("track_blocks", survey.blockCount);
        if (survey.kind == ImageKind::StandardDsk) json.numberField("track_size", survey.disk.standardTrackSize);
        json.numberField("table_size", survey.tableLength);
        json.booleanField("disk_info_complete", survey.diskInfoInFile);
        writeRuns(json, report);
        writeRules(json, report);
        writeProblems(json, report);
        writeDiskFormat(json, report);
        writeDirectoryJson(json, report);
        writeLosses(json, report);
        writePeel(json, report);
        writePack(json, report);
        break;
    case ImageKind::Raw:
        writePeel(json, report);
        if (!survey.fileLength) break;  // a device or the like: no size to fit a geometry to
        writeFormats(json, report);
        writeDirectoryJson(json, report);
        break;
    }
    json.endObject();
    out << '\n';
}

// An error is one object holding just the file and the message, ended by a newline like a report,
// so every file still takes one line.
void writeJsonError(std::ostream& out, const char* file, std::string_view error) {
    JsonWriter json(out);
    json.beginObject();
    json.stringField("file", file);
    json.stringField("error", error);
    json.endObject();
    out << '\n';
}

}  // namespace sekinfo
