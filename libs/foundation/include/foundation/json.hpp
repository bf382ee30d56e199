// JSON: the strict reader, the typed decoding helpers and the compact writer.
//
// This is the only JSON code in the project. The reader keeps what record readers need to be
// strict: object members in document order with duplicates kept, the lexical kind of every number
// (so `1.0` and `1e2` are not integers) and the line and column where every value ends (so a
// decoding error found after parsing can still say where it is).
//
// Messages follow one set of forms everywhere:
//   invalid type: {received}, expected {wanted}
//   invalid value: {received}, expected {wanted}
//   invalid length {n}, expected {wanted}
//   missing field `{name}`
//   duplicate field `{name}`
//   unknown variant `{name}`, expected {one of `a`, `b`}
// A received value is described as: integer `-1`, floating point `5.5`, string "5", null,
// boolean `true`, sequence, map. Read from text, a message is followed by
// " at line {l} column {c}".
//
// Positions count lines from 1 and bytes within a line from 1. A syntax error points at the byte
// where it was found; an error at the end of the input points at the last byte (column 0 when
// the input is empty or ends with a line break). A decoding error points at the last byte of the
// value it is about.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace foundation::json {

// A syntax or decoding failure. `message()` is the bare text; `what()` adds
// " at line L column C" when a position is known (line > 0).
class Error : public std::runtime_error {
 public:
  Error(std::string message, int line = 0, int column = 0);
  const std::string& message() const { return message_; }
  int line() const { return line_; }
  int column() const { return column_; }

 private:
  std::string message_;
  int line_;
  int column_;
};

enum class Type : std::uint8_t { Null, Bool, Number, String, Array, Object };

// How a number was written: digits only, with a leading minus, or with a fraction or exponent.
// `-0` is Negative and reads as the integer 0.
enum class NumberKind : std::uint8_t { Unsigned, Negative, Float };

// A vector held through one pointer, empty without allocating: every value has room for both
// the elements of an array and the members of an object, and most values are neither. It reads
// like the std::vector it holds and converts to one without a copy.
template <class T>
class Seq {
 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  Seq() = default;
  Seq(std::vector<T> v) {  // NOLINT: implicit, as the vector it stands for
    if (!v.empty()) v_ = std::make_unique<std::vector<T>>(std::move(v));
  }
  Seq(const Seq& o) : v_(o.v_ ? std::make_unique<std::vector<T>>(*o.v_) : nullptr) {}
  Seq(Seq&&) noexcept = default;
  Seq& operator=(const Seq& o) {
    if (this != &o) v_ = o.v_ ? std::make_unique<std::vector<T>>(*o.v_) : nullptr;
    return *this;
  }
  Seq& operator=(Seq&&) noexcept = default;
  ~Seq() = default;

  operator const std::vector<T>&() const { return v_ ? *v_ : empty_vector(); }  // NOLINT
  const std::vector<T>& vector() const { return *this; }
  std::vector<T>& vector() { return grown(); }

  std::size_t size() const { return v_ ? v_->size() : 0; }
  bool empty() const { return size() == 0; }
  T* begin() { return v_ ? v_->data() : nullptr; }
  T* end() { return begin() + size(); }
  const T* begin() const { return v_ ? v_->data() : nullptr; }
  const T* end() const { return begin() + size(); }
  std::reverse_iterator<const T*> rbegin() const { return std::reverse_iterator<const T*>(end()); }
  std::reverse_iterator<const T*> rend() const { return std::reverse_iterator<const T*>(begin()); }
  T& operator[](std::size_t i) { return (*v_)[i]; }
  const T& operator[](std::size_t i) const { return (*v_)[i]; }
  const T& at(std::size_t i) const { return vector().at(i); }
  T& front() { return v_->front(); }
  const T& front() const { return v_->front(); }
  T& back() { return v_->back(); }
  const T& back() const { return v_->back(); }

  void reserve(std::size_t n) { grown().reserve(n); }
  void push_back(T item) { grown().push_back(std::move(item)); }
  template <class... Args>
  T& emplace_back(Args&&... args) {
    return grown().emplace_back(std::forward<Args>(args)...);
  }
  void clear() { v_.reset(); }

