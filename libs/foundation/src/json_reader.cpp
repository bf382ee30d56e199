// The strict JSON reader: one pass over the text, recursion bounded by the nesting limit, either
// building values or telling a handler what it reads.
#include <climits>
#include <cmath>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include <vector>

#include "foundation/json.hpp"
#include "json_number.hpp"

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

// Where a token was read: the offset of its first byte, and the line and column of its last.
struct Place {
  std::size_t at = 0;
  int line = 0;
  int column = 0;
};

// The one reader behind parse() and scan(). It checks everything and tells `Sink` what it finds:
//   null(Place), boolean(bool, Place), number(lexeme, NumberKind, Place),
//   string(std::string& text, Place)  (the sink may take the text),
//   begin_array(at), end_array(Place), begin_object(at), key(std::string& name, at),
//   end_object(Place).
template <class Sink>
class Reader {
 public:
  Reader(std::string_view text, Sink& sink)
      : begin_(text.data()),
        p_(text.data()),
        end_(text.data() + text.size()),
        line_start_(p_),
        sink_(sink) {}

  void document() {
    skip_whitespace();
    value();
    skip_whitespace();
    if (p_ != end_) fail_at(p_, "trailing characters");
  }

  // One value starting at byte `offset`; what follows it is not looked at.
  void value_at(std::size_t offset) {
    p_ = begin_ + offset;
    line_start_ = p_;
    skip_whitespace();
    value();
  }

 private:
  [[noreturn]] void fail_at(const char* at, const char* message) {
    throw Error(message, line_, clamp_int(at - line_start_ + 1));
  }
  // At the end of the input the position is that of the last byte read.
  [[noreturn]] void fail_eof(const char* message) {
    throw Error(message, line_, clamp_int(end_ - line_start_));
  }
  Place place(const char* first, const char* last) const {
    return {static_cast<std::size_t>(first - begin_), line_, clamp_int(last - line_start_ + 1)};
  }
  std::size_t offset(const char* at) const { return static_cast<std::size_t>(at - begin_); }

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
  void value() {
    if (p_ == end_) fail_eof("EOF while parsing a value");
    const char* first = p_;
    switch (*p_) {
      case 'n':
        literal("null");
        sink_.null(place(first, p_ - 1));
        return;
      case 't':
        literal("true");
        sink_.boolean(true, place(first, p_ - 1));
        return;
      case 'f':
        literal("false");
        sink_.boolean(false, place(first, p_ - 1));
        return;
      case '"': {
        text_.clear();
        const char* last = string(text_);
        sink_.string(text_, place(first, last));
        return;
      }
      case '[':
        array();
        return;
      case '{':
        object();
        return;
      default:
        if (*p_ == '-' || is_digit(*p_)) {
          number();
          return;
        }
        fail_at(p_, "expected value");
    }
  }

  void literal(std::string_view word) {
    for (char expected : word) {
      if (p_ == end_) fail_eof("EOF while parsing a value");
      if (*p_ != expected) fail_at(p_, "expected value");
      ++p_;
    }
  }

