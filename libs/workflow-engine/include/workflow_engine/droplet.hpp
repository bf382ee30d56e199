// A droplet: a named, fixed recipe of steps applied to the files dropped on it.
//
// JSON: {"id","name","icon","description","accepts","steps","output","builtin"} in this order,
// with "accepts" as "images", "text" or "any". Every member is required when reading; members
// may stand in any order, unknown ones are skipped (and lost on writing), a member given twice is
// refused. The array form holds exactly the eight members by position. The record enforces
// nothing beyond its types: validate() decides whether a droplet may be saved or run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "workflow_engine/output.hpp"
#include "workflow_engine/step.hpp"

namespace workflow_engine {

// Which dropped paths a droplet takes; see accepts() in validate.hpp.
enum class Accepts { Images, Text, Any };

// "images", "text", "any".
std::string_view accepts_name(Accepts a);

struct Droplet {
  std::string id;  // unique among built-in and saved droplets
  std::string name;
  std::string icon;  // a pictogram key of the page
  std::string description;
  Accepts accepts = Accepts::Any;
  std::vector<Step> steps;  // applied in this order
  OutputTarget output;
  bool builtin = false;

  bool operator==(const Droplet&) const = default;
};

void write_json(foundation::json::Writer& w, Accepts a);
void write_json(foundation::json::Writer& w, const Droplet& d);
// One droplet, or a list as a JSON array ("[]" when empty).
std::string to_json(const Droplet& d);
std::string to_json(const std::vector<Droplet>& droplets);

// From a parsed value (errors without a position) or from a whole JSON text (errors with
// " at line L column C"). All throw foundation::json::Error; a list fails as a whole with the
// message of its first bad element. An accepts is a name or a one-member object {"text":null}.
Accepts read_accepts(const foundation::json::Value& v);
Accepts parse_accepts(std::string_view text);
Droplet read_droplet(const foundation::json::Value& v);
std::vector<Droplet> read_droplets(const foundation::json::Value& v);
Droplet parse_droplet(std::string_view text);
std::vector<Droplet> parse_droplets(std::string_view text);

}  // namespace workflow_engine
