// Text helpers of the rename planners. Internal.
#pragma once

#include <string>
#include <string_view>

namespace file_tools::text {

// `s` with every occurrence of `from` (non-empty), found left to right without overlap,
// replaced by `to`.
std::string replace_all(std::string_view s, std::string_view from, std::string_view to);

// The code points [first, last) of `s` as bytes; positions past the end are clipped.
std::string_view code_points(std::string_view s, std::size_t first, std::size_t last);

}  // namespace file_tools::text
