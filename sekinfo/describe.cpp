// The steps of describing a file: survey, sekpeel's verdicts, the sekpack command, the sizes.
#include "describe.hpp"

#include "file_names.hpp"
#include "image_source.hpp"

#include "cpm/image_sectors.hpp"

#include "sekpeel/walk_status.hpp"

namespace sekinfo {
namespace {

std::vector<std::string> command(std::string_view program, const std::vector<std::string>& options,
                                 const std::string& source, const std::string& target) {
    std::vector<std::string> words{std::string(program)};
    words.insert(words.end(), options.begin(), options.end());
    words.push_back(source);
    words.push_back(target);
    return words;
}

}  // namespace

std::vector<std::string> rawPackCommand(const FileReport& report, const dsk::DiskGeometry& geometry,
                                        std::optional<std::uint8_t> gap3Length) {
    return command("sekpack", sekpackOptions(geometry, gap3Length), commandName(report.file), siblingName(report.file, ".dsk"));
}

bool losesOnlyHeaders(const FileReport& report) {
    const ImageSurvey& survey = report.survey;
    return report.losses.sectors.empty() && report.losses.everyBlockRead && survey.fileLength &&
           *survey.fileLength >= survey.tableLength;
}

std::vector<std::string> formatPackCommand(const FileReport& report, const DiskFormat& format) {
    return command("sekpack", {"--format=" + std::string(format.name)}, commandName(report.file), siblingName(report.file, ".dsk"));
}

std::vector<std::string> formatTracksPackCommand(const FileReport& report, const FormatWithTracks& format) {
    return command("sekpack", {"--format=" + std::string(format.format->name), "-t" + std::to_string(format.tracks)},
                   commandName(report.file), siblingName(report.file, ".dsk"));
}

namespace {

// The survey, sekpeel's plain reading, the places of the sectors and the data's checksum, from
// one walk.
class SurveyAndPeel final : public dsk::TrackVisitor {
public:
    SurveyAndPeel(SurveyVisitor& survey, PeelVisitor& peel, cpm::DskSectors& sectors, DataDigestVisitor& data)
        : survey_(survey), peel_(peel), sectors_(sectors), data_(data) {}
    bool diskInfo(const dsk::Block& bytes, const dsk::DecodedDiskInfo& disk, bool inImage) override {
        return survey_.diskInfo(bytes, disk, inImage) && peel_.diskInfo(bytes, disk, inImage) &&
               sectors_.diskInfo(bytes, disk, inImage);
    }
    bool layout(const dsk::ImageLayout& layout) override { return survey_.layout(layout) && peel_.layout(layout); }
    bool trackBlock(const dsk::TrackBlockVisit& visit) override {
        return survey_.trackBlock(visit) && peel_.trackBlock(visit) && sectors_.trackBlock(visit) && data_.trackBlock(visit);
    }
    bool sector(std::size_t p, const dsk::SectorSpan& span, std::span<const std::uint8_t> bytes) override {
        return data_.sector(p, span, bytes);
    }
    bool sectorsEnd(std::size_t p, bool allInImage) override {
        return survey_.sectorsEnd(p, allInImage) && peel_.sectorsEnd(p, allInImage) && data_.sectorsEnd(p, allInImage);
    }

private:
    SurveyVisitor& survey_;
    PeelVisitor& peel_;
    cpm::DskSectors& sectors_;
    DataDigestVisitor& data_;
};

// The first 512 bytes of track 0's lowest-numbered sector, where track 0 could be a named format.
DescribeStatus readFormatName(ImageSource& image, FileReport& report, FirstSector& lowest) {
    const ImageSurvey& survey = report.survey;
    if (!survey.diskInfoInFile || survey.surveyedBlocks == 0) return DescribeStatus::Described;
    const TrackBlockSurvey& block0 = survey.blocks[0];
    const auto entry = lowestSectorEntry(block0);
    if (!entry) return DescribeStatus::Described;
    const dsk::TrackReading& reading = block0.plainReading;
    for (std::size_t place = 0; place < reading.count; ++place) {
        if (reading.entries[place] != *entry) continue;
        const ReadOutcome read = readAt(image, block0.offset + reading.sectors[place].offset, lowest);
        if (read.failed) return DescribeStatus::ReadError;
        if (read.complete) report.diskFormat = nameFormat(survey, lowest);
    }
    return DescribeStatus::Described;
}

// Fills everything but the file's name and the commands.
DescribeStatus readImage(ImageSource& image, FileReport& report, FirstSector& lowest, DataDigestVisitor& data) {
    SurveyVisitor survey(image, report.survey);
    PeelVisitor plain;
    cpm::DskSectors sectors(image);
    SurveyAndPeel all(survey, plain, sectors, data);
    const dsk::WalkResult walk = dsk::walkImage(image, dsk::SkewList{}, 0, all, dsk::WalkMode::VisitEveryBlock);
    if (walk.end == dsk::WalkEnd::ReadError || survey.readFailed()) return DescribeStatus::ReadError;
    report.plainPeel = plain.finish(walk);
    if (report.survey.kind == ImageKind::Raw) return DescribeStatus::Described;
    if (readFormatName(image, report, lowest) != DescribeStatus::Described) return DescribeStatus::ReadError;
    if (!readDiskDirectory(sectors, report.diskFormat, lowest, report.directory)) return DescribeStatus::ReadError;
    // A Disk-Info block cut short places no track block: there are no tracks to tell of.
    if (report.survey.diskInfoInFile) {
        report.runs = trackRuns(report.survey);
        report.rules = layoutRules(report.runs);
        report.problems = trackProblems(report.survey);
        report.losses = rawLosses(report.survey);
    } else {
        report.losses.everyBlockRead = false;
    }
    report.numericOrder = numericOrderOptions(report.survey);
    if (!report.numericOrder) return DescribeStatus::Described;
    PeelVisitor numeric;
    const dsk::WalkResult numericWalk =
        dsk::walkImage(image, report.numericOrder->list, report.numericOrder->keepCount, numeric);
    if (numericWalk.end == dsk::WalkEnd::ReadError) return DescribeStatus::ReadError;
    report.numericPeel = numeric.finish(numericWalk);
    // Only a list that sekpeel converts with is offered: one that fails a track gives no numeric
    // order, and on an image sekpeel cannot convert no list gives a RAW image.
    if (report.numericPeel.status != sekpeel::ExitStatus::Converted) {
        report.numericOrder.reset();
        report.numericPeel = PeelPrediction{};
    }
    return DescribeStatus::Described;
}

// A file's checksums where every byte of it was read; the data's where sekpeel gives a RAW
// image of it, which for a RAW file is the file itself.
std::optional<Checksums> checksumsOf(const FileReport& report, const FileDigest& file, const FileDigest& data) {
    if (!report.survey.fileLength || !file.works()) return std::nullopt;
    Checksums sums{file.crc32(), file.sha1(), std::nullopt};
    switch (report.survey.kind) {
    case ImageKind::Raw: sums.dataSha1 = sums.fileSha1; break;
    case ImageKind::ExtendedDsk:
    case ImageKind::StandardDsk:
        if (report.plainPeel.status == sekpeel::ExitStatus::Converted && data.works()) sums.dataSha1 = data.sha1();
        break;
    }
    return sums;
}

}  // namespace

FileDescription describeFile(const char* file) {
    FileDescription described;
    FileReport& report = described.report;
    report.file = file;
    ImageSource image;
    if (image.open(file) != ImageSource::Opened::Yes) {
        described.status = DescribeStatus::CannotOpen;
        return described;
    }
    FirstSector lowest{};
    DataDigestVisitor data;
    described.status = readImage(image, report, lowest, data);
    // A stream is read to its end whatever it holds, so that its writer is not cut off, unless it
    // runs on past any image; a file is read once more, front to back, for its checksums.
    switch (image.readToEnd()) {
    case ImageSource::StreamEnd::Ended: break;
    case ImageSource::StreamEnd::ReadError: described.status = DescribeStatus::ReadError; break;
    case ImageSource::StreamEnd::TooLong: described.status = DescribeStatus::LongerThanAnyImage; break;
    }
    if (described.status != DescribeStatus::Described) return described;
    report.survey.fileLength = image.length();
    report.checksums = checksumsOf(report, image.fileDigest(), data.digest());

    const std::string source = commandName(file);
    const std::string raw = siblingName(file, ".raw");
    // sekpeel reads a standard image only when told to.
    if (report.survey.kind == ImageKind::StandardDsk) report.plainPeelOptions = {"--standard"};
    const std::vector<std::string>& kindOptions = report.plainPeelOptions;
    report.plainPeelCommand = command("sekpeel", kindOptions, source, raw);
    if (report.directory && report.diskFormat) {
        report.copyCommand = copyFilesCommand(*report.directory, *report.diskFormat, report.survey, source,
                                              siblingName(file, "-files"));
    }
    if (report.survey.kind == ImageKind::Raw) {
        report.rawSize = rawSizeFacts(report.survey.fileLength.value_or(0));
        if (report.survey.fileLength &&
            !readRawDirectory(image, *report.survey.fileLength, report.directory, report.rawDirectoryFormat)) {
            described.status = DescribeStatus::ReadError;
        }
        return described;
    }
    const PeelPrediction* rawWriter = &report.plainPeel;
    if (report.numericOrder) {
        std::vector<std::string> options = kindOptions;
        options.insert(options.end(), report.numericOrder->options.begin(), report.numericOrder->options.end());
        report.numericPeelCommand = command("sekpeel", options, source, raw);
        rawWriter = &report.numericPeel;
    }
    report.pack = packReproduction(report.survey, *rawWriter);
    // cpmtools where it reads the disk: from the RAW image, else from the image itself.
    if (report.diskFormat && cpmlsListsRaw(*report.diskFormat, report.survey, *rawWriter, lowest)) {
        report.listCommand = {"cpmls", "-f", std::string(layoutOf(*report.diskFormat).cpmtoolsName), raw};
    } else if (report.diskFormat && cpmlsListsImage(*report.diskFormat, report.survey)) {
        const std::string type = report.survey.kind == ImageKind::StandardDsk ? "dsk" : "edsk";
        report.listCommand = {"cpmls", "-f", std::string(layoutOf(*report.diskFormat).cpmtoolsName), "-T", type, source};
        report.listsImage = true;
    }
    if (!report.pack.options.empty()) {
        report.packCommand = command("sekpack", report.pack.options, raw, siblingName(file, ".new.dsk"));
    }
    return described;
}

}  // namespace sekinfo
