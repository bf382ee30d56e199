// Values, their descriptions in error messages, and the typed readers built on them.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "foundation/error.hpp"
#include "foundation/json.hpp"
#include "json_number.hpp"

namespace foundation::json {
namespace {

template <class Int>
std::string decimal(Int n) {
  // The longest 64-bit integers take 20 characters, so the conversion cannot run out of room.
  // to_chars writes no terminator, hence the explicit end.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

// A line of 0 or less means the position is unknown, and the message stays bare.
std::string with_position(const std::string& message, int line, int column) {
  if (line <= 0) return message;
  return message + " at line " + decimal(line) + " column " + decimal(column);
}

[[noreturn]] void fail(const Value& v, std::string message) {
  throw Error(std::move(message), v.line, v.column);
}

// Succeeds when the whole text is one integer that fits Int. Both an overflow and leftover
// characters give false, so "1.5" is rejected after its "1".
template <class Int>
bool parse_integer(const std::string& text, Int& out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// Decimal exponent of the first significant digit of a number lexeme; only its sign is used, to
// tell a number too large for a double from one too small.
long long leading_exponent(std::string_view s) {
  std::size_t i = s.empty() || s[0] != '-' ? 0 : 1;
  long long integer_digits = 0, fraction_zeros = 0;
  bool significant = false;
  for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
    if (significant || s[i] != '0') {
      significant = true;
      ++integer_digits;
    }
  }
  if (i < s.size() && s[i] == '.') {
    for (++i; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      // Once a significant digit is found, later fraction digits cannot move the leading one.
      if (significant) continue;
      if (s[i] == '0') {
        ++fraction_zeros;
      } else {
        significant = true;
      }
    }
  }
  long long exponent = 0;
  bool negative = false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
      // Stops growing after reaching a billion, so an absurdly long exponent cannot overflow the
      // sum below.
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    }
  }
  // "123e2" has three integer digits, so 2 + 2 = 4; "0.05e3" has one zero after the point, so -2 +
  // 3 = 1.
  long long lead = integer_digits > 0 ? integer_digits - 1 : -(fraction_zeros + 1);
  return lead + (negative ? -exponent : exponent);
}

}  // namespace

double number_value(std::string_view s) {
  double d = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), d);
  // On a range error from_chars still moves its pointer past the whole number, so the check for
  // leftover characters holds in that case too.
  if (r.ptr != s.data() + s.size() ||
      (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
    fatal("json: number value without a number lexeme");
  }
  if (r.ec == std::errc()) return d;
  // A range error leaves d unset and does not tell overflow from underflow: "1e400" becomes
  // infinity and "1e-400" zero. The reader relies on the infinity to reject numbers out of range.
  d = leading_exponent(s) < 0 ? 0.0 : HUGE_VAL;
  return s[0] == '-' ? -d : d;
}

namespace {

double number_value(const Value& v) {
  // The qualified name is needed, because an unqualified call would find just this overload and
  // not the one taking text.
  return foundation::json::number_value(std::string_view(v.text));
}

// A double in plain decimal notation with its shortest round-trip digits and at least one
// fractional digit: 100.0, 0.0000001, 100000000000000000000.0.
std::string plain_decimal(double d) {
  // These two must be handled first, since their text has no exponent for the code below to split
  // at.
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d < 0 ? "-inf" : "inf";
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific);
  std::string_view s(buf, static_cast<std::size_t>(r.ptr - buf));  // e.g. -9.2e+18, 1e-07
  std::string out;
  if (s[0] == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  std::size_t e = s.find('e');
  std::string digits;
  for (char c : s.substr(0, e)) {
    if (c != '.') digits += c;
  }
  std::string_view exponent_text = s.substr(e + 1);
  // from_chars does not accept a leading plus sign.
  if (exponent_text[0] == '+') exponent_text.remove_prefix(1);
  int exponent = 0;
  std::from_chars(exponent_text.data(), exponent_text.data() + exponent_text.size(), exponent);
  // 1e-07 gives point -6, so six zeros go between "0." and "1". 1.25e+01 gives point 2 and splits
  // "125" into "12.5". 1.5e+20 gives point 21 with two digits, so 19 zeros follow "15".
  long long point = exponent + 1;  // digits before the decimal point
  auto count = static_cast<long long>(digits.size());
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-point), '0');
    out += digits;
  } else if (point >= count) {
    out += digits;
    out.append(static_cast<std::size_t>(point - count), '0');
    out += ".0";
  } else {
    out.append(digits, 0, static_cast<std::size_t>(point));
    out += '.';
    out.append(digits, static_cast<std::size_t>(point));
  }
  return out;
}

