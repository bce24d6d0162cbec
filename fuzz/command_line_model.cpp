// The model of both command lines, read from the rules of the option syntax alone.
#include "command_line_model.hpp"

#include "cli/option_ranges.hpp"
#include "dsk/disk_formats.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

namespace fuzzing {
namespace {

// The six ASCII whitespace characters; readNumber and strictHexByte skip them before a number, and
// strictDecimal and hexDigitsToEnd also skip them after it.
bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// Gives the value 0 to 15 of one hex digit in either case, or -1 for any other character, which
// ends the digit loop of hexDigitsToEnd.
int hexValue(char c) {
    if (digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Lowers ASCII capitals only, so option letters such as -D and -d, and the x of 0X, are read
// alike.
char folded(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

// Blanks, an optional sign, digits: the value and where the digits end, or nothing when no digit
// follows. A number too large for a signed 32-bit integer gives no value but still ends.
struct Number {
    bool found = false;
    // Empty when digits were found but the number lies outside the signed 32-bit range, so the
    // caller can tell "no number" from "number too large".
    std::optional<std::int64_t> value;
    std::size_t end = 0;
};

Number readNumber(std::string_view text, std::size_t at) {
    while (at < text.size() && blank(text[at])) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
    if (at >= text.size() || !digit(text[at])) return {};
    Number number{true, std::nullopt, at};
    std::int64_t magnitude = 0;
    bool tooLarge = false;
    // Once the magnitude passes 2^31 it stops growing, so a long run of digits cannot overflow the
    // 64-bit sum; the loop still walks every digit so that end lands after the last one.
    for (; number.end < text.size() && digit(text[number.end]); ++number.end) {
        if (!tooLarge) magnitude = magnitude * 10 + (text[number.end] - '0');
        tooLarge = tooLarge || magnitude > (std::int64_t{1} << 31);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    // A magnitude of exactly 2^31 gets past the loop, and only the sign decides here: -2147483648
    // keeps its value, 2147483648 does not.
    if (!tooLarge && value >= std::numeric_limits<std::int32_t>::min() && value <= std::numeric_limits<std::int32_t>::max()) {
        number.value = value;
    }
    return number;
}

// The whole text must be one number, with blanks allowed on both sides, inside low..high: with a
// range of 20..102, " 40 " gives 40, while "40x", "" or "19" give nothing.
std::optional<std::int64_t> strictDecimal(std::string_view text, std::int64_t low, std::int64_t high) {
    const Number number = readNumber(text, 0);
    if (!number.found || !number.value) return std::nullopt;
    std::size_t at = number.end;
    while (at < text.size() && blank(text[at])) ++at;
    // Any text left after the trailing blanks refuses the number even when its value is in range.
    if (at != text.size() || *number.value < low || *number.value > high) return std::nullopt;
    return number.value;
}

// Hex digits up to the positions left, then only blanks: the value, or nothing.
std::optional<unsigned> hexDigitsToEnd(std::string_view text, std::size_t at, std::size_t positions) {
    unsigned value = 0;
    std::size_t digits = 0;
    // Stops at the position limit, so a further hex digit counts as trailing text and the result
    // is empty: "1FF" with 2 positions fails.
    while (at < text.size() && digits < positions && hexValue(text[at]) >= 0) {
        value = value * 16 + static_cast<unsigned>(hexValue(text[at++]));
        ++digits;
    }
    while (at < text.size() && blank(text[at])) ++at;
    if (digits == 0 || at != text.size()) return std::nullopt;
    return value;
}

// Reads a byte in hex: up to two digits, or one digit after a sign, with an optional 0x prefix. So
// "7f", "0x7F" and "+F" are accepted, while "-10" and "1FF" give nothing.
std::optional<std::uint8_t> strictHexByte(std::string_view text) {
    std::size_t at = 0;
    while (at < text.size() && blank(text[at])) ++at;
    bool negative = false;
    std::size_t positions = 2;
    if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        negative = text[at++] == '-';
        positions = 1;
    }
    std::optional<unsigned> value = hexDigitsToEnd(text, at, positions);
    // A first try that fails on "0x..." is retried after the two-character prefix. Plain "0" or
    // "07" succeed on the first try, and "0x" alone fails both tries.
    if (!value && text.substr(at, 1) == "0" && at + 1 < text.size() && folded(text[at + 1]) == 'x') {
        value = hexDigitsToEnd(text, at + 2, positions);
    }
    if (!value) return std::nullopt;
    // 0u - value wraps in unsigned arithmetic before the mask: "-0x5" gives 0xFB.
    return static_cast<std::uint8_t>((negative ? 0u - *value : *value) & 0xFFu);
}

// Numbers of 1 or more separated by commas; reading stops at the capacity, at a segment without
// a number, or at a number that is 0, negative or too large. Text after a number's digits up to
// the next comma is skipped.
std::vector<int> lenientList(std::string_view text, std::size_t capacity) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while (numbers.size() < capacity && at < text.size()) {
        const Number number = readNumber(text, at);
        // Stops rather than refuses: "3, 1,x,2" gives 3 and 1, and "1,0,2" gives only 1. The
        // option itself is still accepted.
        if (!number.found || !number.value || *number.value <= 0) break;
        numbers.push_back(static_cast<int>(*number.value));
        // Text after the digits is skipped up to the next comma, so "3abc,2" gives 3 and 2. When
        // no comma follows, the list ends.
        const std::size_t comma = text.find(',', number.end);
        if (comma == std::string_view::npos) break;
        at = comma + 1;
    }
    return numbers;
}

// True when the first count numbers are each of 1..count exactly once; any numbers after them are
// ignored. With count 3, the list 2,3,1,9 passes, while 1,1,2 or a two-number list fail.
bool permutationPrefix(const std::vector<int>& numbers, std::size_t count) {
    if (numbers.size() < count) return false;
    // Sized count+1 so that a number indexes its own slot directly; slot 0 stays unused.
    std::vector<bool> seen(count + 1, false);
    for (std::size_t i = 0; i < count; ++i) {
        const int number = numbers[i];
        if (number < 1 || static_cast<std::size_t>(number) > count || seen[static_cast<std::size_t>(number)]) return false;
        seen[static_cast<std::size_t>(number)] = true;
    }
    return true;
}

// File names in order; a third one is refused.
bool takeFileName(const std::string& argument, CommandLineOutcome& outcome, bool& haveSource, bool& haveTarget) {
    // The first name is the source and the second the target. A false return becomes status 99 in
    // the callers, naming the third name.
    if (!haveSource) {
        outcome.source = argument;
        haveSource = true;
    } else if (!haveTarget) {
        outcome.target = argument;
        haveTarget = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Walks the arguments in order and stops at the first refused one with status 99. Afterwards a
// --format fills what was not typed, then the -b range, the missing geometry and names, and the
// lists are checked, the first failure deciding the status.
SekpackCommandLine modelSekpack(const std::vector<std::string>& arguments) {
    SekpackCommandLine line;
    CommandLineOutcome& outcome = line.outcome;
    PackSettings& g = line.settings;
    // No arguments at all give status 100 before anything else is looked at.
    if (arguments.empty()) {
        outcome.status = 100;
        return line;
    }
    bool layoutGiven = false;
    bool fillerGiven = false;
    bool gap3Given = false;
    std::string firstSectorArgument;  // the -b in force
    const dsk::DiskFormat* format = nullptr;
    std::optional<std::int64_t> tracks;
    std::optional<std::int64_t> sectors;
    std::optional<std::int64_t> sizeCode;
    std::array<std::optional<std::vector<int>>, 4> lists;  // -q, -w, -r, -x
    bool haveSource = false;
    bool haveTarget = false;
    for (const std::string& argument : arguments) {
        bool accepted = true;
        // An option is read as "-", one letter folded to lower case, and a value glued to it:
        // "-t40" has value "40". A bare "-" gets letter '\0' and is refused by the default case.
        if (argument.starts_with('-')) {
            const std::string_view value = std::string_view(argument).substr(std::min<std::size_t>(2, argument.size()));
            const char letter = argument.size() < 2 ? '\0' : folded(argument[1]);
            // Stores the parsed value or clears it; the return says whether the option is
            // accepted.
            auto decimal = [&](std::optional<std::int64_t>& into, cli::Range range) {
                into = strictDecimal(value, range.low, range.high);
                return into.has_value();
            };
            // A second side-layout option is refused, even when it repeats the first.
            auto layout = [&](dsk::SideLayout sides) {
                if (layoutGiven) return false;
                layoutGiven = true;
                g.disk.layout = sides;
                return true;
            };
            std::optional<std::int64_t> keep;
            std::optional<std::uint8_t> hex;
            switch (letter) {
            case 'd': accepted = layout(dsk::SideLayout::Alternated); break;
            case 'e': accepted = layout(dsk::SideLayout::Continuous); break;
            case 'o': accepted = layout(dsk::SideLayout::SingleSided); break;
            case 't': accepted = decimal(tracks, cli::kTracksPerSide); break;
            case 's': accepted = decimal(sectors, cli::kSectorsPerTrack); break;
            case 'l': accepted = decimal(sizeCode, cli::kSizeCode); break;
            // The keep count goes straight into the settings, and a later -k replaces it.
            case 'k':
                accepted = decimal(keep, cli::kKeepCount);
                if (accepted) g.keepCount = static_cast<int>(*keep);
                break;
            // List options are never refused here. A bad list is only cut short by lenientList and
            // judged against the sector count after the loop; a repeated option replaces the list.
            case 'q': lists[0] = lenientList(value, cli::kSekpackListCapacity); break;
            case 'w': lists[1] = lenientList(value, cli::kSekpackListCapacity); break;
            case 'r': lists[2] = lenientList(value, cli::kSekpackListCapacity); break;
            case 'x': lists[3] = lenientList(value, cli::kSekpackListCapacity); break;
            // Whether -f or -g was typed is recorded so that a --format does not override it.
            case 'f':
            case 'g':
                hex = strictHexByte(value);
                accepted = hex.has_value();
                if (accepted) (letter == 'f' ? g.filler : g.gap3) = *hex;
                (letter == 'f' ? fillerGiven : gap3Given) = accepted;
                break;
            // The argument is kept even when refused, and the last -b wins. It marks that -b was
            // typed and is named if the range check after the loop fails.
            case 'b':
                hex = strictHexByte(value);
                accepted = hex.has_value();
                firstSectorArgument = argument;
                if (accepted) g.firstSector = *hex;
                break;
            // Here value is the text after "--". For "format=", the name from the eighth character
            // on is looked up: "format=list" only sets the flag, an unknown name is refused, and a
            // later --format replaces an earlier one.
            case '-':
                // --format=NAME names a row of the table exactly; --format=list lists them;
                // --standard and --help are whole words.
                accepted = value.starts_with("format=") || value == "standard" || value == "help";
                if (value == "standard") {
                    g.standard = true;
                } else if (value == "help") {
                    line.showsHelp = true;
                } else if (accepted && value.substr(7) == "list") {
                    line.listsFormats = true;
                } else if (accepted) {
                    format = dsk::findDiskFormat(value.substr(7));
                    accepted = format != nullptr;
                }
                break;
            default: accepted = false;
            }
        } else {
            accepted = takeFileName(argument, outcome, haveSource, haveTarget);
        }
        if (!accepted) {
            outcome.status = 99;
            outcome.namedArgument = argument;
            return line;
        }
    }
    if (format) {
        // What the command line typed wins over the format, wherever the format stood.
        if (!layoutGiven) g.disk.layout = format->geometry.layout;
        if (!tracks) tracks = format->geometry.tracks;
        if (!sectors) sectors = format->geometry.sectors;
        if (!sizeCode) sizeCode = format->geometry.sizeCode;
        if (firstSectorArgument.empty()) g.firstSector = format->firstSector;
        if (!fillerGiven) g.filler = format->fillerByte;
        if (!gap3Given) g.gap3 = format->gap3Length;
    }
    // Only a typed -b is checked, against a sector count that was typed or came from the format.
    // -b0xFA with 9 sectors reaches 258 and gives 99 naming that -b; this check runs even with
    // --help.
    if (!firstSectorArgument.empty() && sectors && g.firstSector + *sectors - 1 > 0xFF) {
        outcome.status = 99;
        outcome.namedArgument = firstSectorArgument;
        return line;
    }
    // Help and the format list need no geometry or files, so they skip every check below.
    if (line.showsHelp || line.listsFormats) return line;
    // The first missing item decides, in the order tracks, sectors and size code, then source and
    // target.
    if (!tracks) outcome.status = 8;
    else if (!sectors) outcome.status = 9;
    else if (!sizeCode) outcome.status = 10;
    else if (!haveSource) outcome.status = 5;
    else if (!haveTarget) outcome.status = 6;
    if (outcome.status != 0) return line;
    g.disk.tracks = static_cast<int>(*tracks);
    g.disk.sectors = static_cast<int>(*sectors);
    g.disk.sizeCode = static_cast<int>(*sizeCode);

    struct Check {
        std::size_t list;
        int status;
    };
    // The lists are checked in the order -r, -x, -q, -w, each with its own status. A list is
    // judged only when given, and it fails when shorter than the sector count or when its first
    // numbers are not 1..sectors.
    for (const Check check : {Check{2, 12}, Check{3, 14}, Check{0, 11}, Check{1, 13}}) {
        const auto& list = lists[check.list];
        if (list && !permutationPrefix(*list, static_cast<std::size_t>(g.disk.sectors))) {
            outcome.status = check.status;
            return line;
        }
    }
    // -q and -w become the target numbering of the two sides, and -r and -x the source order. An
    // absent list stays empty for expectedDsk to fill.
    g.target = {lists[0], lists[1]};
    g.source = {lists[2], lists[3]};
    return line;
}

// Makes the same walk as modelSekpack with fewer options: -q, -k and the whole words --standard
// and --help. Any other option is refused with status 99.
SekpeelCommandLine modelSekpeel(const std::vector<std::string>& arguments) {
    SekpeelCommandLine line;
    CommandLineOutcome& outcome = line.outcome;
    if (arguments.empty()) {
        outcome.status = 100;
        return line;
    }
    bool haveSource = false;
    bool haveTarget = false;
    for (const std::string& argument : arguments) {
        bool accepted = true;
        if (argument.starts_with('-')) {
            const std::string_view value = std::string_view(argument).substr(std::min<std::size_t>(2, argument.size()));
            const char letter = argument.size() < 2 ? '\0' : folded(argument[1]);
            // -q is always accepted and marked given, even when its list comes out empty; the
            // check waits until every argument has been read.
            if (letter == 'q') {
                line.list = {true, lenientList(value, cli::kSekpeelListCapacity)};
            } else if (letter == 'k') {
                const auto keep = strictDecimal(value, cli::kKeepCount.low, cli::kKeepCount.high);
                accepted = keep.has_value();
                if (accepted) line.keepCount = static_cast<int>(*keep);
            } else if (letter == '-' && (value == "standard" || value == "help")) {
                // --standard and --help are whole words.
                (value == "standard" ? line.standard : line.showsHelp) = true;
            } else {
                accepted = false;
            }
        } else {
            accepted = takeFileName(argument, outcome, haveSource, haveTarget);
        }
        if (!accepted) {
            outcome.status = 99;
            outcome.namedArgument = argument;
            return line;
        }
    }
    // --help counts only when no argument was refused, and it then skips the file and list checks.
    if (line.showsHelp) return line;
    if (!haveTarget) outcome.status = 9;
    else if (!haveSource) outcome.status = 8;
    else if (line.list.given && (line.list.numbers.empty() || !permutationPrefix(line.list.numbers, line.list.numbers.size()))) {
        outcome.status = 10;
    }
    return line;
}

}  // namespace fuzzing
