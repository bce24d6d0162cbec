// Everything sekinfo says about one file, gathered before either report writes a word of it.
#pragma once

#include "checksums.hpp"
#include "disk_directory.hpp"
#include "disk_formats.hpp"
#include "format_naming.hpp"
#include "image_survey.hpp"
#include "layout_rules.hpp"
#include "pack_reproduction.hpp"
#include "peel_prediction.hpp"
#include "raw_losses.hpp"
#include "track_layouts.hpp"

#include <optional>
#include <string>
#include <vector>

namespace sekinfo {

struct FileReport {
    std::string file;  // as named on the command line
    ImageSurvey survey;
    std::vector<TrackRun> runs;
    std::vector<LayoutRule> rules;  // the runs of single tracks that follow one rule
    std::vector<TrackProblemAt> problems;
    RawLosses losses;
    PeelPrediction plainPeel;  // sekpeel FILE RAW; with --standard for a standard image
    std::vector<std::string> plainPeelCommand;
    std::vector<std::string> plainPeelOptions;  // those it needs for the file's kind: --standard
    std::optional<NumericOrderOptions> numericOrder;
    PeelPrediction numericPeel;  // with the numeric order options, when there are some
    std::vector<std::string> numericPeelCommand;
    PackReproduction pack;
    std::vector<std::string> packCommand;  // empty when sekpack makes no image of this geometry
    RawSizeFacts rawSize;
    std::optional<NamedFormat> diskFormat;    // from track 0, where it says so
    std::vector<std::string> listCommand;     // cpmls of the numeric-order RAW, or of the image, where it is vouched for
    bool listsImage = false;                  // the cpmls command reads the image itself
    std::optional<Checksums> checksums;       // where every byte of the file was read
    std::optional<cpm::Directory> directory;  // where the disk's format holds a CP/M file system
    std::optional<RawDirectoryFormat> rawDirectoryFormat;  // a RAW image's, where it can be told
    std::vector<std::string> copyCommand;     // cpmcp of the image's files, where cpmtools reads them so
};

enum class DescribeStatus { Described, CannotOpen, ReadError, LongerThanAnyImage };

struct FileDescription {
    DescribeStatus status = DescribeStatus::Described;
    FileReport report;  // when Described
};

// A RAW image of the disk keeps every sector's data: no sector loses anything, every track block
// was read and the file holds every byte its table gives.
[[nodiscard]] bool losesOnlyHeaders(const FileReport& report);

// Reads the file named: once, and once more for a numeric order where one is offered.
[[nodiscard]] FileDescription describeFile(const char* file);

// The sekpack command that makes a common format, sector numbers, GAP 3 and filler included, of a
// RAW file, with the file names sekinfo uses.
[[nodiscard]] std::vector<std::string> formatPackCommand(const FileReport& report, const DiskFormat& format);

// The sekpack command that makes a common format with another track count of a RAW file.
[[nodiscard]] std::vector<std::string> formatTracksPackCommand(const FileReport& report, const FormatWithTracks& format);

// The sekpack command for a RAW file in a geometry, with the file names sekinfo uses.
[[nodiscard]] std::vector<std::string> rawPackCommand(const FileReport& report, const dsk::DiskGeometry& geometry,
                                                      std::optional<std::uint8_t> gap3Length = std::nullopt);

}  // namespace sekinfo