 private:
  static const std::vector<T>& empty_vector() {
    static const std::vector<T> none;
    return none;
  }
  std::vector<T>& grown() {
    if (!v_) v_ = std::make_unique<std::vector<T>>();
    return *v_;
  }
  std::unique_ptr<std::vector<T>> v_;
};

struct Value;
using Member = std::pair<std::string, Value>;

// Every record reader holds documents of these: the small fields come first, packed, so that
// none of them costs padding.
struct Value {
  Type type = Type::Null;
  NumberKind number_kind = NumberKind::Unsigned;
  bool boolean = false;
  int line = 0;         // where the value ends (1-based line, column of its last byte);
  int column = 0;       // 0 for values built in code
  std::string text;     // String: the decoded text. Number: the lexeme as written.
  Seq<Value> items;     // Array
  Seq<Member> members;  // Object, in document order, duplicates kept

  bool is_null() const { return type == Type::Null; }
  // First member named `key`, or nullptr (also when this is not an object).
  const Value* find(std::string_view key) const;

  static Value null();
  static Value of_bool(bool b);
  static Value of_string(std::string s);
  static Value of_int(std::int64_t n);
  static Value of_uint(std::uint64_t n);
  static Value array(std::vector<Value> items = {});
  static Value object(std::vector<Member> members = {});
};

// Parses one JSON document. Refuses trailing text, invalid UTF-8, lone surrogates, control
// characters in strings, numbers outside the range of a double and nesting deeper than 128
// ("recursion limit exceeded"). Whitespace is space, tab, LF and CR. Errors carry the position
// where the problem was found.
Value parse(std::string_view text);

// ---- reading without building values ------------------------------------------------------

// Told what scan() reads, in document order. `at` is the byte offset in the text where the
// token starts; a string or key is given decoded and is valid only during the call.
class Handler {
 public:
  virtual ~Handler() = default;
  virtual void null(std::size_t at) = 0;
  virtual void boolean(bool b, std::size_t at) = 0;
  virtual void number(std::string_view lexeme, NumberKind kind, std::size_t at) = 0;
  virtual void string(std::string_view text, std::size_t at) = 0;
  virtual void begin_array(std::size_t at) = 0;
  virtual void end_array() = 0;
  virtual void begin_object(std::size_t at) = 0;
  virtual void key(std::string_view name, std::size_t at) = 0;
  virtual void end_object() = 0;
};

// Reads `text` as parse() does, with the same checks and the same errors, but builds nothing:
// what it reads goes to `handler`, so memory does not grow with the document. The handler may
// see part of a document that then fails.
void scan(std::string_view text, Handler& handler);

// Reads the one value that starts at byte `offset` of `text` (after any whitespace) and stops
// after it. Meant for reading again a part of a document that scan() has accepted; positions
// in its errors count from `offset`.
void scan_value(std::string_view text, std::size_t offset, Handler& handler);

// ---- describing and decoding values -------------------------------------------------------

// "integer `-1`", "floating point `5.5`", "string \"5\"", "null", "boolean `true`",
// "sequence", "map".
std::string describe(const Value& v);

// Throws Error("invalid type: {describe(v)}, expected {wanted}") positioned at v.
[[noreturn]] void invalid_type(const Value& v, std::string_view wanted);
// Throws Error("invalid value: {describe(v)}, expected {wanted}") positioned at v.
[[noreturn]] void invalid_value(const Value& v, std::string_view wanted);
// Throws Error("invalid length {n}, expected {wanted}") positioned at v.
[[noreturn]] void invalid_length(const Value& v, std::size_t n, std::string_view wanted);

