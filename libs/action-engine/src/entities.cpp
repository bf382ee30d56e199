/*
 * Replaces character references in text with the characters they stand for, in one pass from left
 * to right. At each "&" the syntax is checked first, then the body is looked up as a hexadecimal
 * number, a decimal number or a name. Plain stretches between references are copied in bulk.
 */
#include <cstdint>
#include <optional>
#include <string>

#include "action_engine/convert.hpp"
#include "foundation/utf8.hpp"

namespace action_engine::convert {

namespace {

std::optional<char32_t> named(std::string_view name) {
  struct Entry {
    std::string_view name;
    char32_t cp;
  };
  static constexpr Entry kNames[] = {
      {"amp", U'&'},         {"lt", U'<'},         {"gt", U'>'},         {"quot", U'"'},
      {"apos", U'\''},       {"nbsp", U' '},       {"copy", U'\u00A9'},  {"reg", U'\u00AE'},
      {"euro", U'\u20AC'},   {"bull", U'\u2022'},  {"ndash", U'\u2013'}, {"mdash", U'\u2014'},
      {"hellip", U'\u2026'}, {"laquo", U'\u00AB'}, {"raquo", U'\u00BB'},
  };
  for (const Entry& e : kNames) {
    if (e.name == name) return e.cp;
  }
  return std::nullopt;
}

// The scalar value that `digits` spell in `base`; nullopt beyond 32 bits, for a surrogate or
// above U+10FFFF.
std::optional<char32_t> numeric(std::string_view digits, std::uint32_t base) {
  // 64 bits hold the next step before the check: n is at most 0xFFFFFFFF, and times 16 plus 15
  // still fits. The early return keeps long digit strings from wrapping round to a valid value.
  std::uint64_t n = 0;
  for (char c : digits) {
    std::uint32_t d = (c >= '0' && c <= '9')   ? static_cast<std::uint32_t>(c - '0')
                      : (c >= 'a' && c <= 'f') ? static_cast<std::uint32_t>(c - 'a' + 10)
                                               : static_cast<std::uint32_t>(c - 'A' + 10);
    n = n * base + d;
    if (n > 0xFFFFFFFFu) return std::nullopt;
  }
  if (n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(n);
}

// The length of the reference "&#xHEX;", "&#DIGITS;" or "&NAME;" (ASCII letters) at the start of
// `s`, and the body between "&" and ";"; 0 when none stands there.
std::size_t reference_at(std::string_view s, std::string_view& body) {
  auto run = [&](std::size_t from, auto in_class) {
    std::size_t i = from;
    while (i < s.size() && in_class(s[i])) ++i;
    // Gives the index just past ";", or 0 when the class matched nothing or something else follows
    // it.
    return i > from && i < s.size() && s[i] == ';' ? i + 1 : 0;
  };
  auto hex = [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  };
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  auto letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
  std::size_t end = 0;
  // The "x" must be lower case: "&#X41;" fails all three forms and stays as written.
  if (s.size() > 2 && s[1] == '#' && s[2] == 'x') end = run(3, hex);
  if (end == 0 && s.size() > 1 && s[1] == '#') end = run(2, digit);
  if (end == 0) end = run(1, letter);
  // end counts both "&" and ";": "&#65;" has end 5 and the body "#65".
  if (end != 0) body = s.substr(1, end - 2);
  return end;
}

}  // namespace

std::string decode_entities(std::string_view text) {
  std::size_t amp = text.find('&');
  if (amp == std::string_view::npos) return std::string(text);
  std::string out;
  // Enough for the whole result: a reference that decodes takes at least four bytes, and a
  // character in UTF-8 at most four.
  out.reserve(text.size());
  // Everything in text before this index has already been written to out.
  std::size_t copied = 0;
  for (; amp != std::string_view::npos; amp = text.find('&', amp + 1)) {
    std::string_view body;
    const std::size_t length = reference_at(text.substr(amp), body);
    // copied stays put, so this "&" goes out with the next plain stretch.
    if (length == 0) continue;
    std::optional<char32_t> cp;
    if (body.substr(0, 2) == "#x") {
      cp = numeric(body.substr(2), 16);
    } else if (body[0] == '#') {
      cp = numeric(body.substr(1), 10);
    } else {
      cp = named(body);
    }
    out.append(text.substr(copied, amp - copied));
    if (cp) {
      foundation::utf8::append(out, *cp);
    } else {
      out.append(text.substr(amp, length));
    }
    copied = amp + length;
    // The loop step searches from amp + 1, which is then copied. What was written is not scanned
    // again, so "&amp;lt;" becomes "&lt;" and not "<".
    amp = copied - 1;
  }
  out.append(text.substr(copied));
  return out;
}

}  // namespace action_engine::convert
