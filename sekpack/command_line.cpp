// Reading sekpack's arguments into its settings, and checking them before any file is touched.
#include "command_line.hpp"

#include "cli/argument_scan.hpp"
#include "dsk/limits.hpp"
#include "dsk/number_text.hpp"
#include "dsk/skew_list.hpp"

#include <string_view>

namespace sekpack {
namespace {

bool storeDecimal(std::string_view value, std::int32_t low, std::int32_t high, std::int32_t& into) {
    const auto number = dsk::parseStrictDecimal(value);
    if (!number || *number < low || *number > high) return false;
    into = *number;
    return true;
}

bool storeHex(std::string_view value, std::uint8_t& into) {
    const auto number = dsk::parseStrictHexByte(value);
    if (!number) return false;
    into = *number;
    return true;
}

bool storeSideLayout(dsk::SideLayout layout, SekpackSettings& settings) {
    if (settings.sideLayout) return false;
    settings.sideLayout = layout;
    return true;
}

// False when the option is unknown or its value is refused.
bool applyOption(char letter, std::string_view value, SekpackSettings& settings) {
    constexpr auto kListCapacity = dsk::kSekpackListCapacity;
    switch (letter) {
    case 'd': return storeSideLayout(dsk::SideLayout::Alternated, settings);
    case 'e': return storeSideLayout(dsk::SideLayout::Continuous, settings);
    case 'o': return storeSideLayout(dsk::SideLayout::SingleSided, settings);
    case 't': return storeDecimal(value, 20, 102, settings.tracksPerSide);
    case 's': return storeDecimal(value, 5, 29, settings.sectorsPerTrack);
    case 'l': return storeDecimal(value, 0, 3, settings.sizeCode);
    case 'k': {
        const auto keep = dsk::parseKeepCount(value);
        if (keep) settings.keepCount = *keep;
        return keep.has_value();
    }
    case 'q': settings.lists.target = dsk::parseSkewList(value, kListCapacity); return true;
    case 'w': settings.lists.secondTarget = dsk::parseSkewList(value, kListCapacity); return true;
    case 'r': settings.lists.source = dsk::parseSkewList(value, kListCapacity); return true;
    case 'x': settings.lists.secondSource = dsk::parseSkewList(value, kListCapacity); return true;
    case 'f': return storeHex(value, settings.fillerByte);
    case 'g': return storeHex(value, settings.gap3Length);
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
    return ExitStatus::BadParameter;
}

}  // namespace

ExitStatus scanArguments(std::span<const char* const> arguments, SekpackSettings& settings) {
    const bool accepted = cli::scanIntoSettings(
        arguments, settings, [&](char letter, std::string_view value) { return applyOption(letter, value, settings); });
    return accepted ? ExitStatus::Converted : ExitStatus::BadParameter;
}

ExitStatus checkSettings(SekpackSettings& settings) {
    if (!settings.sideLayout) settings.sideLayout = dsk::SideLayout::Alternated;
    if (settings.tracksPerSide == kNotGiven) return ExitStatus::TracksMissing;
    if (settings.sectorsPerTrack == kNotGiven) return ExitStatus::SectorsMissing;
    if (settings.sizeCode == kNotGiven) return ExitStatus::SizeMissing;
    settings.sectorSize = 128 << settings.sizeCode;
    if (!settings.sourceFile) return ExitStatus::SourceNameMissing;
    if (!settings.targetFile) return ExitStatus::TargetNameMissing;
    const dsk::ResolvedSkew resolved =
        dsk::resolveSkewLists(settings.lists, static_cast<std::size_t>(settings.sectorsPerTrack),
                              settings.keepCount, *settings.sideLayout);
    if (resolved.badList) return statusOfBadList(*resolved.badList);
    settings.order = resolved.order;
    return ExitStatus::Converted;
}

}  // namespace sekpack
