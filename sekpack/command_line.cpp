// Reading sekpack's arguments into its settings, and checking them before any file is touched.
#include "command_line.hpp"

#include "cli/argument_scan.hpp"
#include "cli/number_text.hpp"
#include "cli/option_ranges.hpp"
#include "cli/skew_list_text.hpp"

#include <string_view>

namespace sekpack {
namespace {

// On a malformed or out-of-range value `into` is left as it was, and false refuses the option.
bool storeDecimal(std::string_view value, cli::Range range, std::int32_t& into) {
    const auto number = cli::parseStrictDecimal(value);
    if (!number || !range.holds(*number)) return false;
    into = *number;
    return true;
}

bool storeHex(std::string_view value, std::uint8_t& into) {
    const auto number = cli::parseStrictHexByte(value);
    if (!number) return false;
    into = *number;
    return true;
}

// "--format=NAME", "--standard" and "--help" reach here as the letter '-' and the text after it.
bool storeLongOption(std::string_view value, SekpackSettings& settings) {
    // The assignment yields true, so the option is accepted; giving it again is accepted too.
    if (value == "standard") return settings.standard = true;
    if (value == "help") return settings.showHelp = true;
    constexpr std::string_view kFormatOption = "format=";
    if (!value.starts_with(kFormatOption)) return false;
    const std::string_view name = value.substr(kFormatOption.size());
    if (name == "list") {
        settings.listFormats = true;
        return true;
    }
    // An unknown name leaves format null and refuses the option; a later valid --format replaces
    // an earlier one.
    settings.format = dsk::findDiskFormat(name);
    return settings.format != nullptr;
}

// The format fills in what the command line did not say, wherever --format stood on it.
void applyFormat(const dsk::DiskFormat& format, SekpackSettings& settings) {
    const dsk::DiskGeometry& geometry = format.geometry;
    if (!settings.sideLayout) settings.sideLayout = geometry.layout;
    if (settings.tracksPerSide == kNotGiven) settings.tracksPerSide = geometry.tracks;
    if (settings.sectorsPerTrack == kNotGiven) settings.sectorsPerTrack = geometry.sectors;
    if (settings.sizeCode == kNotGiven) settings.sizeCode = geometry.sizeCode;
    if (!settings.firstSectorArgument) settings.firstSector = format.firstSector;
    if (!settings.gap3Given) settings.gap3Length = format.gap3Length;
    if (!settings.fillerGiven) settings.fillerByte = format.fillerByte;
}

bool storeSideLayout(dsk::SideLayout layout, SekpackSettings& settings) {
    // A second side layout option is refused, even when it repeats the first.
    if (settings.sideLayout) return false;
    settings.sideLayout = layout;
    return true;
}

// False when the option is unknown or its value is refused.
bool applyOption(char letter, std::string_view value, const char* argument, SekpackSettings& settings) {
    constexpr auto kListCapacity = cli::kSekpackListCapacity;
    switch (letter) {
    case 'd': return storeSideLayout(dsk::SideLayout::Alternated, settings);
    case 'e': return storeSideLayout(dsk::SideLayout::Continuous, settings);
    case 'o': return storeSideLayout(dsk::SideLayout::SingleSided, settings);
    case 't': return storeDecimal(value, cli::kTracksPerSide, settings.tracksPerSide);
    case 's': return storeDecimal(value, cli::kSectorsPerTrack, settings.sectorsPerTrack);
    case 'l': return storeDecimal(value, cli::kSizeCode, settings.sizeCode);
    case 'k': {
        const auto keep = cli::parseKeepCount(value);
        if (keep) settings.keepCount = *keep;
        return keep.has_value();
    }
    // List options are accepted here whatever their text; a bad list is reported later by
    // checkSettings.
    case 'q': settings.lists.target = cli::parseSkewList(value, kListCapacity); return true;
    case 'w': settings.lists.secondTarget = cli::parseSkewList(value, kListCapacity); return true;
    case 'r': settings.lists.source = cli::parseSkewList(value, kListCapacity); return true;
    case 'x': settings.lists.secondSource = cli::parseSkewList(value, kListCapacity); return true;
    // fillerGiven records whether the value parsed, so a refused -f leaves the format's filler to
    // apply.
    case 'f': return settings.fillerGiven = storeHex(value, settings.fillerByte);
    case 'g': return settings.gap3Given = storeHex(value, settings.gap3Length);
    case 'b':
        // Recorded before the value is parsed, so the -b in force can be blamed in the later range
        // check, and applyFormat leaves firstSector alone.
        settings.firstSectorArgument = argument;
        return storeHex(value, settings.firstSector);
    case '-': return storeLongOption(value, settings);
    default: return false;
    }
}

ExitStatus statusOfBadList(dsk::SkewListRole role) {
    switch (role) {
    case dsk::SkewListRole::Target: return ExitStatus::BadTargetList;
    case dsk::SkewListRole::SecondTarget: return ExitStatus::BadSecondTargetList;
    case dsk::SkewListRole::Source: return ExitStatus::BadSourceList;
    case dsk::SkewListRole::SecondSource: return ExitStatus::BadSecondSourceList;
    }
    // Reached only for a role outside the four cases.
    return ExitStatus::BadParameter;
}

}  // namespace

ExitStatus scanArguments(std::span<const char* const> arguments, SekpackSettings& settings) {
    const bool accepted = cli::scanIntoSettings(arguments, settings, [&](char letter, std::string_view value, const char* argument) {
        return applyOption(letter, value, argument, settings);
    });
    if (!accepted) return ExitStatus::BadParameter;
    // The format is applied only once every argument is read, so the range check below also sees
    // an -s taken from the format.
    if (settings.format) applyFormat(*settings.format, settings);
    // The last sector number must still fit a byte; known only once -s has been read too.
    if (settings.firstSectorArgument && settings.sectorsPerTrack != kNotGiven &&
        settings.firstSector + settings.sectorsPerTrack - 1 > cli::kLargestSectorNumber) {
        // The -b argument is blamed, not the -s.
        settings.offendingArgument = settings.firstSectorArgument;
        return ExitStatus::BadParameter;
    }
    return ExitStatus::Converted;
}

ExitStatus checkSettings(SekpackSettings& settings) {
    // With no layout typed and none from a format, the layout is Alternated.
    if (!settings.sideLayout) settings.sideLayout = dsk::SideLayout::Alternated;
    if (settings.tracksPerSide == kNotGiven) return ExitStatus::TracksMissing;
    if (settings.sectorsPerTrack == kNotGiven) return ExitStatus::SectorsMissing;
    if (settings.sizeCode == kNotGiven) return ExitStatus::SizeMissing;
    // Example: size code 2 gives 128 << 2 = 512 bytes.
    settings.sectorSize = 128 << settings.sizeCode;
    if (!settings.sourceFile) return ExitStatus::SourceNameMissing;
    if (!settings.targetFile) return ExitStatus::TargetNameMissing;
    // The lists are resolved only after all numbers and both names are present; the order is
    // stored only when no list is bad.
    const dsk::ResolvedSkew resolved =
        dsk::resolveSkewLists(settings.lists, static_cast<std::size_t>(settings.sectorsPerTrack),
                              settings.keepCount, *settings.sideLayout);
    if (resolved.badList) return statusOfBadList(*resolved.badList);
    settings.order = resolved.order;
    return ExitStatus::Converted;
}

}  // namespace sekpack
