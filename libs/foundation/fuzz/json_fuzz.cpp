// Parses arbitrary bytes; a document that parses is decoded every way the project decodes one
// and written back, and the written text must parse to the same document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.hpp"

namespace json = foundation::json;
using json::Type;
using json::Value;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Same document, positions aside.
bool same(const Value& a, const Value& b) {
  if (a.type != b.type) return false;
  switch (a.type) {
    case Type::Null:
      return true;
    case Type::Bool:
      return a.boolean == b.boolean;
    case Type::Number:
      return a.number_kind == b.number_kind && a.text == b.text;
    case Type::String:
      return a.text == b.text;
    case Type::Array:
      if (a.items.size() != b.items.size()) return false;
      for (std::size_t i = 0; i < a.items.size(); ++i) {
        if (!same(a.items[i], b.items[i])) return false;
      }
      return true;
    case Type::Object:
      if (a.members.size() != b.members.size()) return false;
      for (std::size_t i = 0; i < a.members.size(); ++i) {
        if (a.members[i].first != b.members[i].first) return false;
        if (!same(a.members[i].second, b.members[i].second)) return false;
      }
      return true;
  }
  return false;
}

// Runs `f`; a decoding error must be a json::Error with a non-empty message and, for a value
// read from text, a position.
template <class F>
void attempt(const Value& v, F&& f) {
  try {
    f();
  } catch (const json::Error& e) {
    check(!e.message().empty());
    check(v.line == 0 || e.line() > 0);
  }
}

void decode(const Value& v) {
  check(v.line > 0 && v.column >= 1);
  check(!json::describe(v).empty());
  attempt(v, [&] {
    std::int64_t n = json::as_i64(v);
    check(json::as_f64(v) == static_cast<double>(n));
  });
  attempt(v, [&] {
    std::uint64_t n = json::as_u64(v);
    attempt(v, [&] { check(json::as_u32(v) == n); });
    attempt(v, [&] { check(json::as_u8(v) == n); });
  });
  attempt(v, [&] { json::as_i32(v); });
  attempt(v, [&] { json::as_f64(v); });
  attempt(v, [&] { json::as_bool(v); });
  attempt(v, [&] { json::as_string(v); });
  attempt(v, [&] { json::as_strings(v); });
  attempt(v, [&] { check(json::as_variant(v, {"a", "b", ""}) < 3); });
  attempt(v, [&] { json::as_variant(v, {}); });
  attempt(v, [&] {
    json::Record r(v, "struct Fuzz", {"a", "b", "c"});
    attempt(v, [&] { json::as_u32(r.required("a")); });
    const Value* b = r.optional("b");
    const Value* nb = r.non_null("b");
    check(nb == nullptr || nb == b);
    attempt(v, [&] { r.required("c"); });
  });
  for (const Value& item : v.items) decode(item);
  for (const json::Member& m : v.members) decode(m.second);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);

  // Any bytes quote to a string literal that parses back: unchanged when they are ASCII, with
  // invalid UTF-8 repaired otherwise.
  Value quoted = json::parse(json::quote(text));
  check(quoted.type == Type::String);
  bool ascii = true;
  for (unsigned char c : text) ascii = ascii && c < 0x80;
  if (ascii) check(quoted.text == text);

  Value v;
  try {
    v = json::parse(text);
  } catch (const json::Error& e) {
    check(!e.message().empty() && e.line() >= 1 && e.column() >= 0);
    return 0;
  }
  decode(v);
  std::string written = json::write(v);
  check(same(json::parse(written), v));
  check(json::write(json::parse(written)) == written);
  return 0;
}
