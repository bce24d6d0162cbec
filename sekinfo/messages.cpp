// The texts of sekinfo: help, version, errors, and the words for every fact it reports.
#include "messages.hpp"

#include "brief_table.hpp"

#include <array>

namespace sekinfo {
namespace {

// helpLines returns these seventeen lines as one span, and the empty strings are the blank lines
// between sections. The exit statuses listed are words only: nothing in this file returns them, so
// editing one here changes no behaviour.
constexpr std::array<std::string_view, 17> kHelp{
    "Usage: sekinfo [--json | --brief] FILE...",
    "Describe disk images: an Extended DSK image's geometry and tracks, what sekpeel does with it",
    "and the sekpack command that makes it again; a RAW image's possible geometries.",
    "",
    "      --json     one JSON object per file, one per line",
    "      --brief    one line per file under one header line: file, kind, geometry, disk format,",
    "                 sekpeel's status, what a RAW image loses, the data's SHA-1 (first 8 digits)",
    "      --help     display this help and exit",
    "      --version  output version information and exit",
    "",
    "sekinfo reads the files only; it never writes one.",
    "",
    "Exit status:",
    " 0  every file was described,",
    " 1  a file could not be read,",
    " 2  the command line is wrong,",
    " 3  the report could not be written.",
};

// The short name (for JSON) and the plain words (for people) of one fact.
template <typename Fact>
struct Words {
    // The enumerator this row stands for; everyFactInOrder checks that it equals the row's index.
    Fact fact;
    // The short key written in JSON, so renaming it changes the machine-readable output while the
    // words people read stay the same.
    std::string_view name;
    // The words for people. %1, %2 and so on mark where values go, and nothing in this file fills
    // them in.
    std::string_view text;
};

// Nine rows in TrackProblem order. Each text reads as the end of a sentence about one track.
// TooManySectors takes a sector count, and Misfit takes two byte totals.
constexpr std::array<Words<TrackProblem>, 9> kProblems{{
    {TrackProblem::TrackInfoPastEnd, "track-info-past-end", "its Track-Info block lies past the end of the file"},
    {TrackProblem::BadMagic, "bad-track-info-magic", "no Track-Info block where the track size table puts it (bad magic)"},
    {TrackProblem::TooManySectors, "too-many-sectors", "claims %1 sectors, more than the 29 a Track-Info block lists"},
    {TrackProblem::Misfit, "misfit",
     "its sectors, at the sizes their size codes give, take %1 bytes, but the track size table gives %2"},
    {TrackProblem::RepeatedNumbers, "repeated-sector-numbers", "a sector number appears more than once"},
    {TrackProblem::OversizedSectors, "sectors-over-1024-bytes", "size codes above 3: sectors over 1024 bytes"},
    {TrackProblem::WeakCopies, "weak-sector-copies", "data lengths that are whole multiples of the sector size: copies of a weak sector, or larger sectors"},
    {TrackProblem::MixedSizes, "mixed-size-codes", "its sectors' size codes differ from each other or from the track's"},
    {TrackProblem::DataPastEnd, "data-past-end", "its sector data runs past the end of the file"},
}};

// Twenty rows in PackObstacle order. If the array were declared larger than its rows, the spare
// rows would be value-initialized with the zeroth enumerator as their fact, and the order check
// refuses that. So the size must equal the number of rows given.
constexpr std::array<Words<PackObstacle>, 20> kObstacles{{
    {PackObstacle::SekpeelFails, "sekpeel-fails", "sekpeel does not convert it"},
    {PackObstacle::NoSectors, "no-sectors", "it holds no sectors"},
    {PackObstacle::Sides, "sides", "sekpack makes images of 1 or 2 sides"},
    {PackObstacle::TrackCount, "tracks", "sekpack makes 20 to 102 tracks per side"},
    {PackObstacle::SectorCount, "sectors", "sekpack makes 5 to 29 sectors per track"},
    {PackObstacle::Unformatted, "unformatted-tracks", "unformatted"},
    {PackObstacle::UnreadableTracks, "unreadable-tracks", "not readable by sekpeel"},
    {PackObstacle::GeometryDiffers, "tracks-differ",
     "sector count or sizes (as sekpeel reads them: by the track's size code, or by the entries' where it is 0) differ from the first track with sectors"},
    {PackObstacle::SizeCodes, "size-codes", "size codes that are not the track's one code 0 to 3 in every entry"},
    {PackObstacle::SectorNumbers, "sector-numbers", "sector numbers that do not run from the first track's lowest number b to b+n-1"},
    {PackObstacle::SectorOrder, "sector-order", "sector orders that differ between tracks in a way -q, -w and -k cannot give"},
    {PackObstacle::TrackAndSideIds, "track-side-ids", "track or side numbers (C, H) that differ from the track and side"},
    {PackObstacle::StatusBytes, "status-bytes", "sectors with status bytes (ST1, ST2)"},
    {PackObstacle::DataLengths, "data-lengths", "data lengths other than the sector size"},
    {PackObstacle::GapOrFiller, "gap-or-filler", "GAP 3 length or filler byte other than the first track's"},
    {PackObstacle::OtherBytes, "other-bytes",
     "Disk-Info or Track-Info bytes that sekpack leaves zero (such as data rate and recording mode)"},
    {PackObstacle::Padding, "padding", "bytes after a track's sectors that are not zero"},
    {PackObstacle::TrailingBytes, "trailing-bytes", "bytes after the last track block"},
    {PackObstacle::FileLength, "file-length", "the file is shorter than its track size table gives, or its size is unknown"},
    {PackObstacle::TrackSize, "track-size", "a track size other than the length of the geometry's track block, padded to 256 bytes"},
}};

// Sized by kSectorLossKinds rather than a literal. If that count grows without a matching row, the
// order check fails, and if it shrinks, the surplus initializers do not compile. The WeakCopies
// text takes the number of copies.
constexpr std::array<Words<SectorLoss>, kSectorLossKinds> kLosses{{
    {SectorLoss::DataCrcError, "data-crc-error", "with a data CRC error"},
    {SectorLoss::IdCrcError, "id-crc-error", "with an ID CRC error"},
    {SectorLoss::DeletedData, "deleted-data", "with deleted data"},
    {SectorLoss::MissingAddressMark, "missing-address-mark", "with a missing address mark"},
    {SectorLoss::OtherStatusBits, "other-status-bits", "with other status bits (ST1, ST2)"},
    {SectorLoss::WeakCopies, "weak-copies", "stored as %1 copies (weak)"},
    {SectorLoss::TrackIdDiffers, "track-id-differs", "whose C differs from the track"},
    {SectorLoss::SideIdDiffers, "side-id-differs", "whose H differs from the side"},
    {SectorLoss::SizeCodeDiffers, "size-code-differs", "whose N differs from the track's size code"},
    {SectorLoss::StoredLengthDiffers, "stored-length-differs", "stored in a length other than their size"},
}};

// Rows for DifferingBytes::Where. Disk-Info, Track-Info and AfterLastTrack each take one value at
// %1, while the Padding text takes none.
constexpr std::array<Words<DifferingBytes::Where>, 4> kDiffering{{
    {DifferingBytes::Where::DiskInfo, "disk-info", "Disk-Info bytes %1"},
    {DifferingBytes::Where::TrackInfo, "track-info", "Track-Info bytes %1"},
    {DifferingBytes::Where::Padding, "padding", "bytes after the sectors that are not zero"},
    {DifferingBytes::Where::AfterLastTrack, "after-last-track", "%1 bytes after the last track block"},
}};

// Fixed phrases of the report, in ReportWords order. Several take values, up to four as TwoOrders
// does with %1 to %4. The Brief rows have one-word texts, and BriefNone's text is a lone dash.
constexpr std::array<Words<ReportWords>, 34> kReportWords{{
    {ReportWords::DataRate, "data-rate", "data rate"},
    {ReportWords::RecordingMode, "recording-mode", "recording mode"},
    {ReportWords::LosesOnlyHeaders, "loses-only-headers",
     "a RAW image keeps every sector's data: it loses nothing but the headers (Disk-Info and Track-Info blocks)"},
    {ReportWords::RawDoesNotKeep, "raw-does-not-keep", "a RAW image does not keep:"},
    {ReportWords::NoSameGeometry, "no-same-geometry", "no sekpack command makes the same geometry"},
    {ReportWords::GeometryBreaks, "geometry-breaks", "%1: not %2 read by sekpeel at those sizes, as on the first track with sectors"},
    {ReportWords::GeometryTracks, "geometry-tracks", "only %1 hold sectors, and sekpack makes 20 to 102 tracks per side"},
    {ReportWords::BytesShort, "bytes-short", "the file is %1 bytes short of it"},
    {ReportWords::BytesOver, "bytes-over", "the file has %1 bytes more than it"},
    {ReportWords::ListFiles, "list-files", "cpmtools lists the files of the RAW image in numeric sector order: "},
    {ReportWords::ListImageFiles, "list-image-files", "cpmtools lists the files of the image itself: "},
    {ReportWords::FileChecksums, "file-checksums", "checksums: file CRC32 %1, SHA-1 %2"},
    {ReportWords::DataChecksum, "data-checksum", "; data (the RAW image in numeric sector order) SHA-1 %1"},
    {ReportWords::Interleave, "interleave", "interleave %1 (%2 on track %3)"},
    {ReportWords::StoredOrder, "stored-order", "in the order %1 on track %2"},
    {ReportWords::Skew, "skew", "skew %1 per track"},
    {ReportWords::TwoOrders, "two-orders", "in two orders by turns: %1 on track %2, %3 on track %4"},
    {ReportWords::CommonFormats, "common-formats", "common disk formats of this size, each with the command that makes it:"},
    {ReportWords::NoCommonFormat, "no-common-format", "no common disk format has this size; the nearest:"},
    {ReportWords::OtherTrackCounts, "other-track-counts",
     "common disk formats that have this size with another track count, each with the command that makes it:"},
    {ReportWords::ShorterThanEvery, "shorter-than-every",
     "shorter than every common disk format; each holds it with the bytes it lacks written as the filler byte:"},
    {ReportWords::BriefExtended, "extended-dsk", "Extended"},
    {ReportWords::BriefStandard, "standard-dsk", "standard"},
    {ReportWords::BriefRaw, "raw", "RAW"},
    {ReportWords::BriefOther, "other", "other"},
    {ReportWords::BriefNone, "none", "-"},
    {ReportWords::BriefMixed, "mixed", "mixed"},
    {ReportWords::BriefNothing, "nothing", "nothing"},
    {ReportWords::CopyFiles, "copy-files", "cpmtools copies the files out, into a folder made first: "},
    {ReportWords::NotCpmDirectory, "not-cpm-directory",
     "no CP/M directory: one entry in use in four or more holds bytes no CP/M writes"},
    {ReportWords::DirectoryUnreadable, "directory-unreadable", "no CP/M directory: not one of its sectors can be read"},
    {ReportWords::RawFormatByRecord, "format-record", "files, read as libdsk's %1 format, which its first sector's format record gives:"},
    {ReportWords::RawFormatByListing, "only-listing",
     "files, read as libdsk's %1 format, the one format of this size whose directory lists files without a fault:"},
    {ReportWords::BlankName, "blank-name", "(blank name)"},
}};

// Rows for cpm::ProblemKind, in that enumeration's order. Each text takes one or two values, at %1
// and %2.
constexpr std::array<Words<cpm::ProblemKind>, 10> kDirectoryProblems{{
    {cpm::ProblemKind::DirectorySectorUnreadable, "directory-sector-unreadable", "directory sector %1 is missing or unreadable"},
    {cpm::ProblemKind::UserNumber, "user-number", "entry %1 has user number %2, which no CP/M writes"},
    {cpm::ProblemKind::ControlBytesInName, "control-bytes-in-name", "entry %1 has control bytes in its name: %2"},
    {cpm::ProblemKind::EntryCounts, "entry-counts", "entry %1 (%2) has an extent number or record count no CP/M writes"},
    {cpm::ProblemKind::BlockBeyondDisk, "block-beyond-disk", "%1 names block %2, beyond the disk's last block"},
    {cpm::ProblemKind::BlockInDirectory, "block-in-directory", "%1 names block %2, which holds the directory"},
    {cpm::ProblemKind::BlockShared, "block-shared", "%1 both name block %2"},
    {cpm::ProblemKind::MissingExtent, "missing-extent", "%1 lacks extent %2"},
    {cpm::ProblemKind::DuplicateExtent, "duplicate-extent", "%1 has extent %2 in more than one entry"},
    {cpm::ProblemKind::DataSectorUnreadable, "data-sector-unreadable", "%1: its data sector %2 is missing or unreadable"},
}};

// Column titles of the brief table, one per column; the check below compares their count with
// kBriefColumns.
constexpr std::array<std::string_view, 7> kBriefHeader{"file", "kind", "geometry", "format", "sekpeel", "raw-loses", "data-sha1"};

// Named formats in NamedFormat order. Each text says how the format is recognised from track 0's
// sector numbers, and most also describe what its first sector holds.
constexpr std::array<Words<NamedFormat>, 6> kNamedFormats{{
    {NamedFormat::CpcData, "cpc-data", "Amstrad CPC data format (track 0's sectors are C1-C9)"},
    {NamedFormat::CpcSystem, "cpc-system", "Amstrad CPC system format (track 0's sectors are 41-49)"},
    {NamedFormat::PlusThreeRecord, "plus3-pcw-180k",
     "Spectrum +3 / Amstrad PCW 180K (track 0's sectors are 01-09; sector 01 holds the format record of that format)"},
    {NamedFormat::PlusThreeDefault, "plus3-180k-default",
     "Spectrum +3 180K (track 0's sectors are 01-09; sector 01 is blank, all E5, which +3DOS takes for that format)"},
    {NamedFormat::Pcw720, "pcw-720k",
     "Amstrad PCW 720K (track 0's sectors are 01-09; sector 01 holds the format record of that format)"},
    {NamedFormat::IbmBoot, "ibm-pc",
     "IBM PC style (track 0's 8, 9, 15 or 18 sectors are numbered from 01; sector 01 is a boot sector: a jump, and 55 AA at its end)"},
}};

// Every table holds a row for each fact, in the order of its enumeration up to the last, so that
// a fact's row is found by its value: a table that lacks one or puts one out of place does not
// compile.
template <typename Fact, std::size_t count>
constexpr bool everyFactInOrder(const std::array<Words<Fact>, count>& table, Fact last) {
    // Row i must carry the enumerator whose value is i, so the listed values must start at 0 with
    // no gaps. For example, swapping the MixedSizes and WeakCopies rows in kProblems leaves value
    // 7 in row 6 and fails.
    for (std::size_t i = 0; i < count; ++i) {
        if (table[i].fact != static_cast<Fact>(i)) return false;
    }
    // The last row must be the enumerator named in the check below. An enumerator added at the end
    // therefore needs both a row here and to become that check's last argument.
    return table.back().fact == last;
}
// One compile-time check per table, so a failure points straight at the table whose rows are out
// of step with their enumeration.
static_assert(everyFactInOrder(kProblems, TrackProblem::DataPastEnd));
static_assert(everyFactInOrder(kObstacles, PackObstacle::TrackSize));
static_assert(everyFactInOrder(kLosses, SectorLoss::StoredLengthDiffers));
static_assert(everyFactInOrder(kDiffering, DifferingBytes::Where::AfterLastTrack));
static_assert(everyFactInOrder(kReportWords, ReportWords::BlankName));
static_assert(everyFactInOrder(kDirectoryProblems, cpm::ProblemKind::DataSectorUnreadable));
static_assert(everyFactInOrder(kNamedFormats, NamedFormat::IbmBoot));
// The header must have exactly one title per brief column.
static_assert(kBriefHeader.size() == kBriefColumns);

// Finds a row by indexing with the fact's value, with no search. The checks above make row and
// fact agree, and the fact passed must be one the table holds.
template <typename Fact, std::size_t count>
const Words<Fact>& wordsOf(const std::array<Words<Fact>, count>& table, Fact fact) {
    return table[static_cast<std::size_t>(fact)];
}

}  // namespace

// These are views of static arrays of literals, so they stay valid for the whole run.
std::span<const std::string_view> helpLines() { return kHelp; }
std::string_view versionLine() { return "sekinfo (sekconverters) 1.2"; }
// The titles in column order, kBriefColumns of them.
std::span<const std::string_view> briefHeader() { return kBriefHeader; }

// Each pair reads one row, giving Text for people and Name for JSON. Both come from the same row,
// so they always describe the same fact.
std::string_view namedFormatText(NamedFormat format) { return wordsOf(kNamedFormats, format).text; }
std::string_view namedFormatName(NamedFormat format) { return wordsOf(kNamedFormats, format).name; }
std::string_view problemText(TrackProblem problem) { return wordsOf(kProblems, problem).text; }
std::string_view problemName(TrackProblem problem) { return wordsOf(kProblems, problem).name; }
// Obstacles, losses and differing bytes follow the same pattern: one lookup by value, with no
// fallback for a value outside the table.
std::string_view obstacleText(PackObstacle obstacle) { return wordsOf(kObstacles, obstacle).text; }
std::string_view obstacleName(PackObstacle obstacle) { return wordsOf(kObstacles, obstacle).name; }
std::string_view lossText(SectorLoss loss) { return wordsOf(kLosses, loss).text; }
std::string_view lossName(SectorLoss loss) { return wordsOf(kLosses, loss).name; }
std::string_view differingText(DifferingBytes::Where where) { return wordsOf(kDiffering, where).text; }
std::string_view differingName(DifferingBytes::Where where) { return wordsOf(kDiffering, where).name; }
std::string_view reportWords(ReportWords words) { return wordsOf(kReportWords, words).text; }
std::string_view reportWordsName(ReportWords words) { return wordsOf(kReportWords, words).name; }
// cpm::ProblemKind values index kDirectoryProblems the same way, relying on the check made on that
// table.
std::string_view directoryProblemText(cpm::ProblemKind kind) { return wordsOf(kDirectoryProblems, kind).text; }
std::string_view directoryProblemName(cpm::ProblemKind kind) { return wordsOf(kDirectoryProblems, kind).name; }

}  // namespace sekinfo
