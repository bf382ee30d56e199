/*
 * Decodes percent escapes in one pass over the text, copying through anything that is not a '%'
 * followed by two hex digits.
 */
#include "foundation/percent.hpp"

namespace foundation::percent {

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::optional<char> escape_at(std::string_view s) {
  if (s.size() < 3 || s[0] != '%') return std::nullopt;
  const int hi = hex_value(s[1]);
  const int lo = hex_value(s[2]);
  if (hi < 0 || lo < 0) return std::nullopt;
  return static_cast<char>(hi * 16 + lo);
}

std::string decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (const std::optional<char> byte = escape_at(s.substr(i))) {
      out += *byte;
      // The loop adds the third step. Decoded bytes are not looked at again, so "%2541" becomes
      // "%41".
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

}  // namespace foundation::percent
