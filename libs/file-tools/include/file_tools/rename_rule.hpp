// Rename rules and rename plans, and their JSON forms (the contract with the page).
//
// A rule is read from JSON only; a plan entry is written and read. Both readers take an object
// (keys in any order, unknown keys ignored, a key given twice refused) or an array of the fields
// in declaration order. A field with a default takes it only when its key is absent: a null is
// refused like any value of the wrong type. Errors are foundation::json::Error with the reader's
// message ("missing field `start`", "unknown variant `Append`, expected one of …").
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "foundation/json.hpp"

namespace file_tools {

// The side of a name that an offset counts from or a tag goes to: "start", "end".
enum class RenameAnchor { Start, End };
// "lower", "upper", "title", "sentence".
enum class RenameCase { Lower, Upper, Title, Sentence };
// "today" (the date given to the planner), "modified" (the file's modification date in UTC).
enum class RenameDateSource { Today, Modified };
// "first", "last", "all".
enum class RenameOccurrence { First, Last, All };

// The rule the user composes: one of eleven kinds. In JSON the kind is the tag "kind"; the
// fields follow in the order below (which is also the order of the array form).
struct RenameRule {
  // "{name}", "{ext}", "{date}", "{n}" and "{n:W}" tokens (see plan_rename).
  struct Pattern {
    std::string pattern;
    std::uint32_t start = 1;
  };
  // Literal text; `with` is inserted literally ("$" means nothing).
  struct Replace {
    std::string find;
    std::string with;
    RenameOccurrence which = RenameOccurrence::All;
    bool ignore_case = false;  // JSON "ignoreCase", default false
  };
  // "*" any run of characters, "?" one character, anything else itself.
  struct Wildcard {
    std::string find;
    std::string with;
  };
  struct Append {
    std::string text;
  };
  struct Prepend {
    std::string text;
  };
  // Counts are in code points.
  struct Remove {
    std::uint64_t count = 0;
    std::uint64_t offset = 0;
    RenameAnchor from = RenameAnchor::Start;
  };
  struct Insert {
    std::string text;
    std::uint64_t offset = 0;
    RenameAnchor from = RenameAnchor::Start;
  };
  struct Case {
    RenameCase mode = RenameCase::Lower;
  };
  // `text` followed by start + position, zero-padded to `digits` (0 acts as 1; the reader
  // refuses more than 65535).
  struct Sequence {
    std::string text;
    std::uint32_t start = 1;
    std::uint64_t digits = 1;
    RenameAnchor at = RenameAnchor::End;
    bool replace_name = false;  // JSON "replaceName", default false
    std::string separator;      // default ""
  };
  // "YYYY", "MM" and "DD" in `format` stand for the date's parts.
  struct Date {
    std::string format;
    RenameDateSource source = RenameDateSource::Today;
    RenameAnchor at = RenameAnchor::End;
    std::string separator;  // default ""
  };
  // A regular expression (foundation::regex syntax); `with` is a "$1"/"${name}" template.
  struct Regex {
    std::string pattern;
    std::string with;
    bool ignore_case = false;  // JSON "ignoreCase", default false
  };

  using Kind = std::variant<Pattern, Replace, Wildcard, Append, Prepend, Remove, Insert, Case,
                            Sequence, Date, Regex>;
  Kind kind;
};

// One planned rename. `problem` is set when the rename must not be made.
struct RenamePlan {
  std::string from;
  std::string to;
  std::optional<std::string> problem;

  bool operator==(const RenamePlan&) const = default;
};

// Throws foundation::json::Error.
RenameRule read_rename_rule(const foundation::json::Value& v);
// An object with `from`, `to` (strings) and `problem` (string, null or absent), or an array of
// exactly those three. Throws foundation::json::Error.
RenamePlan read_rename_plan(const foundation::json::Value& v);
// A JSON array of plan entries; one bad entry refuses the whole list.
std::vector<RenamePlan> read_rename_plans(const foundation::json::Value& v);

// {"from","to","problem"}; problem is null when there is none.
void write_json(foundation::json::Writer& w, const RenamePlan& plan);
// An array in plan order.
std::string to_json(const std::vector<RenamePlan>& plans);

}  // namespace file_tools
