// The command-line convention both programs share: an argument that begins with a minus sign
// is an option named by its next letter, any other argument a file name, source first.
#pragma once

#include <span>
#include <string_view>
#include <type_traits>

namespace cli {

// Option letters compare case-insensitively; only A to Z fold.
[[nodiscard]] constexpr char foldedLetter(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

struct FileNames {
    const char* source = nullptr;
    const char* target = nullptr;
};

// Scans the arguments in order. `applyOption(letter, value)`, or `applyOption(letter, value,
// argument)` where an option's whole argument must be kept, returns false to refuse an option; a
// lone minus sign is refused without asking. A third file name is refused too. Returns the first
// refused argument, or nullptr when every argument was accepted; later arguments are not looked at.
template <typename ApplyOption>
[[nodiscard]] const char* scanArguments(std::span<const char* const> arguments, FileNames& names,
                                        ApplyOption applyOption) {
    for (const char* argument : arguments) {
        const std::string_view text(argument);
        bool accepted = true;
        if (text.starts_with('-')) {
            if (text.size() < 2) {
                accepted = false;
            } else if constexpr (std::is_invocable_v<ApplyOption, char, std::string_view, const char*>) {
                accepted = applyOption(foldedLetter(text[1]), text.substr(2), argument);
            } else {
                accepted = applyOption(foldedLetter(text[1]), text.substr(2));
            }
        } else if (!names.source) {
            names.source = argument;
        } else if (!names.target) {
            names.target = argument;
        } else {
            accepted = false;
        }
        if (!accepted) return argument;
    }
    return nullptr;
}

// The same scan into a settings record that has `sourceFile`, `targetFile` and
// `offendingArgument`; true when every argument was accepted.
template <typename Settings, typename ApplyOption>
[[nodiscard]] bool scanIntoSettings(std::span<const char* const> arguments, Settings& settings,
                                    ApplyOption applyOption) {
    FileNames names;
    settings.offendingArgument = scanArguments(arguments, names, applyOption);
    settings.sourceFile = names.source;
    settings.targetFile = names.target;
    return settings.offendingArgument == nullptr;
}

}  // namespace cli
