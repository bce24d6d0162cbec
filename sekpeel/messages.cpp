// The console text of sekpeel: banner, usage, and one message for every status.
#include "messages.hpp"

#include <array>

namespace sekpeel {
namespace {

constexpr std::array<std::string_view, 2> kBanner{
    "\n* Extended DSK image converter utility *",
    "v1.3, Extended DSK image to RAW sector image, byte for byte",
};

constexpr std::array<std::string_view, 6> kUsage{
    "Utility converts Extended DSK disk image to RAW image.",
    "Extended DSK disk image must consist of sectors with same length!\n",
    "Usage:",
    "  Sekpeel [-qn,n,...] [-kn] <src_file.dsk> <dest_file>",
    "  -q target skew-factor; n,n,... is list of sector numbers - defaut is from DSK",
    "  -k number of first tracks that are/will be with skew-factor from DSK",
};

}  // namespace

StatusText statusText(ExitStatus status) {
    switch (status) {
    case ExitStatus::Converted: return {"\nConversion finished.\n"};
    case ExitStatus::CannotOpenSource: return {"Can't open source file: %1"};
    case ExitStatus::CannotCreateTarget: return {"Can't create target file: %1"};
    case ExitStatus::ReadFailed: return {"Error on read from source file: %1"};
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
