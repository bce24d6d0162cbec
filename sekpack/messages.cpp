// The console text of sekpack: banner, usage, and one line for every status.
#include "messages.hpp"

#include <array>

namespace sekpack {
namespace {

// Printed one entry per line, so the leading empty entry puts a blank line above the banner.
constexpr std::array<std::string_view, 3> kBanner{
    "",
    "* RAW to Extended DSK image converter utility *",
    "Sekpack v1.2 - RAW sector image to Extended DSK, byte for byte",
};

// Eighteen entries: the two adjacent literals of the Usage line are joined by the compiler into
// one entry. The -l line's rule gives, for -l2, 128 << 2 = 512-byte sectors.
constexpr std::array<std::string_view, 18> kUsage{
    "Utility converts RAW disk image to Extended DSK image.",
    "RAW disk image must consist of sectors with same length!",
    "",
    "Usage:",
    "  Sekpack [-d | -e | -o] -tn -sn -ln [-qn,n,...] [-wn,n,...] [-kn] [-rn,n,...] [-xn,n,...] "
    "[-gxx] [-fxx] <src_file> <dest_file.dsk>",
    "  -d double sided disk - on RAW alternated sides - default",
    "  -e double sided disk - on RAW continuous sides",
    "  -o one side disk",
    "  -t tracks per side; n is decimal value",
    "  -s sectors per track; n is decimal value",
    "  -l sector size; n is 0 to 3; size = 128 << n",
    "  -q target skew-factor; n,n,... is list of sector numbers - defaut is 1,2,...",
    "  -w target skew-factor on second side of disk; defaut is as on -q parameter",
    "  -k number of first tracks that are/will be with default skew-factor",
    "  -r source skew-factor; n,n,... is list of sector numbers - defaut is 1,2,...",
    "  -x source skew-factor on second side of disk; defaut is as on -r parameter",
    "  -g GAP 3 length; xx is hexadecimal value - default is 4E",
    "  -f filler byte; xx is hexadecimal value - default is E5",
};

// In the order of Note.
constexpr std::array<std::string_view, 2> kNotes{
    "sekpack: %1 has %2 bytes past the disk's last track; the image leaves them out",
    " (-t%1 takes them in)",
};
// Ties the array length to the last enumerator, so a Note added without its text fails to compile
// instead of letting noteText index past kNotes.
static_assert(static_cast<std::size_t>(Note::TracksTakeThemIn) + 1 == kNotes.size());

// Shown only by --help, after kUsage, so the plain usage text printed for a Usage status leaves
// out -b and the long options.
constexpr std::array<std::string_view, 7> kMoreOptions{
    "  -b first sector number; xx is hexadecimal value - default is 01",
    "",
    "Long options:",
    "  --format=NAME  a common disk format: its -d or -o, -t, -s, -l, -b, -g and -f for those not given",
    "  --format=list  list the formats and the options each stands for",
    "  --standard     write a standard DSK image (\"MV - CPCEMU\"), not an Extended one",
    "  --help         this text",
};

}  // namespace

// Maps each status named here to a fixed literal; the caller fills "%1" from the argument
// argumentNamedBy picks. Usage maps to an empty text because printReport prints the usage lines in
// its place.
StatusText statusText(ExitStatus status) {
    switch (status) {
    case ExitStatus::Converted: return {"Conversion finished."};
    case ExitStatus::FrameworkFailed: return {"Fatal Error: MFC initialization failed"};
    case ExitStatus::CannotOpenSource: return {"Can't open source file: %1"};
    case ExitStatus::CannotCreateTarget: return {"Can't create target file: %1"};
    case ExitStatus::ReadFailed: return {"Error on read from source file: %1"};
    case ExitStatus::SourceNameMissing: return {"Source (RAW) file name missing."};
    case ExitStatus::TargetNameMissing: return {"Target (DSK) file name missing."};
    case ExitStatus::WriteFailed: return {"Error on write to target file: %1"};
    case ExitStatus::TracksMissing: return {"Parameter -t missing."};
    case ExitStatus::SectorsMissing: return {"Parameter -s missing."};
    case ExitStatus::SizeMissing: return {"Parameter -l missing."};
    case ExitStatus::BadTargetList: return {"Parameter -q contains bad sector numbers."};
    case ExitStatus::BadSourceList: return {"Parameter -r contains bad sector numbers."};
    case ExitStatus::BadSecondTargetList: return {"Parameter -w contains bad sector numbers."};
    case ExitStatus::BadSecondSourceList: return {"Parameter -x contains bad sector numbers."};
    case ExitStatus::SourceIsDskImage: return {"Source file is a DSK image, not RAW: %1"};
    case ExitStatus::BadParameter: return {"Bad, unknown, unexpected or not allowed parameter: %1"};
    case ExitStatus::Usage: return {""};
    }
    // Reached only for a value that no case names, such as an integer cast into ExitStatus; the
    // empty text then prints as a bare line.
    return {""};
}

// Indexes kNotes by the enumerator's value: BytesLeftOut is 0 and TracksTakeThemIn is 1. The
// static_assert above keeps both in range.
StatusText noteText(Note note) { return {kNotes[static_cast<std::size_t>(note)]}; }

// The spans view constexpr arrays with static storage, so they stay valid for the whole run.
std::span<const std::string_view> bannerLines() { return kBanner; }
std::span<const std::string_view> usageLines() { return kUsage; }
std::span<const std::string_view> moreOptionLines() { return kMoreOptions; }

// NotOpened gives an empty text, which callers take as nothing to print. Only OldBytesKept uses
// "%2", the file that holds the old target's bytes.
std::string_view fateText(io::TargetFate fate) {
    switch (fate) {
    case io::TargetFate::NotOpened: return "";
    case io::TargetFate::KeptAsItWas: return "sekpack: interrupted; %1 is kept as it was";
    case io::TargetFate::HoldsPart: return "sekpack: interrupted; %1 holds part of the image";
    case io::TargetFate::HoldsWholeImage: return "sekpack: interrupted; %1 holds the whole new image";
    case io::TargetFate::NameTaken: return "sekpack: %1 was given to another file during the run; the image went into no file";
    case io::TargetFate::OldBytesKept: return "sekpack: the old %1 could not be put back; its bytes are in %2";
    }
    // Fallback for a value no case names; empty, so nothing is printed.
    return "";
}

}  // namespace sekpack
