/*
 * Reads workflows from JSON and writes them as JSON. Reading fills a default workflow with the
 * members it finds, while writing puts out the full set of members in a fixed order. Steps and
 * output have readers and writers of their own, which are called from here.
 */
#include <string_view>

#include "readers.hpp"
#include "record_json.hpp"
#include "record_reader.hpp"
#include "workflow_engine/workflow.hpp"

namespace workflow_engine::flow {

namespace json = foundation::json;
using detail::Field;

namespace {

// Every member is optional: a reader starts from the default workflow.
constexpr Field workflow_fields[] = {
    {"id", false, false},          {"name", false, false},   {"icon", false, false},
    {"description", false, false}, {"steps", false, false},  {"output", false, false},
    {"builtin", false, false},     {"prompt", false, false},
};

Workflow workflow_from(const json::Value& v) {
  // Other JSON types are turned down before any member is looked at; otherwise the all-optional
  // field list would have nothing to complain about.
  if (v.type != json::Type::Object && v.type != json::Type::Array) {
    json::invalid_type(v, "struct Workflow");
  }
  // Holds the defaults, which stay in place for members the input leaves out.
  Workflow wf;
  const detail::Shape shape{workflow_fields, "", detail::Extra::FewerElements};
  // The targets stand in the order of workflow_fields; a new field has to go into the same place
  // in both. Steps and output name the reader that converts them.
  detail::read_into(detail::Members::of(v), shape, wf.id, wf.name, wf.icon, wf.description,
                    detail::via(wf.steps, detail::Readers<detail::flow_step_from>::list),
                    detail::via(wf.output, detail::output_target_from), wf.builtin, wf.prompt);
  return wf;
}

}  // namespace

void write_json(json::Writer& w, const Workflow& wf) {
  w.begin_object();
  // Covers id, name, icon and description, the members that come before "steps".
  detail::write_head(w, wf);
  w.key("steps");
  detail::write_list(w, wf.steps);
  w.key("output");
  write_json(w, wf.output);
  w.key("builtin").boolean(wf.builtin);
  // A workflow without a prompt still gets the key, with null as its value.
  w.key("prompt").string_or_null(wf.prompt);
  w.end_object();
}

std::string to_json(const Workflow& wf) {
  return detail::text_of(wf);
}

std::string to_json(const std::vector<Workflow>& workflows) {
  return detail::text_of(workflows);
}

WORKFLOW_ENGINE_DEFINE_READERS(workflow_from, workflow, workflows)

}  // namespace workflow_engine::flow
