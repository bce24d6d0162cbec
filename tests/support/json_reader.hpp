// A strict reader of one JSON text, for tests that check what a program printed as JSON.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

struct JsonValue {
    enum class Type { Null, Boolean, Number, String, Array, Object };
    Type type = Type::Null;
    bool boolean = false;
    double number = 0;
    std::string string;  // UTF-8, escapes resolved
    std::vector<JsonValue> array;
    std::map<std::string, JsonValue> object;

    // The member of an object, or a null value when there is none.
    [[nodiscard]] const JsonValue& operator[](const std::string& name) const;
    [[nodiscard]] bool has(const std::string& name) const { return object.count(name) != 0; }
    [[nodiscard]] std::vector<std::string> strings() const;
};

// None when `text` is not exactly one JSON value (white space around it allowed).
[[nodiscard]] std::optional<JsonValue> parseJson(std::string_view text);

}  // namespace testing_support
