/*
 * Percent-encodes text byte by byte, and decodes it through the foundation decoder with a check
 * that the result is still UTF-8.
 */
#include "foundation/percent.hpp"
#include "action_engine/convert.hpp"
#include "action_engine/error.hpp"
#include "foundation/utf8.hpp"

namespace action_engine::convert {

namespace {

bool unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string url_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // Without the unsigned cast a byte of 0x80 or above could be negative, and `c >> 4` would
    // index outside kHex. The byte 0xC3 gives "%C3".
    auto c = static_cast<unsigned char>(ch);
    if (unreserved(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

std::string url_decode(std::string_view text) {
  std::string out = foundation::percent::decode(text);
  if (!foundation::utf8::valid(out)) {
    throw TextError::invalid("decoded bytes are not valid UTF-8 text");
  }
  return out;
}

}  // namespace action_engine::convert
