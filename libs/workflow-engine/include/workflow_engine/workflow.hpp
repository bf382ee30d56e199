// A workflow: a named pipeline of steps applied to dropped files, with one output target.
//
// JSON: {"id","name","icon","description","steps","output","builtin","prompt"} in this order,
// "prompt" as null when absent. Every member is optional when reading and a missing one keeps
// the default below, so {} and [] read as the default workflow; members may stand in any
// order, unknown ones are skipped (and lost on writing), a member given twice is refused. The
// array form holds up to eight members by position. The readers do not count steps:
// validate_workflow() decides whether a workflow may be saved or run.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"
#include "workflow_engine/flow_step.hpp"
#include "workflow_engine/output.hpp"

namespace workflow_engine::flow {

struct Workflow {
  std::string id;  // empty for a draft; given one when saved
  std::string name;
  std::string icon = "workflow";  // a missing icon; an empty one stays empty
  std::string description;
  std::vector<FlowStep> steps;  // in running order
  OutputTarget output;
  bool builtin = false;
  std::optional<std::string> prompt;  // the request an assistant draft was made from

  bool operator==(const Workflow&) const = default;
};

void write_json(foundation::json::Writer& w, const Workflow& wf);
// One workflow, or a list as a JSON array ("[]" when empty).
std::string to_json(const Workflow& wf);
std::string to_json(const std::vector<Workflow>& workflows);

// From a parsed value (errors without a position) or from a whole JSON text (errors with
// " at line L column C"). All throw foundation::json::Error; a list fails as a whole with the
// message of its first bad element.
Workflow read_workflow(const foundation::json::Value& v);
std::vector<Workflow> read_workflows(const foundation::json::Value& v);
Workflow parse_workflow(std::string_view text);
std::vector<Workflow> parse_workflows(std::string_view text);

}  // namespace workflow_engine::flow
