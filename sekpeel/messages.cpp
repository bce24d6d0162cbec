// The console text of sekpeel: banner, usage, and one message for every status.
#include "messages.hpp"

#include <array>

namespace sekpeel {
namespace {

// The first line begins with a newline, so the banner starts after an empty line.
constexpr std::array<std::string_view, 2> kBanner{
    "\n* Extended DSK image converter utility *",
    "v1.3, Extended DSK image to RAW sector image, byte for byte",
};

// The second line ends in "\n", so printed as a line it leaves an empty line before "Usage:".
constexpr std::array<std::string_view, 6> kUsage{
    "Utility converts Extended DSK disk image to RAW image.",
    "Extended DSK disk image must consist of sectors with same length!\n",
    "Usage:",
    "  Sekpeel [-qn,n,...] [-kn] <src_file.dsk> <dest_file>",
    "  -q target skew-factor; n,n,... is list of sector numbers - defaut is from DSK",
    "  -k number of first tracks that are/will be with skew-factor from DSK",
};

// Shown only by --help, after the usage text.
constexpr std::array<std::string_view, 3> kLongOptions{
    "Long options:",
    "  --standard  read standard DSK images (\"MV - CPC\") as well as Extended ones",
    "  --help      this text",
};

}  // namespace

// Each kind uses only some of the placeholders. None gives an empty text, so nothing is printed
// for it.
std::string_view refusalText(RefusalKind kind) {
    switch (kind) {
    case RefusalKind::None: return "";
    case RefusalKind::ReadError: return "sekpeel: %1: the system reported an error reading it";
    case RefusalKind::DiskInfoCut: return "sekpeel: %1 ends before the 256 bytes of a Disk-Info block";
    case RefusalKind::NotDskImage: return "sekpeel: %1 is no DSK image: it does not begin with \"EXTENDED CPC DSK File\"";
    case RefusalKind::StandardImage: return "sekpeel: %1 is a standard DSK image; sekpeel --standard reads it";
    case RefusalKind::StandardUnreadable:
        return "sekpeel: %1 is a standard DSK image, a kind sekpeel --standard reads, but it cannot read this one:";
    // The limits 204 and 29 are written into these texts rather than read from dsk/limits.hpp, so
    // a change to the limits must also be made here.
    case RefusalKind::TooManyTrackBlocks: return "sekpeel: %1 claims %4 track blocks, more than the 204 an image can place";
    case RefusalKind::TrackInfoCut: return "sekpeel: track %2 side %3: the file ends inside its Track-Info block at byte %5";
    case RefusalKind::NoTrackInfo: return "sekpeel: track %2 side %3: no Track-Info block at byte %5";
    case RefusalKind::TooManySectors:
        return "sekpeel: track %2 side %3: its Track-Info block claims %4 sectors, more than the 29 it holds";
    // SectorsMisfit is chosen for Extended images, whose table gives each track its own size.
    // SectorsOverrun is chosen for standard images, which have one track size for all tracks;
    // trackRefusal makes the choice.
    case RefusalKind::SectorsMisfit:
        return "sekpeel: track %2 side %3: its sectors take %6 bytes, but the track size table gives %7";
    case RefusalKind::SectorsOverrun:
        return "sekpeel: track %2 side %3: its sectors take %6 bytes, more than the image's track size of %7";
    case RefusalKind::ListDoesNotFit: return "sekpeel: track %2 side %3: the -q list does not name its %4 sectors";
    case RefusalKind::SectorsCut: return "sekpeel: track %2 side %3: the file ends inside its sectors";
    }
    return "";
}

StatusText statusText(ExitStatus status) {
    switch (status) {
    // This text carries its own newlines, one before and one after.
    case ExitStatus::Converted: return {"\nConversion finished.\n"};
    case ExitStatus::CannotOpenSource: return {"Can't open source file: %1"};
    case ExitStatus::CannotCreateTarget: return {"Can't create target file: %1"};
    case ExitStatus::ReadFailed: return {"Error on read from source file: %1"};
    // Both statuses share one text; the refusal line printed beside it tells them apart.
    case ExitStatus::NotExtendedDsk:
    case ExitStatus::CorruptedTrack: return {"Source file is corrupted: %1"};
    case ExitStatus::WriteFailed: return {"Error on write to target file: %1"};
    case ExitStatus::SourceNameMissing: return {"Source (DSK) file name missing."};
    case ExitStatus::TargetNameMissing: return {"Target (RAW) file name missing."};
    case ExitStatus::BadList: return {"Parameter -q contains bad sector numbers."};
    case ExitStatus::BadParameter: return {"Bad, unknown, unexpected or not allowed parameter: %1"};
    case ExitStatus::Usage: return {""};
    }
    return {""};
}

std::span<const std::string_view> bannerLines() { return kBanner; }
std::span<const std::string_view> usageLines() { return kUsage; }
std::span<const std::string_view> longOptionLines() { return kLongOptions; }

// Uses the same fates and placeholders as sekpack's fateText, with sekpeel's name.
std::string_view fateText(io::TargetFate fate) {
    switch (fate) {
    case io::TargetFate::NotOpened: return "";
    case io::TargetFate::KeptAsItWas: return "sekpeel: interrupted; %1 is kept as it was";
    case io::TargetFate::HoldsPart: return "sekpeel: interrupted; %1 holds part of the image";
    case io::TargetFate::HoldsWholeImage: return "sekpeel: interrupted; %1 holds the whole new image";
    case io::TargetFate::NameTaken: return "sekpeel: %1 was given to another file during the run; the image went into no file";
    case io::TargetFate::OldBytesKept: return "sekpeel: the old %1 could not be put back; its bytes are in %2";
    }
    return "";
}

}  // namespace sekpeel
