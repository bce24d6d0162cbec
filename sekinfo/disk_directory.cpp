// The directory claim and its cpmcp command.
#include "disk_directory.hpp"

#include "messages.hpp"

#include "cli/hex_text.hpp"
#include "cpm/image_sectors.hpp"

#include <algorithm>
#include <array>

namespace sekinfo {
namespace {

// Maps a named format to its format-table row name. Both +3 names share "pcw180", and IbmBoot gets
// an empty name because several rows fit it.
std::string_view tableName(NamedFormat format) {
    switch (format) {
    case NamedFormat::CpcData: return "cpcdata";
    case NamedFormat::CpcSystem: return "cpcsys";
    case NamedFormat::PlusThreeRecord:
    case NamedFormat::PlusThreeDefault: return "pcw180";
    case NamedFormat::Pcw720: return "pcw720";
    case NamedFormat::IbmBoot: break;
    }
    return {};
}

}  // namespace

std::optional<cpm::DiskParameters> directoryParameters(NamedFormat format, const FirstSector& lowestSector) {
    // Only the +3 record and PCW 720 formats try the first sector's format record. When the record
    // yields nothing, they fall back to the table row like the other formats.
    if (format == NamedFormat::PlusThreeRecord || format == NamedFormat::Pcw720) {
        if (auto fromRecord = cpm::parametersFromFormatRecord(lowestSector)) return fromRecord;
    }
    const dsk::DiskFormat* row = dsk::findDiskFormat(tableName(format));
    // With no row there are no parameters, and readDiskDirectory then reads no directory.
    return row ? cpm::parametersOf(*row) : std::nullopt;
}

namespace {

// A table row matches a format record only when all seven of these fields agree.
bool sameFileSystem(const cpm::DiskParameters& a, const cpm::DiskParameters& b) {
    return a.tracks == b.tracks && a.sides == b.sides && a.sectorsPerTrack == b.sectorsPerTrack && a.sectorSize == b.sectorSize &&
           a.blockSize == b.blockSize && a.directoryEntries == b.directoryEntries && a.reservedTracks == b.reservedTracks;
}

}  // namespace

bool readRawDirectory(dsk::ImageBytes& image, std::uint64_t size, std::optional<cpm::Directory>& directory,
                      std::optional<RawDirectoryFormat>& format) {
    // The candidates are the table rows that carry a CP/M file system (a nonzero block size) and
    // whose RAW size equals the image's. When there are none, the function returns true and sets
    // nothing.
    std::vector<const dsk::DiskFormat*> candidates;
    for (const dsk::DiskFormat& row : dsk::diskFormats()) {
        if (row.cpm.blockSize != 0 && row.geometry.rawSize() == size) candidates.push_back(&row);
    }
    if (candidates.empty()) return true;
    // Sixteen bytes are enough for the format record. A short read, with fewer delivered, skips
    // the record path, while a failed read returns false.
    std::array<std::uint8_t, 16> first{};
    const dsk::ImageBytes::Read read = image.readAt(0, first);
    if (read.failed) return false;
    const auto fromRecord = read.delivered == first.size() ? cpm::parametersFromFormatRecord(first) : std::nullopt;
    // The first candidate that agrees with the record wins, and its directory is read with the
    // record's parameters. When no candidate agrees, every candidate is tried by listing below.
    if (fromRecord) {
        for (const dsk::DiskFormat* row : candidates) {
            if (!sameFileSystem(*cpm::parametersOf(*row), *fromRecord)) continue;
            cpm::RawSectors sectors(image, *fromRecord);
            cpm::DirectoryReading reading = cpm::readDirectory(sectors, *fromRecord);
            if (reading.readError) return false;
            directory = std::move(reading.directory);
            format = RawDirectoryFormat{row, RawFormatBy::FormatRecord};
            return true;
        }
    }
    // Every format of this size is tried; one that alone lists files without a fault is the disk's.
    for (const dsk::DiskFormat* row : candidates) {
        const cpm::DiskParameters parameters = *cpm::parametersOf(*row);
        cpm::RawSectors sectors(image, parameters);
        cpm::DirectoryReading reading = cpm::readDirectory(sectors, parameters);
        // A read error on any candidate ends the whole search with false, even if an earlier
        // candidate listed cleanly.
        if (reading.readError) return false;
        const cpm::Directory& listed = reading.directory;
        // A candidate counts only if it lists at least one file with no fault.
        if (listed.verdict != cpm::DirectoryVerdict::Listed || !listed.problems.empty() || listed.files.empty()) continue;
        // A second clean listing makes the format ambiguous. Both outputs are cleared and true is
        // returned without trying the remaining rows, so two rows that both list files give no
        // directory at all.
        if (format) {
            directory.reset();
            format.reset();
            return true;
        }
        directory = std::move(reading.directory);
        format = RawDirectoryFormat{row, RawFormatBy::OnlyListing};
    }
    return true;
}

bool readDiskDirectory(cpm::SectorSource& sectors, std::optional<NamedFormat> format, const FirstSector& lowestSector,
                       std::optional<cpm::Directory>& directory) {
    // An unnamed format, or one without parameters, is not an error: the result is true with the
    // directory left untouched.
    if (!format) return true;
    const auto parameters = directoryParameters(*format, lowestSector);
    if (!parameters) return true;
    cpm::DirectoryReading reading = cpm::readDirectory(sectors, *parameters);
    if (reading.readError) return false;
    directory = std::move(reading.directory);
    return true;
}

// Returns an empty vector whenever any condition fails. Otherwise the words come out as, for
// example, cpmcp -f cpcdata -T dsk disc.dsk 0:* 1:* out/.
std::vector<std::string> copyFilesCommand(const cpm::Directory& directory, NamedFormat format, const ImageSurvey& survey,
                                          const std::string& image, const std::string& folder) {
    // layoutOf gives an empty cpmtools name for a format with no table row, so IbmBoot never gets
    // a command.
    const std::string_view cpmtools = layoutOf(format).cpmtoolsName;
    if (cpmtools.empty() || directory.verdict != cpm::DirectoryVerdict::Listed || !directory.problems.empty() ||
        directory.files.empty() || survey.kind == ImageKind::Raw) {
        return {};
    }
    const ImageKind kind = survey.kind;
    // Only blocks that were surveyed are examined here.
    const auto blocks = std::span(survey.blocks).first(survey.surveyedBlocks);
    // An Extended DSK needs every track block surveyed and none of length 0.
    if (kind == ImageKind::ExtendedDsk &&
        (survey.surveyedBlocks != survey.blockCount ||
         std::any_of(blocks.begin(), blocks.end(), [](const TrackBlockSurvey& block) { return block.length == 0; }))) {
        return {};
    }
    // libdsk finds no sector on a track whose rate is not single or double density, or whose
    // recording mode is not unknown or MFM.
    if (std::any_of(blocks.begin(), blocks.end(), [](const TrackBlockSurvey& block) {
            // Only blocks whose track information is in the file are checked. A data rate above 1
            // rules the image out, as does a recording mode other than 0 or 2.
            return block.trackInfoInFile && (block.track.dataRate > 1 || (block.track.recordingMode != 0 && block.track.recordingMode != 2));
        })) {
        return {};
    }
    // Files of one name in two users would land on one another in the folder.
    for (std::size_t i = 1; i < directory.files.size(); ++i) {
        for (std::size_t j = 0; j < i; ++j) {
            if (directory.files[i].name == directory.files[j].name) return {};
        }
    }
    std::vector<std::string> words{"cpmcp", "-f", std::string(cpmtools), "-T", kind == ImageKind::ExtendedDsk ? "edsk" : "dsk",
                                   image};
    for (const cpm::CpmFile& file : directory.files) {
        // Each user's pattern is added once, in the order users first appear, so files of users 0,
        // 1, 0 add "0:*" then "1:*".
        const std::string users = std::to_string(file.user) + ":*";
        if (std::find(words.begin(), words.end(), users) == words.end()) words.push_back(users);
    }
    words.push_back(folder + "/");
    return words;
}

std::string fileText(std::uint8_t user, const cpm::FileName& name) {
    const std::string shown = cpm::displayName(name);
    // User 0xE5 marks a deleted entry and drops the prefix: user 3 with GAME.BAS gives
    // "3:GAME.BAS", a deleted entry gives "GAME.BAS". An empty display name is replaced by the
    // blank-name word.
    return (user == 0xE5 ? std::string() : std::to_string(user) + ":") +
           (shown.empty() ? std::string(reportWords(ReportWords::BlankName)) : shown);
}

std::string directoryProblemSentence(const cpm::Problem& problem) {
    const std::string_view text = directoryProblemText(problem.kind);
    const std::string file = fileText(problem.file.user, problem.file.name);
    const std::string sector = "track " + std::to_string(problem.sector.track) + " side " +
                               std::to_string(problem.sector.side) + " sector " + cli::hexByte(problem.sector.sectorId);
    // Each kind fills in the values its sentence names, in that order. A kind not listed falls
    // through to the bare text with nothing filled in.
    switch (problem.kind) {
    case cpm::ProblemKind::DirectorySectorUnreadable: return cli::fillIn(text, sector);
    case cpm::ProblemKind::DataSectorUnreadable: return cli::fillIn(text, file, sector);
    case cpm::ProblemKind::UserNumber: return cli::fillIn(text, std::to_string(problem.entry), cli::hexByte(problem.user));
    case cpm::ProblemKind::ControlBytesInName:
    case cpm::ProblemKind::EntryCounts: return cli::fillIn(text, std::to_string(problem.entry), file);
    case cpm::ProblemKind::BlockBeyondDisk:
    case cpm::ProblemKind::BlockInDirectory: return cli::fillIn(text, file, std::to_string(problem.block));
    case cpm::ProblemKind::BlockShared:
        return cli::fillIn(text, file + " and " + fileText(problem.other.user, problem.other.name), std::to_string(problem.block));
    case cpm::ProblemKind::MissingExtent:
    case cpm::ProblemKind::DuplicateExtent: return cli::fillIn(text, file, std::to_string(problem.extent));
    }
    return std::string(text);
}

}  // namespace sekinfo
