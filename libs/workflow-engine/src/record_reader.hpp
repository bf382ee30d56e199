// Reading this library's records from parsed JSON: members read in the order they stand (so
// the first faulty one is the one reported), unknown ones skipped, a second occurrence refused,
// the array form read by position, enumerations as a name or a one-member object, and tagged
// unions whose tag may stand anywhere. Errors point at the value they are about; the public
// readers of parsed values drop the position, those of text keep it.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "image_tools/options.hpp"

namespace workflow_engine::detail {

namespace json = foundation::json;

[[noreturn]] void fail(const json::Value& at, std::string message);
[[noreturn]] void missing_field(const json::Value& at, std::string_view name);
[[noreturn]] void duplicate_field(const json::Value& at, std::string_view name);

// "`a`" for one name, "`a` or `b`" for two, "one of `a`, `b`, `c`" for more.
std::string one_of(std::span<const std::string_view> names);

struct Field {
  std::string_view name;
  bool required_in_object;  // absent from an object: "missing field `name`"
  bool required_in_array;   // beyond an array's end: "invalid length {index}, expected …"
};

// How an array with elements beyond the last field is refused.
enum class Extra {
  FewerElements,  // "invalid length {n}, expected fewer elements in array"
  InSequence,     // "invalid length {n}, expected {fields} elements in sequence"
};

struct Shape {
  std::span<const Field> fields;
  std::string_view short_expectation;  // of a too short array: "struct Droplet with 8 elements"
  Extra extra;
};

// A record's members: named (an object's members, or those a tag left over) or positional (an
// array's elements, or those after a tag). `at` is where errors about the whole record point.
struct Members {
  const json::Value* at = nullptr;
  bool positional = false;
  std::vector<const json::Member*> named;
  std::span<const json::Value> items;

  static Members of(const json::Value& record);  // an object or an array
};

// Hands every member that is present to `read(field index, value)` in the order they stand,
// then refuses what `shape` says is missing or too much.
void read_fields(const Members& members, const Shape& shape,
                 const std::function<void(std::size_t, const json::Value&)>& read);

// An enumeration without data: a string naming a value, or an object with one member named
// so whose value is null (or, for values set aside by a tagged union, an empty object). Returns
// the index into `names`.
std::size_t read_unit_variant(const json::Value& v, std::span<const std::string_view> names,
                              std::string_view expected, bool empty_object_is_unit);

// A union tagged by a member "type" that may stand anywhere in an object, or by the first
// element of an array. `expecting` names the union for a value of the wrong kind ("internally
// tagged enum Step"). The tag is read, and its faults reported, before any other member.
struct Tagged {
  std::size_t tag = 0;
  Members rest;
};
Tagged read_tagged(const json::Value& v, std::string_view expecting,
                   std::span<const std::string_view> tags);

void write_format(json::Writer& w, image_tools::OutFormat f);

// Reads `v` into `to` by the target's type: text, a flag, an unsigned number of that width, an
// optional number or text (null for none), an image format ("keep", "png", "jpeg", "webp"; formats
// only occur in steps, whose members a tag set aside, so {"webp":{}} names one as well as
// {"webp":null}).
void read_value(std::string& to, const json::Value& v);
void read_value(bool& to, const json::Value& v);
void read_value(std::uint8_t& to, const json::Value& v);
void read_value(std::uint16_t& to, const json::Value& v);
void read_value(std::uint32_t& to, const json::Value& v);
void read_value(image_tools::OutFormat& to, const json::Value& v);
template <class T>
void read_value(std::optional<T>& to, const json::Value& v) {
  if (v.is_null()) {
    to.reset();
  } else {
    read_value(to.emplace(), v);
  }
}

// A target read by a reader of its own (enumerations and nested records).
template <class T, class Read>
struct Via {
  T& to;
  Read read;
};
template <class T, class Read>
Via<T, Read> via(T& to, Read read) {
  return {to, read};
}
template <class T, class Read>
void read_value(const Via<T, Read>& target, const json::Value& v) {
  target.to = target.read(v);
}

// Reads a record's members into `targets`, one for each field of `shape` in the same order.
template <class... Targets>
void read_into(const Members& members, const Shape& shape, Targets&&... targets) {
  assert(shape.fields.size() == sizeof...(targets));
  read_fields(members, shape, [&](std::size_t i, const json::Value& v) {
    std::size_t k = 0;
    ((k++ == i ? read_value(targets, v) : void()), ...);
  });
}

// A record whose every member is one of `Kind`'s, read as read_into does.
template <class Kind, class... Member>
Kind read_record(const Members& members, const Shape& shape, Member Kind::*... fields) {
  Kind k;
  read_into(members, shape, k.*fields...);
  return k;
}

// Runs `read(v)` and rethrows its error without a position: a parsed value's message is about
// the value, not about a text the caller may have parsed it from.
template <class F>
auto without_position(const json::Value& v, F&& read) {
  try {
    return read(v);
  } catch (const json::Error& e) {
    throw json::Error(e.message());
  }
}

// A JSON array read element by element; the first bad element fails the whole list.
template <class T, class F>
std::vector<T> read_list(const json::Value& v, F&& read_one) {
  const std::vector<json::Value>& items = json::as_array(v);
  std::vector<T> out;
  out.reserve(items.size());
  for (const json::Value& item : items) out.push_back(read_one(item));
  return out;
}

}  // namespace workflow_engine::detail
