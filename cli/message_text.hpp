// Filling the argument slots of a program's message texts.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace cli {

// `text` with "%1" replaced by `first` and "%2" by `second`; the arguments are put in as they
// are, never searched for slots themselves.
[[nodiscard]] std::string fillIn(std::string_view text, std::string_view first = {}, std::string_view second = {});

// The same with "%1" to "%9" replaced by the values in order; a slot with no value stays as it is.
[[nodiscard]] std::string fillIn(std::string_view text, std::span<const std::string_view> values);

}  // namespace cli
