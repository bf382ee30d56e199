// The strict JSON reader: one pass over the text, recursion bounded by the nesting limit.
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "foundation/json.hpp"

namespace foundation::json {
namespace {

constexpr int kMaxDepth = 128;

int clamp_int(std::ptrdiff_t n) {
  return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void append_utf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// Bytes that a string copies unchanged without a closer look: printable ASCII but `"` and `\`.
struct PlainTable {
  bool plain[256] = {};
  constexpr PlainTable() {
    for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
  }
};
constexpr PlainTable kPlain;

class Reader {
 public:
  explicit Reader(std::string_view text)
      : p_(text.data()), end_(text.data() + text.size()), line_start_(p_) {}

  Value document() {
    skip_whitespace();
    Value v = value();
    skip_whitespace();
    if (p_ != end_) fail_at(p_, "trailing characters");
    return v;
  }

 private:
  [[noreturn]] void fail_at(const char* at, const char* message) {
    throw Error(message, line_, clamp_int(at - line_start_ + 1));
  }
  // At the end of the input the position is that of the last byte read.
  [[noreturn]] void fail_eof(const char* message) {
    throw Error(message, line_, clamp_int(end_ - line_start_));
  }
  void ends_at(Value& v, const char* last) {
    v.line = line_;
    v.column = clamp_int(last - line_start_ + 1);
  }

  void skip_whitespace() {
    while (p_ != end_) {
      char c = *p_;
      if (c == ' ' || c == '\t' || c == '\r') {
        ++p_;
      } else if (c == '\n') {
        ++p_;
        if (line_ < INT_MAX) ++line_;
        line_start_ = p_;
      } else {
        break;
      }
    }
  }

  // Expects whitespace to be skipped already.
  Value value() {
    if (p_ == end_) fail_eof("EOF while parsing a value");
    switch (*p_) {
      case 'n':
        return literal("null", Value::null());
      case 't':
        return literal("true", Value::of_bool(true));
      case 'f':
        return literal("false", Value::of_bool(false));
      case '"': {
        Value v;
        v.type = Type::String;
        ends_at(v, string(v.text));
        return v;
      }
      case '[':
        return array();
      case '{':
        return object();
      default:
        if (*p_ == '-' || is_digit(*p_)) return number();
        fail_at(p_, "expected value");
    }
  }

  Value literal(std::string_view word, Value v) {
    for (char expected : word) {
      if (p_ == end_) fail_eof("EOF while parsing a value");
      if (*p_ != expected) fail_at(p_, "expected value");
      ++p_;
    }
    ends_at(v, p_ - 1);
    return v;
  }

  Value number() {
    const char* start = p_;
    Value v;
    v.type = Type::Number;
    v.number_kind = NumberKind::Unsigned;
    if (*p_ == '-') {
      v.number_kind = NumberKind::Negative;
      ++p_;
    }
    if (p_ == end_) fail_eof("EOF while parsing a value");
    if (*p_ == '0') {
      ++p_;
      if (p_ != end_ && is_digit(*p_)) fail_at(p_, "invalid number");
    } else if (is_digit(*p_)) {
      while (p_ != end_ && is_digit(*p_)) ++p_;
    } else {
      fail_at(p_, "invalid number");
    }
    if (p_ != end_ && *p_ == '.') {
      v.number_kind = NumberKind::Float;
      ++p_;
      digits();
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      v.number_kind = NumberKind::Float;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      digits();
    }
    v.text.assign(start, p_);
    ends_at(v, p_ - 1);
    // Only a fraction, an exponent or a very long integer can leave the range of a double.
    if (v.number_kind == NumberKind::Float || v.text.size() > 300) {
      if (std::isinf(as_f64(v))) fail_at(p_ - 1, "number out of range");
    }
    return v;
  }

  // One or more digits of a fraction or an exponent.
  void digits() {
    if (p_ == end_) fail_eof("EOF while parsing a value");
    if (!is_digit(*p_)) fail_at(p_, "invalid number");
    while (p_ != end_ && is_digit(*p_)) ++p_;
  }

  // Reads the string starting at the opening quote into `out`; returns its closing quote.
  const char* string(std::string& out) {
    ++p_;
    const char* run = p_;
    for (;;) {
      if (p_ == end_) fail_eof("EOF while parsing a string");
      unsigned char c = static_cast<unsigned char>(*p_);
      if (kPlain.plain[c]) {
        ++p_;
      } else if (c >= 0x80) {
        p_ = utf8_sequence(p_);
      } else {
        out.append(run, p_);
        if (c == '"') return p_++;
        if (c != '\\')
          fail_at(p_, "control character (\\u0000-\\u001F) found while parsing a string");
        escape(out);
        run = p_;
      }
    }
  }

  // Checks the well-formed UTF-8 sequence starting at `p` (a byte >= 0x80); returns its end.
  const char* utf8_sequence(const char* p) {
    auto byte = [](const char* q) { return static_cast<unsigned char>(*q); };
    unsigned char lead = byte(p);
    int length;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      fail_at(p, "invalid UTF-8");
    }
    for (int i = 1; i < length; ++i) {
      if (p + i == end_) fail_eof("EOF while parsing a string");
      unsigned char b = byte(p + i);
      if (b < low || b > high) fail_at(p + i, "invalid UTF-8");
      low = 0x80;
      high = 0xBF;
    }
    return p + length;
  }

  // At the backslash of an escape; appends what it stands for and moves past it.
  void escape(std::string& out) {
    ++p_;
    if (p_ == end_) fail_eof("EOF while parsing a string");
    char c = *p_++;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        out += c;
        return;
      case 'b':
        out += '\b';
        return;
      case 'f':
        out += '\f';
        return;
      case 'n':
        out += '\n';
        return;
      case 'r':
        out += '\r';
        return;
      case 't':
        out += '\t';
        return;
      case 'u':
        break;
      default:
        fail_at(p_ - 1, "invalid escape");
    }
    char32_t unit = hex4();
    if (unit >= 0xDC00 && unit <= 0xDFFF) fail_at(p_ - 1, "invalid unicode code point");
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      // A leading surrogate must be followed at once by the escape of a trailing one.
      for (char expected : {'\\', 'u'}) {
        if (p_ == end_) fail_eof("EOF while parsing a string");
        if (*p_ != expected) fail_at(p_, "unexpected end of hex escape");
        ++p_;
      }
      char32_t trail = hex4();
      if (trail < 0xDC00 || trail > 0xDFFF) fail_at(p_ - 1, "lone leading surrogate in hex escape");
      unit = 0x10000 + ((unit - 0xD800) << 10) + (trail - 0xDC00);
    }
    append_utf8(out, unit);
  }

