/*
 * Maps text to upper, lower or title case. Whole-text mapping changes pure ASCII byte by byte and
 * hands anything else to the Unicode tables. Title case walks the text once, with a flag telling
 * whether the previous character belonged to a word, and remembers the mapping of each non-ASCII
 * character it meets.
 */
#include "case_map.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>

#include "action_engine/text.hpp"
#include "foundation/unicode.hpp"
#include "foundation/utf8.hpp"

namespace action_engine {

namespace {

bool is_ascii(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

char ascii_upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
}
char ascii_lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// Mappings of single characters, looked up in the Unicode tables once per distinct character.
class CharCase {
 public:
  const std::string& upper(char32_t cp) { return get(upper_, cp, true); }
  const std::string& lower(char32_t cp) { return get(lower_, cp, false); }

 private:
  // Upper and lower need separate caches, as one character maps differently in each. The values
  // are strings because a mapping can be longer than one character.
  static const std::string& get(std::unordered_map<char32_t, std::string>& cache, char32_t cp,
                                bool up) {
    auto it = cache.find(cp);
    if (it != cache.end()) return it->second;
    std::string one;
    foundation::utf8::append(one, cp);
    std::string mapped =
        up ? foundation::unicode::to_upper(one) : foundation::unicode::to_lower(one);
    // References into an unordered_map survive later insertions, so the returned one stays valid
    // as the cache grows.
    return cache.emplace(cp, std::move(mapped)).first->second;
  }

  std::unordered_map<char32_t, std::string> upper_;
  std::unordered_map<char32_t, std::string> lower_;
};

bool is_word_char(char32_t cp) {
  if (cp < 0x80) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= '0' && cp <= '9') ||
           cp == '\'';
  }
  return cp == U'\u2019' || foundation::unicode::is_alphabetic(cp) ||
         foundation::unicode::is_numeric(cp);
}

}  // namespace

namespace detail {

std::string to_upper(std::string_view text) {
  // One non-ASCII character sends the whole text through the tables, because final sigma depends
  // on the neighbouring letters.
  if (!is_ascii(text)) return foundation::unicode::to_upper(text);
  std::string out(text);
  for (char& c : out) c = ascii_upper(c);
  return out;
}

std::string to_lower(std::string_view text) {
  if (!is_ascii(text)) return foundation::unicode::to_lower(text);
  std::string out(text);
  for (char& c : out) c = ascii_lower(c);
  return out;
}

}  // namespace detail

namespace text {

std::string title_case(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  CharCase cases;
  // Digits and apostrophes also open or continue a word: "don't" gives "Don't", "3d" stays "3d"
  // and "x-ray" gives "X-Ray".
  bool in_word = false;
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      char c = static_cast<char>(byte);
      ++i;
      if (!is_word_char(byte)) {
        in_word = false;
        out += c;
      } else {
        out += in_word ? ascii_lower(c) : ascii_upper(c);
        in_word = true;
      }
      continue;
    }
    std::size_t start = i;
    char32_t cp = foundation::utf8::next(text, i);
    if (!is_word_char(cp)) {
      in_word = false;
      // Copies the original bytes from start to i, which next has moved past the character.
      out.append(text, start, i - start);
    } else {
      // Each character is mapped alone, so the final-sigma rule cannot see its neighbours here.
      out += in_word ? cases.lower(cp) : cases.upper(cp);
      in_word = true;
    }
  }
  return out;
}

}  // namespace text

}  // namespace action_engine
