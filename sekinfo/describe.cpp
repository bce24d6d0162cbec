// The steps of describing a file: survey, sekpeel's verdicts, the sekpack command, the sizes.
#include "describe.hpp"

#include "file_names.hpp"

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

DescribeStatus describeFile(const char* file, FileReport& report) {
    report.file = file;
    report.runs.clear();
    report.problems.clear();
    report.plainPeelCommand.clear();
    report.numericOrder.reset();
    report.numericPeelCommand.clear();
    report.pack = {};
    report.packCommand.clear();
    report.rawSize = {};
    report.extendedCommand.clear();

    io::InputFile image;
    if (!image.openToLook(file)) return DescribeStatus::CannotOpen;
    // Every description reads the file more than once, at positions.
    if (!image.canPosition()) return DescribeStatus::NotPositionable;
    if (!surveyImage(image, report.survey)) return DescribeStatus::ReadError;
    if (!predictPeel(image, dsk::SkewList{}, 0, report.plainPeel)) return DescribeStatus::ReadError;
    const std::string source = commandName(file);
    const std::string raw = siblingName(file, ".raw");
    report.plainPeelCommand = command("sekpeel", {}, source, raw);

    switch (report.survey.kind) {
    case ImageKind::Raw:
        report.rawSize = rawSizeFacts(report.survey.fileLength.value_or(0));
        return DescribeStatus::Described;
    case ImageKind::StandardDsk:
        report.extendedCommand = {"dsktrans", "-itype", "dsk", "-otype", "edsk", source, siblingName(file, "-extended.dsk")};
        return DescribeStatus::Described;
    case ImageKind::ExtendedDsk: break;
    }
    // A Disk-Info block cut short places no track block: there are no tracks to tell of.
    if (report.survey.diskInfoInFile) {
        report.runs = trackRuns(report.survey);
        report.problems = trackProblems(report.survey);
    }
    report.numericOrder = numericOrderOptions(report.survey);
    const PeelPrediction* rawWriter = &report.plainPeel;
    if (report.numericOrder) {
        if (!predictPeel(image, report.numericOrder->list, report.numericOrder->keepCount, report.numericPeel)) {
            return DescribeStatus::ReadError;
        }
        // A list that fails a track after all gives no numeric order; it is not offered.
        if (report.numericPeel.status == sekpeel::ExitStatus::BadList) {
            report.numericOrder.reset();
        } else {
            report.numericPeelCommand = command("sekpeel", report.numericOrder->options, source, raw);
            rawWriter = &report.numericPeel;
        }
    }
    report.pack = packReproduction(report.survey, *rawWriter);
    if (!report.pack.options.empty()) {
        report.packCommand = command("sekpack", report.pack.options, raw, siblingName(file, ".new.dsk"));
    }
    return DescribeStatus::Described;
}

}  // namespace sekinfo
