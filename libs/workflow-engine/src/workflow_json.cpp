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
  if (v.type != json::Type::Object && v.type != json::Type::Array) {
    json::invalid_type(v, "struct Workflow");
  }
  Workflow wf;
  const detail::Shape shape{workflow_fields, "", detail::Extra::FewerElements};
  detail::read_fields(detail::Members::of(v), shape, [&](std::size_t i, const json::Value& m) {
    if (detail::read_head(i, m, wf)) return;
    switch (i) {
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

}  // namespace

void write_json(json::Writer& w, const Workflow& wf) {
  w.begin_object();
  detail::write_head(w, wf);
  w.key("steps");
  detail::write_list(w, wf.steps);
  w.key("output");
  write_json(w, wf.output);
  w.key("builtin").boolean(wf.builtin);
  w.key("prompt").string_or_null(wf.prompt);
  w.end_object();
}

std::string to_json(const Workflow& wf) {
  return detail::text_of(wf);
}

std::string to_json(const std::vector<Workflow>& workflows) {
  return detail::text_of(workflows);
}

using WorkflowReaders = detail::Readers<workflow_from>;

Workflow read_workflow(const json::Value& v) {
  return WorkflowReaders::read(v);
}

std::vector<Workflow> read_workflows(const json::Value& v) {
  return WorkflowReaders::read_all(v);
}

Workflow parse_workflow(std::string_view text) {
  return WorkflowReaders::parse(text);
}

std::vector<Workflow> parse_workflows(std::string_view text) {
  return WorkflowReaders::parse_all(text);
}

}  // namespace workflow_engine::flow
