// Recursive descent over RFC 8259 JSON; any deviation gives no value.
#include "json_reader.hpp"

#include <cstdlib>

namespace testing_support {
namespace {

// Keeps one position in the text. Each parse method starts there, moves it past what it accepted,
// and returns none at the first deviation, which its callers pass straight up.
class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}

    // Anything after the value other than white space makes the whole document fail, so "1 2"
    // gives none.
    std::optional<JsonValue> document() {
        auto value = parseValue();
        skipBlanks();
        if (!value || at_ != text_.size()) return std::nullopt;
        return value;
    }

private:
    // Only JSON's four white-space characters count.
    void skipBlanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
    }
    // Skips white space first, so a punctuation mark is matched even when blanks come before it.
    bool take(char c) {
        skipBlanks();
        if (at_ < text_.size() && text_[at_] == c) {
            ++at_;
            return true;
        }
        return false;
    }
    // Does not skip white space; parseValue has already done so.
    bool literal(std::string_view word) {
        if (text_.substr(at_, word.size()) != word) return false;
        at_ += word.size();
        return true;
    }

    std::optional<JsonValue> parseValue() {
        skipBlanks();
        if (at_ >= text_.size()) return std::nullopt;
        JsonValue value;
        const char c = text_[at_];
        if (c == '{') return parseObject();
        if (c == '[') return parseArray();
        if (c == '"') {
            auto text = parseString();
            if (!text) return std::nullopt;
            value.type = JsonValue::Type::String;
            value.string = *text;
            return value;
        }
        // After true or false the last two characters tell them apart: true ends in "ue", false in
        // "se".
        if (literal("true") || literal("false")) {
            value.type = JsonValue::Type::Boolean;
            value.boolean = text_[at_ - 1] == 'e' && text_[at_ - 2] == 'u';
            return value;
        }
        // A default JsonValue already has type Null.
        if (literal("null")) return value;
        return parseNumber();
    }

    // Accepts integers only: an optional minus, then digits with no leading zero. -0 and 42 pass;
    // 012, a lone minus, 1.5 and 1e3 give none.
    std::optional<JsonValue> parseNumber() {
        const std::size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        const std::size_t digits = at_;
        while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9') ++at_;
        if (at_ == digits || (text_[digits] == '0' && at_ - digits > 1)) return std::nullopt;
        if (at_ < text_.size() && (text_[at_] == '.' || text_[at_] == 'e' || text_[at_] == 'E')) return std::nullopt;
        JsonValue value;
        value.type = JsonValue::Type::Number;
        // strtod reads a copy because the view is not null-terminated. The result is a double, so
        // integers beyond 2^53 lose precision.
        value.number = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
        return value;
    }

    // Encodes a code point as 1 to 4 UTF-8 bytes: 0xE9 becomes 0xC3 0xA9, and 0x20AC becomes 0xE2
    // 0x82 0xAC.
    static void appendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }

    // Reads exactly four hex digits of either case, moving past each one it reads, and fails at
    // the first character that is not hex.
    std::optional<unsigned> hex4() {
        if (at_ + 4 > text_.size()) return std::nullopt;
        unsigned code = 0;
        for (int i = 0; i < 4; ++i) {
            const char h = text_[at_++];
            code <<= 4;
            if (h >= '0' && h <= '9') code |= static_cast<unsigned>(h - '0');
            else if (h >= 'a' && h <= 'f') code |= static_cast<unsigned>(h - 'a' + 10);
            else if (h >= 'A' && h <= 'F') code |= static_cast<unsigned>(h - 'A' + 10);
            else return std::nullopt;
        }
        return code;
    }

    // The quote is taken with take(), so blanks before it are skipped. Raw control characters
    // below 0x20 are refused, and text that ends before the closing quote gives none.
    std::optional<std::string> parseString() {
        if (!take('"')) return std::nullopt;
        std::string out;
        while (at_ < text_.size()) {
            const auto c = static_cast<unsigned char>(text_[at_++]);
            if (c == '"') return out;
            if (c < 0x20) return std::nullopt;
            if (c != '\\') {
                out += static_cast<char>(c);
                continue;
            }
            if (at_ >= text_.size()) return std::nullopt;
            const char e = text_[at_++];
            switch (e) {
            case '"': out += '"'; break;
            case '\\': out += '\\'; break;
            case '/': out += '/'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            case 'u': {
                const auto code = hex4();
                // Any escape in the surrogate range is refused, so a pair written as two u-escapes
                // fails, and every accepted code is below 0x10000.
                if (!code || (*code >= 0xD800 && *code <= 0xDFFF)) return std::nullopt;
                appendUtf8(out, *code);
                break;
            }
            default: return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::optional<JsonValue> parseArray() {
        JsonValue value;
        value.type = JsonValue::Type::Array;
        // The bracket is known to be there, since parseValue chose this method on seeing it.
        take('[');
        if (take(']')) return value;
        do {
            // A trailing comma fails here, because a closing bracket is not a value.
            auto item = parseValue();
            if (!item) return std::nullopt;
            value.array.push_back(std::move(*item));
        } while (take(','));
        if (!take(']')) return std::nullopt;
        return value;
    }

    std::optional<JsonValue> parseObject() {
        JsonValue value;
        value.type = JsonValue::Type::Object;
        take('{');
        if (take('}')) return value;
        do {
            skipBlanks();
            auto name = parseString();
            if (!name || !take(':')) return std::nullopt;
            auto item = parseValue();
            // A repeated member name makes the whole object fail rather than keeping either value.
            if (!item || value.object.count(*name)) return std::nullopt;
            value.object.emplace(*name, std::move(*item));
        } while (take(','));
        if (!take('}')) return std::nullopt;
        return value;
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

}  // namespace

// Any name not found, including on a value that is not an object, gives one shared static null
// that stays valid for the life of the program.
const JsonValue& JsonValue::operator[](const std::string& name) const {
    static const JsonValue kNull;
    const auto found = object.find(name);
    return found == object.end() ? kNull : found->second;
}

// Items that are not strings give empty strings.
std::vector<std::string> JsonValue::strings() const {
    std::vector<std::string> values;
    for (const JsonValue& item : array) values.push_back(item.string);
    return values;
}

std::optional<JsonValue> parseJson(std::string_view text) { return Reader(text).document(); }

}  // namespace testing_support
