#include <string_view>

#include "readers.hpp"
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
  if (v.type != json::Type::Object && v.type != json::Type::Array) {
    json::invalid_type(v, "struct Workflow");
  }
  Workflow wf;
  const detail::Shape shape{workflow_fields, "", detail::Extra::FewerElements};
  detail::read_fields(detail::Members::of(v), shape, [&](std::size_t i, const json::Value& m) {
    switch (i) {
      case 0:
        wf.id = json::as_string(m);
        break;
      case 1:
        wf.name = json::as_string(m);
        break;
      case 2:
        wf.icon = json::as_string(m);
        break;
      case 3:
        wf.description = json::as_string(m);
        break;
      case 4:
        wf.steps = detail::flow_steps_from(m);
        break;
      case 5:
        wf.output = detail::output_target_from(m);
        break;
      case 6:
        wf.builtin = json::as_bool(m);
        break;
      default:
        if (m.is_null()) {
          wf.prompt.reset();
        } else {
          wf.prompt = json::as_string(m);
        }
        break;
    }
  });
  return wf;
}

std::vector<Workflow> workflows_from(const json::Value& v) {
  return detail::read_list<Workflow>(v, workflow_from);
}

}  // namespace

void write_json(json::Writer& w, const Workflow& wf) {
  w.begin_object();
  w.key("id").string(wf.id);
  w.key("name").string(wf.name);
  w.key("icon").string(wf.icon);
  w.key("description").string(wf.description);
  w.key("steps").begin_array();
  for (const FlowStep& s : wf.steps) write_json(w, s);
  w.end_array();
  w.key("output");
  write_json(w, wf.output);
  w.key("builtin").boolean(wf.builtin);
  w.key("prompt").string_or_null(wf.prompt);
  w.end_object();
}

std::string to_json(const Workflow& wf) {
  json::Writer w;
  write_json(w, wf);
  return w.take();
}

std::string to_json(const std::vector<Workflow>& workflows) {
  json::Writer w;
  w.begin_array();
  for (const Workflow& wf : workflows) write_json(w, wf);
  w.end_array();
  return w.take();
}

Workflow read_workflow(const json::Value& v) {
  return detail::without_position(v, workflow_from);
}

std::vector<Workflow> read_workflows(const json::Value& v) {
  return detail::without_position(v, workflows_from);
}

Workflow parse_workflow(std::string_view text) {
  return json::decode_text(text, workflow_from);
}

std::vector<Workflow> parse_workflows(std::string_view text) {
  return json::decode_text(text, workflows_from);
}

}  // namespace workflow_engine::flow