// Separates a wrong kind of value from one out of range: for a u8, 1.0 is an invalid type even
// though it is whole, while 300 and -1 are invalid values. An integer too long for 64 bits counts
// as an invalid type, matching how describe words it.
template <class T>
T read_integer(const Value& v, std::string_view wanted) {
  if (v.type != Type::Number || v.number_kind == NumberKind::Float) invalid_type(v, wanted);
  if (v.number_kind == NumberKind::Unsigned) {
    std::uint64_t n;
    if (!parse_integer(v.text, n)) invalid_type(v, wanted);  // described as a float
    // An unsigned n can exceed just the upper limit, so the lower one needs no test.
    if (std::cmp_greater(n, std::numeric_limits<T>::max())) invalid_value(v, wanted);
    return static_cast<T>(n);
  }
  std::int64_t n;
  if (!parse_integer(v.text, n)) invalid_type(v, wanted);
  // Checks both limits. The lexeme "-0" arrives here as well and reads as 0, even for unsigned
  // targets.
  if (!std::in_range<T>(n)) invalid_value(v, wanted);
  return static_cast<T>(n);
}

}  // namespace

// The base class is initialized first, so it reads the message before the move empties it. what()
// then carries the position, while message_ keeps the bare text.
Error::Error(std::string message, int line, int column)
    : std::runtime_error(with_position(message, line, column)),
      message_(std::move(message)),
      line_(line),
      column_(column) {}

// Linear search in which the first of several equal keys wins. A member holding null still yields
// a pointer; nullptr means absent or not an object. The pointer refers into this value's members
// and lasts no longer than they do.
const Value* Value::find(std::string_view key) const {
  if (type != Type::Object) return nullptr;
  for (const Member& m : members) {
    if (m.first == key) return &m.second;
  }
  return nullptr;
}

Value Value::null() {
  return Value();
}

Value Value::of_bool(bool b) {
  Value v;
  v.type = Type::Bool;
  v.boolean = b;
  return v;
}

Value Value::of_string(std::string s) {
  Value v;
  v.type = Type::String;
  v.text = std::move(s);
  return v;
}

Value Value::of_int(std::int64_t n) {
  Value v;
  v.type = Type::Number;
  // The kind must agree with the sign in the text, because read_integer and describe choose their
  // parser by it. Zero counts as Unsigned.
  v.number_kind = n < 0 ? NumberKind::Negative : NumberKind::Unsigned;
  v.text = decimal(n);
  return v;
}

Value Value::of_uint(std::uint64_t n) {
  Value v;
  v.type = Type::Number;
  v.text = decimal(n);
  return v;
}

Value Value::array(std::vector<Value> items) {
  Value v;
  v.type = Type::Array;
  v.items = std::move(items);
  return v;
}

// Members keep the given order, and duplicate keys are not merged or rejected here.
Value Value::object(std::vector<Member> members) {
  Value v;
  v.type = Type::Object;
  v.members = std::move(members);
  return v;
}

std::string describe(const Value& v) {
  switch (v.type) {
    case Type::Null:
      return "null";
    case Type::Bool:
      return v.boolean ? "boolean `true`" : "boolean `false`";
    case Type::String:
      return "string " + quote(v.text);
    case Type::Array:
      return "sequence";
    case Type::Object:
      return "map";
    case Type::Number:
      break;
  }
  // An integer too large for its 64-bit type falls through and is described as a float:
  // 18446744073709551616 appears as `18446744073709552000.0`.
  if (v.number_kind == NumberKind::Unsigned) {
    std::uint64_t n;
    if (parse_integer(v.text, n)) return "integer `" + decimal(n) + "`";
  } else if (v.number_kind == NumberKind::Negative) {
    std::int64_t n;
    if (parse_integer(v.text, n)) return "integer `" + decimal(n) + "`";
  }
  return "floating point `" + plain_decimal(number_value(v)) + "`";
}

// Does not return, and the readers depend on that: the code after their checks assumes the right
// type.
void invalid_type(const Value& v, std::string_view wanted) {
  fail(v, "invalid type: " + describe(v) + ", expected " + std::string(wanted));
}

void invalid_value(const Value& v, std::string_view wanted) {
  fail(v, "invalid value: " + describe(v) + ", expected " + std::string(wanted));
}

void invalid_length(const Value& v, std::size_t n, std::string_view wanted) {
  fail(v, "invalid length " + decimal(n) + ", expected " + std::string(wanted));
}

