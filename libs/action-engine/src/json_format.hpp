// Re-writing one JSON value, indented or compact (internal).
#pragma once

#include <string>
#include <string_view>

namespace action_engine::detail {

enum class JsonStyle { Pretty, Compact };

// Reads `text` (trimmed) as exactly one JSON value and writes it again: members in input
// order, a repeated key at its first position with its last value, numbers written anew.
// Throws TextError (Invalid) "not valid JSON: {reader's message}".
std::string format_json(std::string_view text, JsonStyle style);

}  // namespace action_engine::detail
