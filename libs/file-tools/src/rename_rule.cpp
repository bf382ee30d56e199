/*
 * Converts rename rules and plans from parsed JSON, and plans back to JSON text. read_rename_rule
 * finds the rule's kind tag, turns it into an index and passes that with the whole value to
 * read_kind, which builds the matching alternative. Names become enumerators by their place in a
 * list, so the order of these lists is part of the format's meaning. Input that does not fit is
 * reported through the json error helpers, mostly against the value at fault.
 */
#include "file_tools/rename_rule.hpp"

#include <initializer_list>
#include <string_view>

namespace file_tools {

namespace json = foundation::json;

namespace {

// An enumeration value: its name as a string, or an object with that name as its only key and
// null or {} as the value.
std::size_t read_enum(const json::Value& v, std::string_view what,
                      std::initializer_list<std::string_view> names) {
  // The result is the place of the name in `names`. Callers cast it straight to an enumeration, so
  // each list must follow the order of the enumerators' values.
  if (v.type == json::Type::String) return json::as_variant(v, names);
  if (v.type == json::Type::Object) {
    // This check has to precede front(), which needs at least one member.
    if (v.members.size() != 1) json::invalid_length(v, v.members.size(), "map with a single key");
    const auto& [key, inner] = v.members.front();
    json::Value name = json::Value::of_string(key);
    // The key is wrapped as a value of its own, so it takes the object's position for as_variant
    // to report an unknown name against.
    name.line = v.line;
    name.column = v.column;
    std::size_t index = json::as_variant(name, names);
    bool unit = inner.is_null() || (inner.type == json::Type::Object && inner.members.empty());
    if (!unit) json::invalid_type(inner, "unit variant");
    return index;
  }
  json::invalid_type(v, std::string("enum ") + std::string(what));
}

// "start" gives 0 and "end" gives 1, which must be the values of RenameAnchor's enumerators.
RenameAnchor read_anchor(const json::Value& v) {
  return static_cast<RenameAnchor>(read_enum(v, "RenameAnchor", {"start", "end"}));
}

// A missing field reads as an empty string, so a rule without a separator joins name and tag
// directly.
std::string opt_string(const json::Record& r, std::string_view field) {
  const json::Value* v = r.optional(field);
  return v ? json::as_string(*v) : std::string();
}

// A missing flag counts as false.
bool opt_bool(const json::Record& r, std::string_view field) {
  const json::Value* v = r.optional(field);
  return v ? json::as_bool(*v) : false;
}

// `kind` is an index into the name list in read_rename_rule; the case numbers and that list must
// change together. `v` is still the whole rule, tag included, which is why each field list starts
// with "kind".
RenameRule::Kind read_kind(std::size_t kind, const json::Value& v) {
  using R = RenameRule;
  switch (kind) {
    case 0: {
      json::Record r(v, "struct variant RenameRule::Pattern", {"kind", "pattern", "start"});
      return R::Pattern{json::as_string(r.required("pattern")), json::as_u32(r.required("start"))};
    }
    case 1: {
      json::Record r(v, "struct variant RenameRule::Replace",
                     {"kind", "find", "with", "which", "ignoreCase"});
      R::Replace x;
      x.find = json::as_string(r.required("find"));
      x.with = json::as_string(r.required("with"));
      x.which = static_cast<RenameOccurrence>(
          read_enum(r.required("which"), "RenameOccurrence", {"first", "last", "all"}));
      x.ignore_case = opt_bool(r, "ignoreCase");
      return x;
    }
    case 2: {
      json::Record r(v, "struct variant RenameRule::Wildcard", {"kind", "find", "with"});
      return R::Wildcard{json::as_string(r.required("find")), json::as_string(r.required("with"))};
    }
    case 3: {
      json::Record r(v, "struct variant RenameRule::Append", {"kind", "text"});
      return R::Append{json::as_string(r.required("text"))};
    }
    case 4: {
      json::Record r(v, "struct variant RenameRule::Prepend", {"kind", "text"});
      return R::Prepend{json::as_string(r.required("text"))};
    }
    case 5: {
      json::Record r(v, "struct variant RenameRule::Remove", {"kind", "count", "offset", "from"});
      R::Remove x;
      x.count = json::as_u64(r.required("count"));
      x.offset = json::as_u64(r.required("offset"));
      x.from = read_anchor(r.required("from"));
      return x;
    }
    case 6: {
      json::Record r(v, "struct variant RenameRule::Insert", {"kind", "text", "offset", "from"});
      R::Insert x;
      x.text = json::as_string(r.required("text"));
      x.offset = json::as_u64(r.required("offset"));
      x.from = read_anchor(r.required("from"));
      return x;
    }
    case 7: {
      json::Record r(v, "struct variant RenameRule::Case", {"kind", "mode"});
      return R::Case{static_cast<RenameCase>(
          read_enum(r.required("mode"), "RenameCase", {"lower", "upper", "title", "sentence"}))};
    }
    case 8: {
      json::Record r(v, "struct variant RenameRule::Sequence",
                     {"kind", "text", "start", "digits", "at", "replaceName", "separator"});
      R::Sequence x;
      x.text = json::as_string(r.required("text"));
      x.start = json::as_u32(r.required("start"));
      // Kept as a value, not just a number, so that the refusal below can be tied to the field
      // itself.
      const json::Value& digits = r.required("digits");
      x.digits = json::as_u64(digits);
      // A padded number is at most 65535 digits wide; anything wider is refused here rather
      // than producing names no file system takes.
      if (x.digits > 65535) json::invalid_value(digits, "a digit count of at most 65535");
      x.at = read_anchor(r.required("at"));
      x.replace_name = opt_bool(r, "replaceName");
      x.separator = opt_string(r, "separator");
      return x;
    }
    case 9: {
      json::Record r(v, "struct variant RenameRule::Date",
                     {"kind", "format", "source", "at", "separator"});
      R::Date x;
      x.format = json::as_string(r.required("format"));
      x.source = static_cast<RenameDateSource>(
          read_enum(r.required("source"), "RenameDateSource", {"today", "modified"}));
      x.at = read_anchor(r.required("at"));
      x.separator = opt_string(r, "separator");
      return x;
    }
    // Takes index 10, "regex", the last name in the list. A kind appended there without its own
    // case would be read as a Regex rule.
    default: {
      json::Record r(v, "struct variant RenameRule::Regex",
                     {"kind", "pattern", "with", "ignoreCase"});
      R::Regex x;
      x.pattern = json::as_string(r.required("pattern"));
      x.with = json::as_string(r.required("with"));
      x.ignore_case = opt_bool(r, "ignoreCase");
      return x;
    }
  }
}

}  // namespace

// Accepts an object with a "kind" member or an array whose first item is the kind. {"kind":
// "append", "text": "_x"} has index 3, so read_kind builds an Append rule with the text "_x".
RenameRule read_rename_rule(const json::Value& v) {
  const json::Value* tag = nullptr;
  if (v.type == json::Type::Object) {
    tag = v.find("kind");
    if (!tag) throw json::Error("missing field `kind`", v.line, v.column);
  } else if (v.type == json::Type::Array) {
    // front() below needs an item, so an empty array is refused first.
    if (v.items.empty()) json::invalid_length(v, 0, "a rule kind followed by its fields");
    tag = &v.items.front();
  } else {
    json::invalid_type(v, "a rename rule");
  }
  // The order fixes the indexes that read_kind switches on, so inserting a name in the middle
  // shifts every case after it.
  std::size_t kind =
      json::as_variant(*tag, {"pattern", "replace", "wildcard", "append", "prepend", "remove",
                              "insert", "case", "sequence", "date", "regex"});
  return RenameRule{read_kind(kind, v)};
}

// The array form must have exactly three items, so even an entry without a problem needs its third
// place filled. When non_null finds no problem, `plan.problem` keeps its default.
RenamePlan read_rename_plan(const json::Value& v) {
  if (v.type == json::Type::Array && v.items.size() != 3)
    json::invalid_length(v, v.items.size(), "struct RenamePlan with 3 elements");
  json::Record r(v, "struct RenamePlan", {"from", "to", "problem"});
  RenamePlan plan;
  plan.from = json::as_string(r.required("from"));
  plan.to = json::as_string(r.required("to"));
  if (const json::Value* p = r.non_null("problem")) plan.problem = json::as_string(*p);
  return plan;
}

// Keeps the order of the input. An exception from one item ends the whole read, and no partial
// list is returned.
std::vector<RenamePlan> read_rename_plans(const json::Value& v) {
  std::vector<RenamePlan> plans;
  for (const json::Value& item : json::as_array(v)) plans.push_back(read_rename_plan(item));
  return plans;
}

// Uses the same three keys that read_rename_plan expects, so the two must change together.
void write_json(json::Writer& w, const RenamePlan& plan) {
  w.begin_object();
  w.key("from").string(plan.from);
  w.key("to").string(plan.to);
  w.key("problem").string_or_null(plan.problem);
  w.end_object();
}

std::string to_json(const std::vector<RenamePlan>& plans) {
  json::Writer w;
  w.begin_array();
  for (const RenamePlan& p : plans) write_json(w, p);
  w.end_array();
  return w.take();
}

}  // namespace file_tools