std::int64_t as_i64(const Value& v) {
  return read_integer<std::int64_t>(v, "i64");
}
std::uint64_t as_u64(const Value& v) {
  return read_integer<std::uint64_t>(v, "u64");
}
std::uint32_t as_u32(const Value& v) {
  return read_integer<std::uint32_t>(v, "u32");
}
std::int32_t as_i32(const Value& v) {
  return read_integer<std::int32_t>(v, "i32");
}
std::uint8_t as_u8(const Value& v) {
  return read_integer<std::uint8_t>(v, "u8");
}

// Accepts integers as well as floats, rounding to the nearest double: 9007199254740993 becomes
// 9007199254740992.
double as_f64(const Value& v) {
  if (v.type != Type::Number) invalid_type(v, "f64");
  return number_value(v);
}

bool as_bool(const Value& v) {
  if (v.type != Type::Bool) invalid_type(v, "a boolean");
  return v.boolean;
}

std::string as_string(const Value& v) {
  if (v.type != Type::String) invalid_type(v, "a string");
  return v.text;
}

std::vector<std::string> as_strings(const Value& v) {
  const std::vector<Value>& items = as_array(v);
  std::vector<std::string> out;
  out.reserve(items.size());
  // A wrong element throws with its own position, not that of the array.
  for (const Value& item : items) out.push_back(as_string(item));
  return out;
}

// Returns the position of the matching name in the list, so callers must keep its order in step
// with how they interpret the index. The comparison is exact, including case.
std::size_t as_variant(const Value& v, std::initializer_list<std::string_view> variants) {
  if (v.type != Type::String) invalid_type(v, "a string");
  std::size_t index = 0;
  for (std::string_view name : variants) {
    if (name == v.text) return index;
    ++index;
  }
  std::string message = "unknown variant `" + v.text + "`, ";
  if (variants.size() == 0) {
    message += "there are no variants";
  } else if (variants.size() == 1) {
    message += "expected `" + std::string(*variants.begin()) + "`";
  } else {
    message += "expected one of ";
    const char* separator = "";
    for (std::string_view name : variants) {
      message += separator;
      message += '`';
      message += name;
      message += '`';
      separator = ", ";
    }
  }
  fail(v, std::move(message));
}

// Returns a reference into v, so v must outlive its use.
const std::vector<Value>& as_array(const Value& v) {
  if (v.type != Type::Array) invalid_type(v, "a sequence");
  return v.items;
}

// Accepts an object matched by key or an array matched by position. Object keys outside the list
// are ignored. The found_ pointers refer into v, which must outlive the record and stay
// unmodified.
Record::Record(const Value& v, std::string_view name,
               std::initializer_list<std::string_view> fields)
    : value_(v), fields_(fields), found_(fields.size(), nullptr) {
  if (v.type == Type::Object) {
    for (const Member& m : v.members) {
      for (std::size_t i = 0; i < fields_.size(); ++i) {
        if (fields_[i] != m.first) continue;
        // A field given as null also occupies its slot, so a second occurrence is still a
        // duplicate. The error points at the later one.
        if (found_[i] != nullptr) fail(m.second, "duplicate field `" + m.first + "`");
        found_[i] = &m.second;
        break;
      }
    }
  } else if (v.type == Type::Array) {
    if (v.items.size() > fields_.size()) {
      const char* unit = fields_.size() == 1 ? " element" : " elements";
      invalid_length(v, v.items.size(),
                     std::string(name) + " with " + decimal(fields_.size()) + unit);
    }
    // A shorter array leaves the remaining slots null: with fields a and b, [1] fills a and makes
    // b absent.
    for (std::size_t i = 0; i < v.items.size(); ++i) found_[i] = &v.items[i];
  } else {
    invalid_type(v, name);
  }
}

// Returns nullptr for an absent field. Asking for a name outside the list is a mistake in the
// calling code, not in the input, so it aborts instead of throwing.
const Value* Record::optional(std::string_view field) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i] == field) return found_[i];
  }
  fatal("json::Record: field `" + std::string(field) + "` is not one of the record's fields");
}

// A field present as null passes; absence is reported at the position of the whole record.
const Value& Record::required(std::string_view field) const {
  const Value* v = optional(field);
  if (v == nullptr) fail(value_, "missing field `" + std::string(field) + "`");
  return *v;
}

// Treats an explicit null like an absent field, unlike optional.
const Value* Record::non_null(std::string_view field) const {
  const Value* v = optional(field);
  return v != nullptr && !v->is_null() ? v : nullptr;
}

}  // namespace foundation::json
