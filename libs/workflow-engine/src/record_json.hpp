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

// Reads member `i` when it is one of those four (fields 0 to 3); false for any other.
template <class Record>
bool read_head(std::size_t i, const json::Value& m, Record& r) {
  std::string* heads[] = {&r.id, &r.name, &r.icon, &r.description};
  if (i >= std::size(heads)) return false;
  *heads[i] = json::as_string(m);
  return true;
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
