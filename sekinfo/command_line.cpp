// Reading sekinfo's arguments.
#include "command_line.hpp"

#include <array>
#include <string_view>

namespace sekinfo {
namespace {

enum class Option { Json, Brief, Help, Version };

struct OptionName {
    std::string_view name;
    Option option;
};

// Each name has a different first letter, so a prefix can match at most one entry.
constexpr std::array<OptionName, 4> kOptions{
    {{"json", Option::Json}, {"brief", Option::Brief}, {"help", Option::Help}, {"version", Option::Version}}};

}  // namespace

CommandLine scanArguments(std::span<const char* const> arguments, InfoSettings& settings) {
    bool optionsEnded = false;
    for (const char* argument : arguments) {
        const std::string_view text(argument);
        // Once "--" has been seen, every argument is a file, and so are a lone "-" and any
        // argument not starting with '-'.
        if (optionsEnded || !text.starts_with('-') || text == "-") {
            settings.files.push_back(argument);
            continue;
        }
        if (text == "--") {
            optionsEnded = true;
            continue;
        }
        // The names differ in their first letter, so any start of one names it alone.
        const OptionName* match = nullptr;
        // Only "--" followed by at least one letter is looked up. "--j" matches json, while "-j"
        // and "--jsonx" match nothing and are reported as unknown.
        if (text.starts_with("--") && text.size() > 2) {
            for (const OptionName& option : kOptions) {
                if (option.name.starts_with(text.substr(2))) match = &option;
            }
        }
        if (!match) {
            settings.offendingArgument = argument;
            return CommandLine::UnknownOption;
        }
        switch (match->option) {
        case Option::Json: settings.json = true; break;
        case Option::Brief: settings.brief = true; break;
        case Option::Help: settings.help = true; break;
        case Option::Version: settings.version = true; break;
        }
    }
    // --help or --version excuses both a missing file and the --brief/--json conflict. A missing
    // file is reported before that conflict.
    if (settings.files.empty() && !settings.help && !settings.version) return CommandLine::NoFile;
    if (settings.brief && settings.json && !settings.help && !settings.version) return CommandLine::BriefAndJson;
    return CommandLine::Accepted;
}

}  // namespace sekinfo
