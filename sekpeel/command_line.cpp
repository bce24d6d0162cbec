// Reading sekpeel's arguments into its settings, and checking them before any file is touched.
#include "command_line.hpp"

#include "cli/argument_scan.hpp"
#include "cli/option_ranges.hpp"
#include "cli/skew_list_text.hpp"

#include <string_view>

namespace sekpeel {
namespace {

// "--standard" and "--help" reach here as the letter '-' and the text after it.
bool applyLongOption(std::string_view name, SekpeelSettings& settings) {
    // Any other long name returns false, which scanArguments turns into BadParameter.
    if (name == "standard") {
        settings.standard = true;
        return true;
    }
    if (name == "help") {
        settings.help = true;
        return true;
    }
    return false;
}

bool applyOption(char letter, std::string_view value, SekpeelSettings& settings) {
    switch (letter) {
    case '-': return applyLongOption(value, settings);
    // Any text is taken here; checkSettings checks the list later with validateSkewList. A later
    // -q replaces an earlier one.
    case 'q': settings.order = cli::parseSkewList(value, cli::kSekpeelListCapacity); return true;
    case 'k': {
        // A value parseKeepCount refuses leaves keepCount unchanged and returns false, which makes
        // the run BadParameter.
        const auto keep = cli::parseKeepCount(value);
        if (keep) settings.keepCount = *keep;
        return keep.has_value();
    }
    default: return false;
    }
}

}  // namespace

ExitStatus scanArguments(std::span<const char* const> arguments, SekpeelSettings& settings) {
    // scanIntoSettings hands each option's letter and value to applyOption; one false from it
    // makes the whole scan rejected.
    const bool accepted = cli::scanIntoSettings(
        arguments, settings, [&](char letter, std::string_view value) { return applyOption(letter, value, settings); });
    return accepted ? ExitStatus::Converted : ExitStatus::BadParameter;
}

ExitStatus checkSettings(const SekpeelSettings& settings) {
    // The target is checked before the source, so with neither name given the message names the
    // missing target.
    if (!settings.targetFile) return ExitStatus::TargetNameMissing;
    if (!settings.sourceFile) return ExitStatus::SourceNameMissing;
    // Runs only after both names are present, so a bad list with a missing name reports the name.
    if (!dsk::validateSkewList(settings.order)) return ExitStatus::BadList;
    return ExitStatus::Converted;
}

}  // namespace sekpeel
