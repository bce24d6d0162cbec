// Reading sekpeel's arguments into its settings, and checking them before any file is touched.
#include "command_line.hpp"

#include "dsk/limits.hpp"

#include <string_view>

namespace sekpeel {
namespace {

char foldedLetter(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool applyOption(std::string_view argument, SekpeelSettings& settings) {
    if (argument.size() < 2) return false;
    const std::string_view value = argument.substr(2);
    switch (foldedLetter(argument[1])) {
    case 'q': settings.order = dsk::parseSkewList(value, dsk::kSekpeelListCapacity); return true;
    case 'k': {
        const auto keep = dsk::parseKeepCount(value);
        if (keep) settings.keepCount = *keep;
        return keep.has_value();
    }
    default: return false;
    }
}

bool storeFileName(const char* argument, SekpeelSettings& settings) {
    if (!settings.sourceFile) {
        settings.sourceFile = argument;
    } else if (!settings.targetFile) {
        settings.targetFile = argument;
    } else {
        return false;
    }
    return true;
}

}  // namespace

ExitStatus scanArguments(std::span<const char* const> arguments, SekpeelSettings& settings) {
    for (const char* argument : arguments) {
        const bool accepted = argument[0] == '-' ? applyOption(argument, settings)
                                                 : storeFileName(argument, settings);
        if (!accepted) {
            settings.offendingArgument = argument;
            return ExitStatus::BadParameter;
        }
    }
    return ExitStatus::Converted;
}

ExitStatus checkSettings(const SekpeelSettings& settings) {
    if (!settings.targetFile) return ExitStatus::TargetNameMissing;
    if (!settings.sourceFile) return ExitStatus::SourceNameMissing;
    if (!dsk::validateSkewList(settings.order)) return ExitStatus::BadList;
    return ExitStatus::Converted;
}

}  // namespace sekpeel
