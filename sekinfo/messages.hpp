// Every fixed text sekinfo prints, in one place.
#pragma once

#include "format_naming.hpp"
#include "pack_reproduction.hpp"
#include "raw_losses.hpp"
#include "track_layouts.hpp"
#include "cli/message_text.hpp"
#include "cpm/directory.hpp"

#include <span>
#include <string_view>

namespace sekinfo {

[[nodiscard]] std::span<const std::string_view> helpLines();
[[nodiscard]] std::string_view versionLine();
// The column titles of --brief's table.
[[nodiscard]] std::span<const std::string_view> briefHeader();

// Usage errors; "%1" stands for the argument.
inline constexpr std::string_view kUnknownOption = "unrecognized option '%1'";
inline constexpr std::string_view kNoFile = "missing file operand";
inline constexpr std::string_view kBriefAndJson = "--brief and --json cannot be given together";
inline constexpr std::string_view kTryHelp = "Try 'sekinfo --help' for more information.";

// Why a file could not be described.
inline constexpr std::string_view kCannotOpen = "cannot be opened for reading";
inline constexpr std::string_view kReadError = "read error";
inline constexpr std::string_view kLongerThanAnyImage = "no image: a stream longer than any disk image";
// Standard output failed (full, closed, or a pipe nothing reads any more).
inline constexpr std::string_view kWriteError = "write error on standard output";


// The disk's format as track 0 gives it, with why.
[[nodiscard]] std::string_view namedFormatText(NamedFormat format);
[[nodiscard]] std::string_view namedFormatName(NamedFormat format);

// What is wrong with a track; "%1" and "%2" stand for the numbers that go with it.
[[nodiscard]] std::string_view problemText(TrackProblem problem);
// Why sekpack cannot make an image again.
[[nodiscard]] std::string_view obstacleText(PackObstacle obstacle);
// The same facts as short names, for JSON.
[[nodiscard]] std::string_view problemName(TrackProblem problem);
[[nodiscard]] std::string_view obstacleName(PackObstacle obstacle);
// What a RAW image does not keep of a sector, after "N sectors"; "%1" stands for the copies.
[[nodiscard]] std::string_view lossText(SectorLoss loss);
[[nodiscard]] std::string_view lossName(SectorLoss loss);
// Bytes sekpack writes otherwise when it makes the same disk; "%1" the offsets or the count.
[[nodiscard]] std::string_view differingText(DifferingBytes::Where where);
[[nodiscard]] std::string_view differingName(DifferingBytes::Where where);
// Words of the Extended report that are no diagnostics.
enum class ReportWords {
    DataRate,
    RecordingMode,
    LosesOnlyHeaders,
    RawDoesNotKeep,
    NoSameGeometry,
    GeometryBreaks,
    GeometryTracks,
    BytesShort,  // of a common format that a RAW image's size does not fit
    BytesOver,
    ListFiles,   // before the cpmls command of the RAW image in numeric sector order
    ListImageFiles,  // before the cpmls command of the image itself
    FileChecksums,  // "%1" the CRC32, "%2" the SHA-1
    DataChecksum,   // "%1" the SHA-1
    Interleave,        // of a layout rule: "%1" the step, "%2" the IDs, "%3" the track
    StoredOrder,       // "%1" the IDs, "%2" the track
    Skew,              // "%1" the places
    TwoOrders,         // "%1" and "%2" the IDs, "%3" and "%4" their tracks
    CommonFormats,     // a RAW image's size against the common formats
    NoCommonFormat,
    OtherTrackCounts,
    ShorterThanEvery,
    BriefExtended,  // the kinds of file in --brief's table
    BriefStandard,
    BriefRaw,
    BriefOther,
    BriefNone,      // a cell without a value
    BriefMixed,     // tracks of more than one geometry
    BriefNothing,   // a RAW image loses nothing but the headers
    CopyFiles,   // before the cpmcp command of the image's files
    NotCpmDirectory,
    DirectoryUnreadable,
    RawFormatByRecord,   // of a RAW image's CP/M directory; "%1" the format's name
    RawFormatByListing,
    BlankName,  // a file name of spaces
};
[[nodiscard]] std::string_view reportWords(ReportWords words);
[[nodiscard]] std::string_view reportWordsName(ReportWords words);
// A fault of a CP/M directory; "%1" and "%2" stand for what it names.
[[nodiscard]] std::string_view directoryProblemText(cpm::ProblemKind kind);
[[nodiscard]] std::string_view directoryProblemName(cpm::ProblemKind kind);

}  // namespace sekinfo
