#include "action_engine/convert.hpp"
#include "foundation/utf8.hpp"
#include "lines.hpp"

namespace action_engine::convert {

namespace {

// One line with every run of white space made one space and both ends trimmed.
void squeeze_line(std::string_view line, std::string& out) {
  bool pending_space = false;
  bool any = false;
  std::size_t i = 0;
  while (i < line.size()) {
    auto c = static_cast<unsigned char>(line[i]);
    if (c < 0x80) {
      // ASCII fast path: the ASCII White_Space characters are \t..\r and the space.
      if (c == ' ' || (c >= '\t' && c <= '\r')) {
        pending_space = any;
      } else {
        if (pending_space) out += ' ';
        pending_space = false;
        out += static_cast<char>(c);
        any = true;
      }
      ++i;
      continue;
    }
    std::size_t start = i;
    char32_t cp = foundation::utf8::next(line, i);
    if (foundation::utf8::is_white_space(cp)) {
      pending_space = any;
    } else {
      if (pending_space) out += ' ';
      pending_space = false;
      out.append(line, start, i - start);
      any = true;
    }
  }
}

}  // namespace

std::string tidy_lines(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // `out` ends with the taken lines; `kept` is its length up to the last non-empty line, so
  // empty lines at the end can be cut off at once.
  std::size_t kept = 0;
  bool taken_any = false;
  bool last_empty = false;
  for (std::string_view line : detail::split_lines(text)) {
    std::size_t mark = out.size();
    if (taken_any) out += '\n';
    std::size_t body = out.size();
    squeeze_line(line, out);
    if (out.size() > body) {
      taken_any = true;
      last_empty = false;
      kept = out.size();
    } else if (taken_any && !last_empty) {
      last_empty = true;
    } else {
      out.resize(mark);
    }
  }
  out.resize(kept);
  return out;
}

}  // namespace action_engine::convert