  char32_t hex4() {
    char32_t unit = 0;
    for (int i = 0; i < 4; ++i) {
      if (p_ == end_) fail_eof("EOF while parsing a string");
      int d = hex_digit(*p_);
      if (d < 0) fail_at(p_, "invalid escape");
      unit = unit * 16 + static_cast<char32_t>(d);
      ++p_;
    }
    return unit;
  }

  // Nesting is bounded here, so the recursion through value() is too.
  void enter() {
    if (depth_ == kMaxDepth) fail_at(p_, "recursion limit exceeded");
    ++depth_;
    ++p_;
  }

  Value array() {
    enter();
    Value v = Value::array();
    skip_whitespace();
    if (p_ == end_) fail_eof("EOF while parsing a list");
    if (*p_ != ']') {
      for (;;) {
        v.items.push_back(value());
        skip_whitespace();
        if (p_ == end_) fail_eof("EOF while parsing a list");
        if (*p_ == ']') break;
        if (*p_ != ',') fail_at(p_, "expected `,` or `]`");
        ++p_;
        skip_whitespace();
        if (p_ != end_ && *p_ == ']') fail_at(p_, "trailing comma");
      }
    }
    ends_at(v, p_++);
    --depth_;
    return v;
  }

  Value object() {
    enter();
    Value v = Value::object();
    skip_whitespace();
    if (p_ == end_) fail_eof("EOF while parsing an object");
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"') fail_at(p_, "key must be a string");
        std::string key;
        string(key);
        skip_whitespace();
        if (p_ == end_) fail_eof("EOF while parsing an object");
        if (*p_ != ':') fail_at(p_, "expected `:`");
        ++p_;
        skip_whitespace();
        v.members.emplace_back(std::move(key), value());
        skip_whitespace();
        if (p_ == end_) fail_eof("EOF while parsing an object");
        if (*p_ == '}') break;
        if (*p_ != ',') fail_at(p_, "expected `,` or `}`");
        ++p_;
        skip_whitespace();
        if (p_ == end_) fail_eof("EOF while parsing a value");
        if (*p_ == '}') fail_at(p_, "trailing comma");
      }
    }
    ends_at(v, p_++);
    --depth_;
    return v;
  }

  const char* p_;
  const char* end_;
  const char* line_start_;
  int line_ = 1;
  int depth_ = 0;
};

}  // namespace

Value parse(std::string_view text) {
  return Reader(text).document();
}

}  // namespace foundation::json
