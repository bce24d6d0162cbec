// A small writer of one JSON object per line. Strings are byte strings: valid UTF-8 passes
// through, every other byte from 0x80 up is taken as Latin-1 and written as \u00XX, so that any
// creator text or file name gives valid JSON.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace sekinfo {

class JsonWriter {
public:
    explicit JsonWriter(std::ostream& out) : out_(out) {}

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();
    // Names the next value inside an object.
    void key(std::string_view name);
    void string(std::string_view bytes);
    void number(std::uint64_t value);
    void boolean(bool value);
    void null();
    void strings(const std::vector<std::string>& values);
    // An array of the numbers of any range: sector IDs, sizes, lengths.
    template <typename Numbers>
    void numbers(const Numbers& values) {
        beginArray();
        for (const auto value : values) number(value);
        endArray();
    }
    // A key and its value, the way most of a report is written.
    void numberField(std::string_view name, std::uint64_t value) {
        key(name);
        number(value);
    }
    void stringField(std::string_view name, std::string_view bytes) {
        key(name);
        string(bytes);
    }
    void booleanField(std::string_view name, bool value) {
        key(name);
        boolean(value);
    }

private:
    void separate();

    std::ostream& out_;
    std::vector<bool> first_;  // per open object or array: nothing written in it yet
    bool afterKey_ = false;
};

// The JSON text of a byte string, quotes included.
[[nodiscard]] std::string jsonString(std::string_view bytes);

}  // namespace sekinfo
