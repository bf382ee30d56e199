// Where the files of a droplet or workflow run go: beside the dropped files, or into one folder.
//
// JSON: {"type":"nextToInput"} or {"type":"folder","path":"…"}, the tag first. A reader takes
// the members in either order ("path" before "type" is held until the kind is known), skips
// unknown ones, takes the kind as a string or as a one-member object whose value is null
// ({"folder":null}), lets "nextToInput" carry a "path" only when it is null, and also takes the
// array form ["folder","/x"] / ["nextToInput",null]. Errors name the record as
// "adjacently tagged enum OutputTarget".
#pragma once

#include <string>
#include <string_view>
#include <variant>

#include "foundation/json.hpp"

namespace workflow_engine {

struct OutputTarget {
  // An output folder beside the first input, made by the run.
  struct NextToInput {
    bool operator==(const NextToInput&) const = default;
  };
  // A folder the user chose, kept exactly as given: not trimmed, not expanded, not checked.
  struct Folder {
    std::string path;
    bool operator==(const Folder&) const = default;
  };

  std::variant<NextToInput, Folder> kind;

  static OutputTarget next_to_input() { return {NextToInput{}}; }
  static OutputTarget folder(std::string path) { return {Folder{std::move(path)}}; }

  bool operator==(const OutputTarget&) const = default;
};

void write_json(foundation::json::Writer& w, const OutputTarget& target);

// From a parsed value (errors without a position) or from a whole JSON text (errors with
// " at line L column C"). Both throw foundation::json::Error.
OutputTarget read_output_target(const foundation::json::Value& v);
OutputTarget parse_output_target(std::string_view text);

}  // namespace workflow_engine
