/*
 * Collects lines as views into the text, which must outlive them.
 */
#include "lines.hpp"

#include <algorithm>

namespace action_engine::detail {

std::vector<std::string_view> split_lines(std::string_view text) {
  std::vector<std::string_view> lines;
  // The extra one covers a last line without "\n".
  lines.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
  for_each_line(text, [&](std::string_view line, std::size_t) { lines.push_back(line); });
  return lines;
}

}  // namespace action_engine::detail
