/*
 * Reads and writes the output target, whose "type" says where results go and whose "path" is used
 * by the folder kind alone. output_target_from accepts a two-element array or an object; both
 * forms settle the kind with read_kind and then check the content in with_path. The public readers
 * wrap that same function, for a parsed value or for raw text.
 */
#include <optional>
#include <string_view>

#include "readers.hpp"
#include "record_reader.hpp"
#include "workflow_engine/output.hpp"

namespace workflow_engine {

namespace json = foundation::json;

namespace {

constexpr std::string_view expecting = "adjacently tagged enum OutputTarget";
constexpr std::string_view kind_names[] = {"nextToInput", "folder"};
// Must be the index of "folder" in kind_names.
constexpr std::size_t folder_kind = 1;

// The content of the kind: a string for a folder, null (or nothing) beside nextToInput.
OutputTarget with_path(std::size_t kind, const json::Value& path) {
  if (kind == folder_kind) return OutputTarget::folder(json::as_string(path));
  if (!path.is_null()) json::invalid_type(path, "unit variant OutputTarget::NextToInput");
  return OutputTarget::next_to_input();
}

std::size_t read_kind(const json::Value& v) {
  return detail::read_unit_variant(v, kind_names, detail::one_of(kind_names), false);
}

OutputTarget from_array(const json::Value& v) {
  const std::vector<json::Value>& items = v.items;
  if (items.empty()) json::invalid_length(v, 0, expecting);
  const json::Value& tag = items[0];
  if (tag.type != json::Type::String) json::invalid_type(tag, "variant identifier");
  // The tag is judged before the length, so an array with only an unknown name is reported for the
  // name, and ["folder"] for its length of 1.
  std::size_t kind = read_kind(tag);
  if (items.size() < 2) json::invalid_length(v, 1, expecting);
  OutputTarget target = with_path(kind, items[1]);
  // Checked last, so a wrong path is reported before surplus elements are.
  if (items.size() > 2) json::invalid_length(v, items.size(), "fewer elements in array");
  return target;
}

OutputTarget from_object(const json::Value& v) {
  std::optional<std::size_t> kind;
  // Points into v.members, so it holds only as long as v does.
  const json::Value* held_path = nullptr;  // "path" that came before "type"
  std::optional<OutputTarget> target;
  bool path_seen = false;
  for (const json::Member& m : v.members) {
    if (m.first == "type") {
      if (kind) detail::duplicate_field(m.second, "type");
      kind = read_kind(m.second);
      // A path cannot be checked until the kind is known. In {"path": "out", "type": "folder"} it
      // is held first and checked here; with "type" first it is checked as soon as it is met.
      if (held_path != nullptr) target = with_path(*kind, *held_path);
    } else if (m.first == "path") {
      if (path_seen) detail::duplicate_field(m.second, "path");
      path_seen = true;
      if (kind) {
        target = with_path(*kind, m.second);
      } else {
        held_path = &m.second;
      }
    }
  }
  // Comes before the other outcomes, as kind is dereferenced below. Members with other names have
  // been passed over without an error.
  if (!kind) detail::missing_field(v, "type");
  if (target) return *target;
  // Only a folder needs a path; nextToInput is complete without one.
  if (*kind == folder_kind) detail::missing_field(v, "path");
  return OutputTarget::next_to_input();
}

}  // namespace

void write_json(json::Writer& w, const OutputTarget& target) {
  w.begin_object();
  if (const auto* folder = std::get_if<OutputTarget::Folder>(&target.kind)) {
    w.key("type").string("folder").key("path").string(folder->path);
  } else {
    // No "path" key is written here, and from_object accepts its absence for this kind.
    w.key("type").string("nextToInput");
  }
  w.end_object();
}

namespace detail {

OutputTarget output_target_from(const json::Value& v) {
  if (v.type == json::Type::Array) return from_array(v);
  if (v.type == json::Type::Object) return from_object(v);
  // Ends the function for every other type; invalid_type does not return, so no value follows.
  json::invalid_type(v, expecting);
}

}  // namespace detail

OutputTarget read_output_target(const json::Value& v) {
  return detail::without_position(v, detail::output_target_from);
}

OutputTarget parse_output_target(std::string_view text) {
  return json::decode_text(text, detail::output_target_from);
}

}  // namespace workflow_engine