// Scalar readers. Integers refuse fractions and exponents ("invalid type: floating point ..."),
// and values out of range ("invalid value: integer `300`, expected u8"). An integer too large for
// 64 bits is described by its double value (99999999999999999999 gives "invalid type: floating
// point `100000000000000000000.0`, expected u64"). The wanted-names are "i64", "u64", "u32", "i32",
// "u8", "f64", "a boolean", "a string". Null is an invalid type like any other.
std::int64_t as_i64(const Value& v);
std::uint64_t as_u64(const Value& v);
std::uint32_t as_u32(const Value& v);
std::int32_t as_i32(const Value& v);
std::uint8_t as_u8(const Value& v);
double as_f64(const Value& v);  // any number
bool as_bool(const Value& v);
std::string as_string(const Value& v);
// Array of strings ("a sequence" when not an array).
std::vector<std::string> as_strings(const Value& v);
// A string naming one of `variants`; else "unknown variant `x`, expected one of `a`, `b`"
// (or "expected `a`" for one variant, "there are no variants" for none). Anything but a string:
// "invalid type: ..., expected a string". Returns the index into `variants`.
std::size_t as_variant(const Value& v, std::initializer_list<std::string_view> variants);
// The array elements; "invalid type: ..., expected a sequence" otherwise.
const std::vector<Value>& as_array(const Value& v);

// Reads a record given as an object (members in any order, unknown members skipped, a field
// given twice refused with "duplicate field `x`" at the second one) or as an array of its fields
// by position (fields past the end are absent; more elements than fields: "invalid length {n},
// expected struct X with {m} elements"). Anything else: "invalid type: ..., expected struct X".
// `v` and the field names must outlive the Record; asking for a field not in `fields` is a bug
// (foundation::fatal).
//
//   Record r(v, "struct Droplet", {"id", "name", "steps"});
//   std::string id = as_string(r.required("id"));
//   const Value* steps = r.optional("steps");  // nullptr when absent
class Record {
 public:
  Record(const Value& v, std::string_view name, std::initializer_list<std::string_view> fields);

  // The field's value, or nullptr when absent (an explicit null is returned as a Null value).
  const Value* optional(std::string_view field) const;
  // The field's value; absent gives "missing field `x`" positioned at the end of the record.
  const Value& required(std::string_view field) const;
  // The field's value when present and not null, else nullptr.
  const Value* non_null(std::string_view field) const;

 private:
  const Value& value_;
  std::vector<std::string_view> fields_;
  std::vector<const Value*> found_;  // parallel to fields_
};

// Runs `decode` on the parsed `text`; errors keep their position (" at line L column C").
template <class F>
auto decode_text(std::string_view text, F&& decode) {
  Value v = parse(text);
  return decode(static_cast<const Value&>(v));
}

// ---- writing ------------------------------------------------------------------------------

// Compact JSON, members in the order written. Strings escape `"` `\` \b \f \n \r \t, other
// control characters as \u00xx (lower-case hex); DEL and non-ASCII are written raw; invalid
// UTF-8 is written with U+FFFD for each maximal invalid subpart. Doubles are written shortest
// round-trip with a ".0" on integral values and no "+" in the exponent (1.0, 0.1, 1e20, 1e-7);
// NaN and infinities as null. Misuse (a value inside an object without a key, a key outside an
// object, an unbalanced end, a second top-level value) is a bug: foundation::fatal.
class Writer {
 public:
  Writer& null();
  Writer& boolean(bool b);
  Writer& integer(std::int64_t n);
  Writer& unsigned_integer(std::uint64_t n);
  Writer& number(double d);
  Writer& string(std::string_view s);
  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  // Member name inside an object; the next call writes its value.
  Writer& key(std::string_view k);
  // Already-serialised JSON written as a value.
  Writer& raw(std::string_view json);
  // Writes a parsed value back out (numbers as their lexeme, members in order, duplicates kept).
  Writer& value(const Value& v);

  // Convenience for optional members: writes null when empty.
  Writer& string_or_null(const std::optional<std::string>& s);

  const std::string& str() const { return out_; }
  // The text written; the writer is not used afterwards.
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  std::string out_;
  std::string open_;        // '{' or '[' per open container, innermost last
  bool first_ = true;       // the innermost container has no element yet
  bool after_key_ = false;  // a key was written and waits for its value
  bool done_ = false;       // the top-level value is complete
};

// `s` as a JSON string literal, quotes included.
std::string quote(std::string_view s);
// Compact text of a parsed value.
std::string write(const Value& v);

}  // namespace foundation::json