  void number() {
    const char* start = p_;
    NumberKind kind = NumberKind::Unsigned;
    if (*p_ == '-') {
      kind = NumberKind::Negative;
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
      kind = NumberKind::Float;
      ++p_;
      digits();
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      kind = NumberKind::Float;
      ++p_;
      if (p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      digits();
    }
    std::string_view lexeme(start, static_cast<std::size_t>(p_ - start));
    // Only a fraction, an exponent or a very long integer can leave the range of a double.
    if (kind == NumberKind::Float || lexeme.size() > 300) {
      if (std::isinf(number_value(lexeme))) fail_at(p_ - 1, "number out of range");
    }
    sink_.number(lexeme, kind, place(start, p_ - 1));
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

  void array() {
    const char* first = p_;
    enter();
    sink_.begin_array(offset(first));
    skip_whitespace();
    if (p_ == end_) fail_eof("EOF while parsing a list");
    if (*p_ != ']') {
      for (;;) {
        value();
        skip_whitespace();
        if (p_ == end_) fail_eof("EOF while parsing a list");
        if (*p_ == ']') break;
        if (*p_ != ',') fail_at(p_, "expected `,` or `]`");
        ++p_;
        skip_whitespace();
        if (p_ != end_ && *p_ == ']') fail_at(p_, "trailing comma");
      }
    }
    sink_.end_array(place(first, p_));
    ++p_;
    --depth_;
  }

  void object() {
    const char* first = p_;
    enter();
    sink_.begin_object(offset(first));
    skip_whitespace();
    if (p_ == end_) fail_eof("EOF while parsing an object");
    if (*p_ != '}') {
      for (;;) {
        if (*p_ != '"') fail_at(p_, "key must be a string");
        const char* key_at = p_;
        text_.clear();
        string(text_);
        sink_.key(text_, offset(key_at));
        skip_whitespace();
        if (p_ == end_) fail_eof("EOF while parsing an object");
        if (*p_ != ':') fail_at(p_, "expected `:`");
        ++p_;
        skip_whitespace();
        value();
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
    sink_.end_object(place(first, p_));
    ++p_;
    --depth_;
  }

  const char* begin_;
  const char* p_;
  const char* end_;
  const char* line_start_;
  Sink& sink_;
  std::string text_;  // the string being read, reused
  int line_ = 1;
  int depth_ = 0;
};

// Builds the Value tree of parse(): open containers on a stack, each value added to the one
// below it when complete.
class Builder {
 public:
  Value take() { return std::move(root_); }

  void null(Place p) { add(Value::null(), p); }
  void boolean(bool b, Place p) { add(Value::of_bool(b), p); }
  void number(std::string_view lexeme, NumberKind kind, Place p) {
    Value v;
    v.type = Type::Number;
    v.number_kind = kind;
    v.text.assign(lexeme);
    add(std::move(v), p);
  }
  void string(std::string& text, Place p) { add(Value::of_string(std::move(text)), p); }
  void begin_array(std::size_t) { open_.push_back(Value::array()); }
  void begin_object(std::size_t) { open_.push_back(Value::object()); }
  void key(std::string& name, std::size_t) { keys_.push_back(std::move(name)); }
  void end_array(Place p) { close(p); }
  void end_object(Place p) { close(p); }

 private:
  void close(Place p) {
    Value v = std::move(open_.back());
    open_.pop_back();
    add(std::move(v), p);
  }
  void add(Value v, Place p) {
    v.line = p.line;
    v.column = p.column;
    if (open_.empty()) {
      root_ = std::move(v);
    } else if (Value& parent = open_.back(); parent.type == Type::Array) {
      parent.items.push_back(std::move(v));
    } else {
      parent.members.emplace_back(std::move(keys_.back()), std::move(v));
      keys_.pop_back();
    }
  }

  Value root_;
  std::vector<Value> open_;
  std::vector<std::string> keys_;  // the key of each open object's member being read
};

// Hands what the reader finds to a Handler.
class Forwarder {
 public:
  explicit Forwarder(Handler& h) : h_(h) {}
  void null(Place p) { h_.null(p.at); }
  void boolean(bool b, Place p) { h_.boolean(b, p.at); }
  void number(std::string_view lexeme, NumberKind kind, Place p) { h_.number(lexeme, kind, p.at); }
  void string(std::string& text, Place p) { h_.string(text, p.at); }
  void begin_array(std::size_t at) { h_.begin_array(at); }
  void begin_object(std::size_t at) { h_.begin_object(at); }
  void key(std::string& name, std::size_t at) { h_.key(name, at); }
  void end_array(Place) { h_.end_array(); }
  void end_object(Place) { h_.end_object(); }

 private:
  Handler& h_;
};

}  // namespace

Value parse(std::string_view text) {
  Builder builder;
  Reader<Builder>(text, builder).document();
  return builder.take();
}

void scan(std::string_view text, Handler& handler) {
  Forwarder forward(handler);
  Reader<Forwarder>(text, forward).document();
}

void scan_value(std::string_view text, std::size_t offset, Handler& handler) {
  Forwarder forward(handler);
  Reader<Forwarder>(text, forward).value_at(offset);
}

}  // namespace foundation::json
