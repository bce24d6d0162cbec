// Names for the files of printed commands.
#include "file_names.hpp"

#include <algorithm>

namespace sekinfo {

// "-x.dsk" becomes "./-x.dsk". Only a leading minus counts, so "a/-x.dsk" is unchanged.
std::string commandName(std::string_view file) {
    if (file.starts_with('-')) return "./" + std::string(file);
    return std::string(file);
}

// "games/disc.dsk" with ".hfe" gives "games/disc.hfe". A dot before the last separator is ignored,
// so "a.b/disc" gives "a.b/disc.hfe". "disc.dsk" with ".dsk" would name itself and becomes
// "disc.new.dsk".
std::string siblingName(std::string_view file, std::string_view suffix) {
    const std::size_t folder = file.find_last_of("/\\");
    const std::size_t nameStart = folder == std::string_view::npos ? 0 : folder + 1;
    const std::size_t dot = file.rfind('.');
    // A leading dot starts a hidden name, not an extension.
    const std::string_view stem = dot != std::string_view::npos && dot > nameStart ? file.substr(0, dot) : file;
    std::string name = commandName(std::string(stem) + std::string(suffix));
    if (name == commandName(file)) name = commandName(std::string(stem) + ".new" + std::string(suffix));
    return name;
}

std::string shellQuoted(std::string_view argument) {
    // An empty argument is never left as it is, so it comes out as ''.
    const bool safe = !argument.empty() && std::all_of(argument.begin(), argument.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               std::string_view("-_./,+:=@%").find(c) != std::string_view::npos;
    });
    if (safe) return std::string(argument);
    std::string quoted = "'";
    for (char c : argument) {
        // Each single quote closes the quoting, adds an escaped quote and reopens it, so it's
        // becomes 'it'\''s'.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

}  // namespace sekinfo
