// Percent escapes ("%XX") of URLs and URI lists.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation::percent {

// The byte of the escape at the start of `s` ("%" and two hex digits of either case); nothing
// when `s` does not start with one.
std::optional<char> escape_at(std::string_view s);

// `s` with every escape decoded; a "%" without two hex digits after it stays as it is.
std::string decode(std::string_view s);

}  // namespace foundation::percent
