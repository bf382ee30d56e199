// What the JSON code of droplets, workflows, their steps and run reports shares: the writing of
// lists and optional numbers, the members droplets and workflows both begin with, and the four
// public readers every record offers (one or a list, from a parsed value or from text).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "foundation/json.hpp"
#include "record_reader.hpp"

namespace workflow_engine::detail {

// The shape of a step kind's members: an array form with too many elements is refused "in
// sequence".
inline Shape shape(std::span<const Field> fields, std::string_view short_expectation) {
  return {fields, short_expectation, Extra::InSequence};
}

// The number, or null for none.
template <class N>
void write_or_null(json::Writer& w, const std::optional<N>& n) {
  if (!n) {
    w.null();
  } else if constexpr (std::is_signed_v<N>) {
    w.integer(*n);
  } else {
    w.unsigned_integer(*n);
  }
}

// An array of records, each by its write_json.
template <class T>
void write_list(json::Writer& w, const std::vector<T>& items) {
  w.begin_array();
  for (const T& item : items) write_json(w, item);
  w.end_array();
}

// One record, or an array of them, as JSON text.
template <class T>
std::string text_of(const T& value) {
  json::Writer w;
  if constexpr (requires { value.begin(); }) {
    write_list(w, value);
  } else {
    write_json(w, value);
  }
  return w.take();
}

// "id", "name", "icon" and "description": the first members of droplets and workflows.
template <class Record>
void write_head(json::Writer& w, const Record& r) {
  w.key("id").string(r.id);
  w.key("name").string(r.name);
  w.key("icon").string(r.icon);
  w.key("description").string(r.description);
}

// The public readers of a record read by `From` (a reader that keeps positions): from a parsed
// value without positions, from text with them; one record or a list that fails as a whole.
template <auto From>
struct Readers {
  using T = std::invoke_result_t<decltype(From), const json::Value&>;

  static std::vector<T> list(const json::Value& v) { return read_list<T>(v, From); }
  static T read(const json::Value& v) { return without_position(v, From); }
  static std::vector<T> read_all(const json::Value& v) { return without_position(v, list); }
  static T parse(std::string_view text) { return json::decode_text(text, From); }
  static std::vector<T> parse_all(std::string_view text) { return json::decode_text(text, list); }
};

}  // namespace workflow_engine::detail

// Defines the public readers `read_{one}`, `read_{many}`, `parse_{one}` and `parse_{many}` of the
// record `From` reads, in the namespace that declares them.
#define WORKFLOW_ENGINE_DEFINE_READERS(From, one, many)                         \
  using one##_readers = ::workflow_engine::detail::Readers<From>;               \
  one##_readers::T read_##one(const foundation::json::Value& v) {               \
    return one##_readers::read(v);                                              \
  }                                                                             \
  std::vector<one##_readers::T> read_##many(const foundation::json::Value& v) { \
    return one##_readers::read_all(v);                                          \
  }                                                                             \
  one##_readers::T parse_##one(std::string_view text) {                         \
    return one##_readers::parse(text);                                          \
  }                                                                             \
  std::vector<one##_readers::T> parse_##many(std::string_view text) {           \
    return one##_readers::parse_all(text);                                      \
  }
