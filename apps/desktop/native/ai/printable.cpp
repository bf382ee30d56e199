#include "ai/printable.hpp"

#include "foundation/utf8.hpp"

namespace vorlix::ai {

std::string printable(std::string_view text) {
  namespace utf8 = foundation::utf8;
  const std::string repaired = utf8::valid(text) ? std::string(text) : utf8::lossy(text);
  std::string out;
  out.reserve(repaired.size());
  for (std::size_t i = 0; i < repaired.size();) {
    const std::size_t start = i;
    const char32_t cp = utf8::next(repaired, i);
    if (cp == U'\t' || cp == U'\n' || cp == U'\r') {
      out += ' ';
    } else if (cp >= 0x20 && (cp < 0x7F || cp > 0x9F)) {
      out.append(repaired, start, i - start);
    }
  }
  return out;
}

}  // namespace vorlix::ai
