// The file names in the commands sekinfo prints, and how a shell must see them.
#pragma once

#include <string>
#include <string_view>

namespace sekinfo {

// The name as a converter's command line can take it: a name that begins with a minus sign
// would read as an option, so it gets "./" in front.
[[nodiscard]] std::string commandName(std::string_view file);

// A file beside `file`: its name without the extension, then `suffix`; a name that would be the
// file's own gets ".new" before the suffix.
[[nodiscard]] std::string siblingName(std::string_view file, std::string_view suffix);

// The argument as a POSIX shell reads it back: as it is when it holds only safe characters,
// else in single quotes.
[[nodiscard]] std::string shellQuoted(std::string_view argument);

}  // namespace sekinfo
