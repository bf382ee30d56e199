// The line rule shared by every line-based action (internal).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace action_engine::detail {

// The line starting at byte `start` of `text` (start < text.size()) and where the next one
// starts. The "\n" and one "\r" before it are not part of the line; a "\r" not followed by
// "\n" stays in its line.
struct LineAt {
  std::string_view line;
  std::size_t next;
};
inline LineAt line_at(std::string_view text, std::size_t start) {
  std::size_t nl = text.find('\n', start);
  if (nl == std::string_view::npos) return {text.substr(start), text.size()};
  std::size_t end = nl;
  if (end > start && text[end - 1] == '\r') --end;
  return {text.substr(start, end - start), nl + 1};
}

// Calls f(line, start) for every line in order: cut after each "\n"; a final "\n" gives no
// empty last line; "" gives no lines.
template <class F>
void for_each_line(std::string_view text, F&& f) {
  for (std::size_t start = 0; start < text.size();) {
    LineAt l = line_at(text, start);
    f(l.line, start);
    start = l.next;
  }
}

// The lines of `text` as for_each_line cuts them.
std::vector<std::string_view> split_lines(std::string_view text);

// The lines with one "\n" between them and none after the last.
template <class Lines>
std::string join_lines(const Lines& lines) {
  std::size_t size = 0;
  for (const auto& l : lines) size += std::string_view(l).size() + 1;
  std::string out;
  out.reserve(size);
  bool first = true;
  for (const auto& l : lines) {
    if (!first) out += '\n';
    out += std::string_view(l);
    first = false;
  }
  return out;
}

}  // namespace action_engine::detail
