// File names: stored, stripped of attributes, and written out.
#include "file_name.hpp"

#include <algorithm>

namespace cpm {
namespace {

// Bit 7 of a name byte carries an attribute, not a character, so it is cleared before names are
// compared or shown.
constexpr std::uint8_t kAttributeBit = 0x80;

bool isControl(std::uint8_t b) { return b < 0x20; }
// DEL is written escaped, though a name may hold it: PAW names its character sets with it.
bool needsEscape(std::uint8_t b) { return b < 0x20 || b == 0x7F || b == '\\'; }

// Trailing spaces are trimmed before escaping, so an escaped byte keeps the spaces before it; e.g.
// "AB", 0x01, " " gives AB\x01.
void appendPart(std::string& text, std::span<const std::uint8_t> part) {
    std::size_t length = part.size();
    while (length > 0 && part[length - 1] == ' ') --length;
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const std::uint8_t b : part.first(length)) {
        if (needsEscape(b)) {
            text += "\\x";
            text += kHex[b >> 4];
            text += kHex[b & 0x0F];
        } else {
            text += static_cast<char>(b);
        }
    }
}

}  // namespace

FileName fileNameOf(std::span<const std::uint8_t, 32> entry) {
    FileName name;
    // Byte 0 of the entry is not read; the mask with 0xFF keeps the promoted result within a byte.
    for (std::size_t i = 0; i < name.name.size(); ++i) name.name[i] = entry[1 + i] & ~kAttributeBit & 0xFF;
    for (std::size_t i = 0; i < name.extension.size(); ++i) name.extension[i] = entry[9 + i] & ~kAttributeBit & 0xFF;
    return name;
}

bool hasControlBytes(const FileName& name) {
    return std::any_of(name.name.begin(), name.name.end(), isControl) ||
           std::any_of(name.extension.begin(), name.extension.end(), isControl);
}

std::string displayName(const FileName& name) {
    std::string text;
    appendPart(text, name.name);
    std::string extension;
    appendPart(extension, name.extension);
    // The extension is built apart, so a blank one leaves no dot.
    if (!extension.empty()) text += "." + extension;
    return text;
}

}  // namespace cpm
