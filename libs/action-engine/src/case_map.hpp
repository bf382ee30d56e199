// Case mapping with an ASCII fast path (internal).
#pragma once

#include <string>
#include <string_view>

namespace action_engine::detail {

// Full case mappings of the whole text (ß -> SS; final sigma when lowering). Plain ASCII text,
// whose mapping is fixed, skips the Unicode tables.
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

}  // namespace action_engine::detail
