// The action catalogue: what the interface offers on history items and files.
//
// The catalogue only describes (titles, descriptions, search keywords, parameters); the text
// actions are carried out by text::run, the image and file actions elsewhere. It is built from
// constant texts on every call and never cached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"

namespace action_engine::registry {

enum class ActionInput { Text, Image, Files };          // "text", "image", "files"
enum class ActionOutput { Text, Files, Info, System };  // "text", "files", "info", "system"
enum class ParamKind { Number, Select, Text };          // "number", "select", "text"

struct ActionParam {
  std::string key;
  std::string label;
  ParamKind kind = ParamKind::Text;
  std::string default_value;         // always text, also for numbers ("1920")
  std::vector<std::string> options;  // choices of a Select, in display order
  std::optional<std::int64_t> min;   // inclusive bounds of a Number
  std::optional<std::int64_t> max;
};

struct Action {
  std::string id;  // "text.plain", "image.resize", "file.zip", ...; unique
  std::string name;
  std::string description;
  ActionInput input = ActionInput::Text;
  ActionOutput output = ActionOutput::Text;
  std::vector<ActionParam> params;  // in display order
  std::string keywords;             // search words separated by single spaces
  bool multi = false;               // takes several inputs in one run
};

// The 38 actions in display order: 20 text, 9 image, 9 file actions.
std::vector<Action> registry();

// The action whose id equals `id` byte for byte, or nullopt.
std::optional<Action> find(std::string_view id);

std::string_view to_string(ActionInput v);
std::string_view to_string(ActionOutput v);
std::string_view to_string(ParamKind v);

// {"key","label","kind","default","options","min","max"}, min/max null when absent.
void write_json(foundation::json::Writer& w, const ActionParam& p);
// {"id","name","description","input","output","params","keywords","multi"}.
void write_json(foundation::json::Writer& w, const Action& a);
// A JSON array of the actions, in the given order.
void write_json(foundation::json::Writer& w, const std::vector<Action>& actions);

}  // namespace action_engine::registry
