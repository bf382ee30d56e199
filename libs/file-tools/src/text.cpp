/*
 * Replaces and slices UTF-8 text for the rename planners, returning code-point slices as views
 * into the caller's string.
 */
#include "text.hpp"

#include "foundation/utf8.hpp"

namespace file_tools::text {

std::string replace_all(std::string_view s, std::string_view from, std::string_view to) {
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = s.find(from, pos);
    if (hit == std::string_view::npos) break;
    out.append(s, pos, hit - pos);
    out += to;
    pos = hit + from.size();
  }
  out.append(s, pos);
  return out;
}

std::string_view code_points(std::string_view s, std::size_t first, std::size_t last) {
  std::size_t a = foundation::utf8::byte_offset(s, first);
  // A reversed range gives an empty view; otherwise `b - a` could wrap around.
  std::size_t b = last <= first ? a : foundation::utf8::byte_offset(s, last);
  return s.substr(a, b - a);
}

}  // namespace file_tools::text
