#include <cstdint>
#include <optional>
#include <string>

#include "action_engine/convert.hpp"
#include "foundation/regex.hpp"
#include "foundation/utf8.hpp"

namespace action_engine::convert {

namespace {

const foundation::regex::Regex& reference() {
  static const foundation::regex::Regex compiled{R"re(&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);)re"};
  return compiled;
}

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

}  // namespace

std::string decode_entities(std::string_view text) {
  if (text.find('&') == std::string_view::npos) return std::string(text);
  return reference().replace_all(text, [](const foundation::regex::Match& m) {
    std::string_view body = m.str(1);
    std::optional<char32_t> cp;
    if (body.substr(0, 2) == "#x") {
      cp = numeric(body.substr(2), 16);
    } else if (body[0] == '#') {
      cp = numeric(body.substr(1), 10);
    } else {
      cp = named(body);
    }
    if (!cp) return std::string(m.str(0));
    std::string out;
    foundation::utf8::append(out, *cp);
    return out;
  });
}

}  // namespace action_engine::convert
