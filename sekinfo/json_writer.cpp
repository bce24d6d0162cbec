// JSON text with every string escaped.
#include "json_writer.hpp"

#include <array>
#include <cstdio>

namespace sekinfo {
namespace {

// The length of the well-formed UTF-8 sequence at the start of `bytes`, or 0: no overlong forms,
// no surrogates, nothing above U+10FFFF.
std::size_t utf8SequenceLength(std::string_view bytes) {
    // Unsigned reads keep the comparisons with 0x80 and above right whether char is signed or not.
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    // These bounds apply to the second byte only. Lead E0 raises the floor to A0, so overlong
    // forms are refused. Lead ED lowers the ceiling to 9F, so surrogates are refused. Lead F0
    // raises the floor to 90 and lead F4 lowers the ceiling to 8F, so nothing above U+10FFFF gets
    // through.
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    } else {
        return 0;
    }
    // A sequence cut short by the end of the input counts as ill-formed, and this is checked
    // before any later byte is read.
    if (bytes.size() < length) return 0;
    if (byte(1) < low || byte(1) > high) return 0;
    for (std::size_t i = 2; i < length; ++i) {
        if (byte(i) < 0x80 || byte(i) > 0xBF) return 0;
    }
    return length;
}

std::string escapedByte(unsigned char byte) {
    std::array<char, 8> text{};
    std::snprintf(text.data(), text.size(), "\\u%04X", byte);
    return text.data();
}

}  // namespace

std::string jsonString(std::string_view bytes) {
    std::string text = "\"";
    for (std::size_t i = 0; i < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte >= 0x80) {
            const std::size_t length = utf8SequenceLength(bytes.substr(i));
            if (length == 0) {
                text += escapedByte(byte);
                ++i;
            } else {
                text.append(bytes.substr(i, length));
                i += length;
            }
            continue;
        }
        switch (byte) {
        case '"': text += "\\\""; break;
        case '\\': text += "\\\\"; break;
        case '\n': text += "\\n"; break;
        case '\r': text += "\\r"; break;
        case '\t': text += "\\t"; break;
        case '\b': text += "\\b"; break;
        case '\f': text += "\\f"; break;
        default:
            if (byte < 0x20 || byte == 0x7F) {
                text += escapedByte(byte);
            } else {
                text += static_cast<char>(byte);
            }
        }
        ++i;
    }
    return text + "\"";
}

// Right after a key nothing is written, because the colon already separates them. Otherwise a
// comma is written unless the innermost container is still empty, and nothing is written at top
// level.
void JsonWriter::separate() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (first_.empty()) return;
    if (!first_.back()) out_ << ',';
    first_.back() = false;
}

void JsonWriter::beginObject() {
    separate();
    out_ << '{';
    first_.push_back(true);
}

// Each call must pair with the innermost beginObject, because it pops the flag that call pushed.
void JsonWriter::endObject() {
    out_ << '}';
    first_.pop_back();
}

void JsonWriter::beginArray() {
    separate();
    out_ << '[';
    first_.push_back(true);
}

void JsonWriter::endArray() {
    out_ << ']';
    first_.pop_back();
}

void JsonWriter::key(std::string_view name) {
    separate();
    out_ << jsonString(name) << ':';
    // Makes the next value skip its comma.
    afterKey_ = true;
}

void JsonWriter::string(std::string_view bytes) {
    separate();
    out_ << jsonString(bytes);
}

void JsonWriter::number(std::uint64_t value) {
    separate();
    out_ << value;
}

void JsonWriter::boolean(bool value) {
    separate();
    out_ << (value ? "true" : "false");
}

void JsonWriter::null() {
    separate();
    out_ << "null";
}

void JsonWriter::strings(const std::vector<std::string>& values) {
    beginArray();
    for (const std::string& value : values) string(value);
    endArray();
}

}  // namespace sekinfo
