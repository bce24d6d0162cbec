// The JSON report: one object per file on one line, the same facts as the text report.
#include "reports.hpp"

#include "json_writer.hpp"
#include "messages.hpp"

namespace sekinfo {
namespace {

std::string_view kindName(ImageKind kind) {
    switch (kind) {
    case ImageKind::ExtendedDsk: return "extended-dsk";
    case ImageKind::StandardDsk: return "standard-dsk";
    case ImageKind::Raw: return "raw";
    }
    return "raw";
}

std::string_view layoutStateName(TrackLayout::State state) {
    switch (state) {
    case TrackLayout::State::Formatted: return "formatted";
    case TrackLayout::State::Unformatted: return "unformatted";
    case TrackLayout::State::Unreadable: return "unreadable";
    }
    return "unreadable";
}

void writeRange(JsonWriter& json, std::string_view name, std::size_t first, std::size_t last) {
    json.key(name);
    json.beginArray();
    json.number(first);
    json.number(last);
    json.endArray();
}

void writeRuns(JsonWriter& json, const FileReport& report) {
    json.key("runs");
    json.beginArray();
    for (const TrackRun& run : report.runs) {
        json.beginObject();
        writeRange(json, "tracks", run.firstTrack, run.lastTrack);
        writeRange(json, "sides", run.firstSide, run.lastSide);
        json.key("state");
        json.string(layoutStateName(run.layout.state));
        if (run.layout.state == TrackLayout::State::Formatted) {
            json.key("size_code");
            json.number(run.layout.sizeCode);
            json.key("sector_ids");
            json.beginArray();
            for (const std::uint8_t id : run.layout.sectorIds) json.number(id);
            json.endArray();
            json.key("sector_sizes");
            json.beginArray();
            for (const std::uint32_t size : run.layout.sectorSizes) json.number(size);
            json.endArray();
            if (storedLengthsDiffer(run.layout)) {
                json.key("stored_lengths");
                json.beginArray();
                for (const std::uint32_t length : run.layout.storedLengths) json.number(length);
                json.endArray();
            }
            json.key("gap3");
            json.number(run.layout.gap3Length);
            json.key("filler");
            json.number(run.layout.fillerByte);
        }
        json.endObject();
    }
    json.endArray();
}

void writeProblems(JsonWriter& json, const FileReport& report) {
    json.key("problems");
    json.beginArray();
    for (const TrackProblemAt& problem : report.problems) {
        json.beginObject();
        writeRange(json, "tracks", problem.track, problem.lastTrack);
        json.key("side");
        json.number(problem.side);
        json.key("problem");
        json.string(problemName(problem.problem));
        json.key("text");
        json.string(cli::fillIn(problemText(problem.problem), std::to_string(problem.found), std::to_string(problem.expected)));
        json.endObject();
    }
    json.endArray();
}

void writePeel(JsonWriter& json, const FileReport& report) {
    const std::vector<std::string>& plain = report.plainPeelCommand;
    json.key("sekpeel");
    json.beginObject();
    json.key("status");
    json.number(static_cast<std::uint64_t>(report.plainPeel.status));
    json.key("message");
    json.string(peelMessage(report.plainPeel.status, plain[plain.size() - 2], plain.back()));
    if (report.plainPeel.status == sekpeel::ExitStatus::Converted) {
        json.key("raw_size");
        json.number(report.plainPeel.rawSize);
    }
    if (report.numericOrder) {
        json.key("command");
        json.strings(report.numericPeelCommand);
        json.key("command_status");
        json.number(static_cast<std::uint64_t>(report.numericPeel.status));
    }
    json.endObject();
}

void writeSpans(JsonWriter& json, const std::vector<TrackSpan>& places) {
    json.key("places");
    json.beginArray();
    for (const TrackSpan& span : places) {
        json.beginObject();
        writeRange(json, "tracks", span.firstTrack, span.lastTrack);
        json.key("side");
        json.number(span.side);
        json.endObject();
    }
    json.endArray();
}

std::string_view commandName(PackReproduction::Command command) {
    switch (command) {
    case PackReproduction::Command::Reproduces: return "image";
    case PackReproduction::Command::SameDisk: return "same-disk";
    case PackReproduction::Command::SameGeometry: return "same-geometry";
    case PackReproduction::Command::None: break;
    }
    return "none";
}

void writePack(JsonWriter& json, const FileReport& report) {
    json.key("sekpack");
    json.beginObject();
    json.key("reproduces");
    json.boolean(report.pack.reproduces);
    json.key("makes");
    json.string(commandName(report.pack.command));
    if (!report.packCommand.empty()) {
        json.key("command");
        json.strings(report.packCommand);
    }
    if (report.pack.command == PackReproduction::Command::SameGeometry) {
        json.key("geometry_tracks");
        json.number(report.pack.geometryTracks);
    }
    if (report.pack.command == PackReproduction::Command::None && report.pack.tracksWithSectors != 0) {
        json.key("tracks_with_sectors");
        json.number(report.pack.tracksWithSectors);
    }
    if (report.pack.command == PackReproduction::Command::None && !report.pack.geometryBreaks.empty() && report.pack.geometrySize != 0) {
        json.key("geometry_breaks");
        json.beginObject();
        json.key("sectors");
        json.number(report.pack.geometrySectors);
        json.key("sector_size");
        json.number(report.pack.geometrySize);
        writeSpans(json, report.pack.geometryBreaks);
        json.endObject();
    }
    if (report.pack.command == PackReproduction::Command::SameDisk) {
        json.key("differing_bytes");
        json.beginArray();
        for (const DifferingBytes& bytes : report.pack.differingBytes) {
            json.beginObject();
            json.key("where");
            json.string(differingName(bytes.where));
            if (!bytes.places.empty()) writeSpans(json, bytes.places);
            if (bytes.where == DifferingBytes::Where::DiskInfo || bytes.where == DifferingBytes::Where::TrackInfo) {
                json.key("offsets");
                json.beginArray();
                for (std::size_t i = 0; i < bytes.offsets.size(); ++i) {
                    if (bytes.offsets[i]) json.number(i);
                }
                json.endArray();
            }
            if (bytes.where == DifferingBytes::Where::AfterLastTrack) {
                json.key("count");
                json.number(bytes.count);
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
            json.key("reason");
            json.string(obstacleName(at.obstacle));
            json.key("text");
            json.string(obstacleText(at.obstacle));
            if (!at.places.empty()) writeSpans(json, at.places);
            json.endObject();
        }
        json.endArray();
    }
    json.endObject();
}

void writeGeometry(JsonWriter& json, const dsk::DiskGeometry& geometry) {
    json.key("tracks");
    json.number(static_cast<std::uint64_t>(geometry.tracks));
    json.key("sides");
    json.number(static_cast<std::uint64_t>(geometry.sides()));
    json.key("sectors");
    json.number(static_cast<std::uint64_t>(geometry.sectors));
    json.key("sector_size");
    json.number(128u << geometry.sizeCode);
}

void writeFormatNames(JsonWriter& json, const DiskFormat& format) {
    json.key("name");
    json.string(format.description);
    json.key("libdsk");
    json.string(format.name);
    json.key("raw_size");
    json.number(format.geometry.rawSize());
}

void writeLosses(JsonWriter& json, const FileReport& report) {
    json.key("losses");
    json.beginArray();
    for (const LostSector& sector : report.losses.sectors) {
        json.beginObject();
        json.key("track");
        json.number(sector.track);
        json.key("side");
        json.number(sector.side);
        json.key("entry");
        json.number(sector.entry);
        json.key("c");
        json.number(sector.id.track);
        json.key("h");
        json.number(sector.id.side);
        json.key("r");
        json.number(sector.id.sector);
        json.key("n");
        json.number(sector.id.sizeCode);
        json.key("st1");
        json.number(sector.id.status1);
        json.key("st2");
        json.number(sector.id.status2);
        json.key("size");
        json.number(sector.size);
        json.key("stored_length");
        json.number(sector.id.dataLength);
        json.key("copies");
        json.number(sector.copies);
        json.key("kinds");
        json.beginArray();
        for (const SectorLoss loss : sector.losses) json.string(lossName(loss));
        json.endArray();
        json.endObject();
    }
    json.endArray();
    const ImageSurvey& survey = report.survey;
    json.key("loses_only_headers");
    json.boolean(report.losses.sectors.empty() && report.losses.everyBlockRead && survey.fileLength &&
                 *survey.fileLength >= survey.tableLength);
}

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
    if (!report.rawSize.common.empty()) return;
    // No command for a format the size does not fit: it would pad the image or drop bytes.
    const std::uint64_t size = report.survey.fileLength.value_or(0);
    json.key("nearest");
    json.beginArray();
    for (const DiskFormat* format : report.rawSize.nearest) {
        json.beginObject();
        writeGeometry(json, format->geometry);
        writeFormatNames(json, *format);
        const std::uint64_t formatSize = format->geometry.rawSize();
        json.key(size < formatSize ? "bytes_short" : "bytes_over");
        json.number(size < formatSize ? formatSize - size : size - formatSize);
        json.endObject();
    }
    json.endArray();
}

void writeDiskFormat(JsonWriter& json, const FileReport& report) {
    if (!report.diskFormat) return;
    json.key("disk_format");
    json.beginObject();
    json.key("format");
    json.string(namedFormatName(*report.diskFormat));
    json.key("text");
    json.string(namedFormatText(*report.diskFormat));
    const std::string_view cpmtools = layoutOf(*report.diskFormat).cpmtoolsName;
    if (!cpmtools.empty()) {
        json.key("cpmtools");
        json.string(cpmtools);
    }
    if (!report.listCommand.empty()) {
        json.key("list_command");
        json.strings(report.listCommand);
    }
    json.endObject();
}

void writeStandardTracks(JsonWriter& json, const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    json.key("tracks");
    json.number(survey.disk.tracks);
    json.key("sides");
    json.number(survey.disk.sides);
    json.key("disk_info_complete");
    json.boolean(survey.diskInfoInFile);
    if (!survey.diskInfoInFile) return;
    json.key("track_size");
    json.number(survey.disk.standardTrackSize);
    json.key("image_size_by_header");
    json.number(survey.tableLength);
    writeRuns(json, report);
}

}  // namespace

void writeJsonReport(std::ostream& out, const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    JsonWriter json(out);
    json.beginObject();
    json.key("file");
    json.string(report.file);
    json.key("kind");
    json.string(kindName(survey.kind));
    if (survey.fileLength) {
        json.key("file_size");
        json.number(*survey.fileLength);
    }
    switch (survey.kind) {
    case ImageKind::ExtendedDsk:
        json.key("creator");
        json.string(creatorText(survey));
        json.key("tracks");
        json.number(survey.disk.tracks);
        json.key("sides");
        json.number(survey.disk.sides);
        json.key("track_blocks");
        json.number(survey.blockCount);
        json.key("table_size");
        json.number(survey.tableLength);
        json.key("disk_info_complete");
        json.boolean(survey.diskInfoInFile);
        writeRuns(json, report);
        writeProblems(json, report);
        writeDiskFormat(json, report);
        writeLosses(json, report);
        writePeel(json, report);
        writePack(json, report);
        break;
    case ImageKind::StandardDsk:
        writeStandardTracks(json, report);
        writeDiskFormat(json, report);
        writePeel(json, report);
        if (!report.extendedCommand.empty()) {
            json.key("convert");
            json.strings(report.extendedCommand);
        } else {
            json.key("no_convert");
            json.string(standardConversionName(report.standardConversion));
            json.key("no_convert_text");
            json.string(standardConversionText(report.standardConversion));
        }
        break;
    case ImageKind::Raw:
        writePeel(json, report);
        if (!survey.fileLength) break;  // a device or the like: no size to fit a geometry to
        writeFormats(json, report);
        break;
    }
    json.endObject();
    out << '\n';
}

void writeJsonError(std::ostream& out, const char* file, std::string_view error) {
    JsonWriter json(out);
    json.beginObject();
    json.key("file");
    json.string(file);
    json.key("error");
    json.string(error);
    json.endObject();
    out << '\n';
}

}  // namespace sekinfo
