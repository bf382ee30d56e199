// The compact JSON writer.
#include <charconv>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/error.hpp"
#include "foundation/json.hpp"

namespace foundation::json {
namespace {

// For each byte: 0 when it is copied unchanged, 'u' for \u00xx, 'x' for a byte >= 0x80 (checked
// as UTF-8), else the letter of its short escape.
struct EscapeTable {
  // Entries stay 0 for 0x20 to 0x7F apart from the quote and the backslash, so plain ASCII text
  // takes the short path in append_quoted.
  char code[256] = {};
  constexpr EscapeTable() {
    for (int c = 0; c < 0x20; ++c) code[c] = 'u';
    for (int c = 0x80; c < 0x100; ++c) code[c] = 'x';
    code[int{'"'}] = '"';
    code[int{'\\'}] = '\\';
    // These must follow the control-code loop, since they overwrite the 'u' it stored for the same
    // bytes.
    code[int{'\b'}] = 'b';
    code[int{'\f'}] = 'f';
    code[int{'\n'}] = 'n';
    code[int{'\r'}] = 'r';
    code[int{'\t'}] = 't';
  }
};
constexpr EscapeTable kEscape;

// Length of the well-formed UTF-8 sequence starting at `p` (a byte >= 0x80), or minus the length
// of its maximal invalid subpart: the longest prefix that could still begin a well-formed
// sequence, at least one byte.
int utf8_sequence(const unsigned char* p, const unsigned char* end) {
  unsigned char lead = *p;
  int length;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    // After E0 a second byte below A0 would be overlong; after ED one above 9F would encode a
    // surrogate.
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    // The same for four bytes: F0 with less than 90 is overlong, F4 with more than 8F passes
    // U+10FFFF.
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return -1;
  }
  for (int i = 1; i < length; ++i) {
    // The end test comes first so that p[i] is not read past the text. E2 82 followed by 'A' fails
    // at i = 2 and returns -2, which leaves the 'A' to be read on its own.
    if (p + i == end || p[i] < low || p[i] > high) return -i;
    low = 0x80;
    high = 0xBF;
  }
  return length;
}

// Bytes that need no change are gathered into a run and appended in one go; the run is flushed
// only before an escape or a replacement, and once more at the end.
void append_quoted(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + s.size() + 2);
  out += '"';
  auto* p = reinterpret_cast<const unsigned char*>(s.data());
  auto* end = p + s.size();
  auto* run = p;  // start of the bytes not yet copied
  while (p != end) {
    char code = kEscape.code[*p];
    if (code == 0) {
      ++p;
      continue;
    }
    if (code == 'x') {
      int n = utf8_sequence(p, end);
      if (n > 0) {
        p += n;
        continue;
      }
      out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
      // One U+FFFD stands for each invalid subpart. Since -n is at least 1 the loop moves on, and
      // the new run starts behind the dropped bytes.
      out += "\xEF\xBF\xBD";
      p += -n;
      run = p;
      continue;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    if (code == 'u') {
      char esc[] = {'\\', 'u', '0', '0', kHex[*p >> 4], kHex[*p & 0xF]};
      out.append(esc, sizeof esc);
    } else {
      char esc[] = {'\\', code};
      out.append(esc, sizeof esc);
    }
    run = ++p;
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
  out += '"';
}

// Shortest round-trip text of a finite double: "1.0", "0.1", "1e20", "1e-7", "-0.0".
void append_double(std::string& out, double d) {
  char buf[32];
  // Without a format argument to_chars picks the shorter of fixed and scientific notation. No
  // shortest double needs 32 characters, so the error code is left unread.
  char* last = std::to_chars(buf, buf + sizeof buf, d).ptr;
  std::string_view s(buf, static_cast<std::size_t>(last - buf));
  std::size_t e = s.find('e');
  if (e == std::string_view::npos) {
    out += s;
    if (s.find('.') == std::string_view::npos) out += ".0";
    return;
  }
  // to_chars writes the exponent as e+20 or e-07.
  out += s.substr(0, e + 1);
  // The minus is kept, a plus is dropped and leading zeros go, so e-07 ends as e-7 and e+20 as
  // e20.
  std::string_view exponent = s.substr(e + 1);
  if (exponent[0] == '-') out += '-';
  if (exponent[0] == '-' || exponent[0] == '+') exponent.remove_prefix(1);
  while (exponent.size() > 1 && exponent[0] == '0') exponent.remove_prefix(1);
  out += exponent;
}

template <class Int>
void append_integer(std::string& out, Int n) {
  char buf[24];
  char* last = std::to_chars(buf, buf + sizeof buf, n).ptr;
  out.append(buf, static_cast<std::size_t>(last - buf));
}

}  // namespace

// Each method that writes the text of a value calls this first: it checks that a value may stand
// here and writes the comma between array items. In an object the comma has already been written
// by key().
void Writer::before_value() {
  if (open_.empty()) {
    if (done_) fatal("json::Writer: a second top-level value");
    done_ = true;
    return;
  }
  if (open_.back() == '{') {
    if (!after_key_) fatal("json::Writer: a value inside an object without a key");
    after_key_ = false;
    return;
  }
  if (!first_) out_ += ',';
  first_ = false;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

Writer& Writer::boolean(bool b) {
  before_value();
  out_ += b ? "true" : "false";
  return *this;
}

Writer& Writer::integer(std::int64_t n) {
  before_value();
  append_integer(out_, n);
  return *this;
}

Writer& Writer::unsigned_integer(std::uint64_t n) {
  before_value();
  append_integer(out_, n);
  return *this;
}

Writer& Writer::number(double d) {
  before_value();
  if (std::isfinite(d)) {
    append_double(out_, d);
  } else {
    out_ += "null";
  }
  return *this;
}

Writer& Writer::string(std::string_view s) {
  before_value();
  append_quoted(out_, s);
  return *this;
}

Writer& Writer::begin_object() {
  before_value();
  out_ += '{';
  open_ += '{';
  first_ = true;
  return *this;
}

Writer& Writer::end_object() {
  if (open_.empty() || open_.back() != '{') fatal("json::Writer: end_object without begin_object");
  if (after_key_) fatal("json::Writer: end_object after a key without a value");
  out_ += '}';
  open_.pop_back();
  // One flag serves all levels: the closed container was itself a value of its parent, so the
  // parent is no longer empty.
  first_ = false;
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_ += '[';
  open_ += '[';
  first_ = true;
  return *this;
}

Writer& Writer::end_array() {
  // No after_key_ test is needed here: begin_array clears the flag through before_value, and key()
  // refuses to set it inside an array.
  if (open_.empty() || open_.back() != '[') fatal("json::Writer: end_array without begin_array");
  out_ += ']';
  open_.pop_back();
  first_ = false;
  return *this;
}

Writer& Writer::key(std::string_view k) {
  if (open_.empty() || open_.back() != '{') fatal("json::Writer: a key outside an object");
  if (after_key_) fatal("json::Writer: a key after a key");
  if (!first_) out_ += ',';
  first_ = false;
  append_quoted(out_, k);
  out_ += ':';
  after_key_ = true;
  return *this;
}

// The text goes in unescaped, so the caller must pass exactly one complete JSON value.
Writer& Writer::raw(std::string_view json) {
  before_value();
  out_ += json;
  return *this;
}

Writer& Writer::value(const Value& v) {
  switch (v.type) {
    case Type::Null:
      return null();
    case Type::Bool:
      return boolean(v.boolean);
    case Type::Number:
      if (v.text.empty()) fatal("json::Writer: number value without a lexeme");
      // The stored text is emitted as it is, so a number such as 1.10 keeps its digits instead of
      // passing through a double.
      return raw(v.text);
    case Type::String:
      return string(v.text);
    case Type::Array:
      begin_array();
      for (const Value& item : v.items) value(item);
      return end_array();
    case Type::Object:
      begin_object();
      for (const Member& m : v.members) key(m.first).value(m.second);
      return end_object();
  }
  fatal("json::Writer: value of unknown type");
}

Writer& Writer::string_or_null(const std::optional<std::string>& s) {
  return s ? string(*s) : null();
}

std::string quote(std::string_view s) {
  std::string out;
  append_quoted(out, s);
  return out;
}

std::string write(const Value& v) {
  return Writer().value(v).take();
}

}  // namespace foundation::json
