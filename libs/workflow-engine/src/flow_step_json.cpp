#include <string_view>
#include <type_traits>
#include <utility>

#include "readers.hpp"
#include "record_json.hpp"
#include "record_reader.hpp"
#include "workflow_engine/flow_step.hpp"

namespace workflow_engine {

namespace json = foundation::json;
using detail::Field;
using detail::shape;
using flow::FlowStep;
using flow::StepSource;

namespace {

constexpr std::string_view tags[] = {"image",     "pdf",    "zip",  "rename",
                                     "cleanText", "copyTo", "shell"};
constexpr std::string_view source_names[] = {"previous", "input", "all"};

// "source" and every member of an image step have defaults; each other kind has one required
// text member, and a shell step's "perFile" is defaulted too.
constexpr Field image_fields[] = {
    {"source", false, false}, {"maxWidth", false, false}, {"maxHeight", false, false},
    {"format", false, false}, {"quality", false, false},  {"targetKb", false, false},
    {"suffix", false, false},
};
constexpr Field name_fields[] = {{"source", false, false}, {"name", true, true}};
constexpr Field pattern_fields[] = {{"source", false, false}, {"pattern", true, true}};
constexpr Field action_fields[] = {{"source", false, false}, {"action", true, true}};
constexpr Field folder_fields[] = {{"source", false, false}, {"folder", true, true}};
constexpr Field shell_fields[] = {
    {"source", false, false}, {"command", true, true}, {"perFile", false, false}};

StepSource source_from(const json::Value& v) {
  return static_cast<StepSource>(
      detail::read_unit_variant(v, source_names, detail::one_of(source_names), true));
}

FlowStep image_step(const detail::Members& m) {
  FlowStep step;
  FlowStep::Image s;
  // Every member has a default, so the short-array message is never used.
  detail::read_fields(m, shape(image_fields, ""), [&](std::size_t i, const json::Value& v) {
    switch (i) {
      case 0:
        step.source = source_from(v);
        break;
      case 1:
        s.max_width = json::as_u32(v);
        break;
      case 2:
        s.max_height = json::as_u32(v);
        break;
      case 3:
        s.format = detail::read_format(v);
        break;
      case 4:
        s.quality = json::as_u8(v);
        break;
      case 5:
        s.target_kb = detail::as_optional_u32(v);
        break;
      default:
        s.suffix = json::as_string(v);
        break;
    }
  });
  step.kind = std::move(s);
  return step;
}

// A kind made of "source" and one text member.
template <class Kind>
FlowStep text_step(const detail::Members& m, std::span<const Field> fields,
                   std::string_view short_expectation, std::string Kind::*text) {
  FlowStep step;
  Kind s;
  detail::read_fields(m, shape(fields, short_expectation),
                      [&](std::size_t i, const json::Value& v) {
                        if (i == 0) {
                          step.source = source_from(v);
                        } else {
                          s.*text = json::as_string(v);
                        }
                      });
  step.kind = std::move(s);
  return step;
}

FlowStep shell_step(const detail::Members& m) {
  FlowStep step;
  FlowStep::Shell s;
  detail::read_fields(m, shape(shell_fields, "struct variant FlowStep::Shell with 3 elements"),
                      [&](std::size_t i, const json::Value& v) {
                        if (i == 0) {
                          step.source = source_from(v);
                        } else if (i == 1) {
                          s.command = json::as_string(v);
                        } else {
                          s.per_file = json::as_bool(v);
                        }
                      });
  step.kind = std::move(s);
  return step;
}

FlowStep read_kind(std::size_t tag, const detail::Members& m) {
  switch (tag) {
    case 0:
      return image_step(m);
    case 1:
      return text_step(m, name_fields, "struct variant FlowStep::Pdf with 2 elements",
                       &FlowStep::Pdf::name);
    case 2:
      return text_step(m, name_fields, "struct variant FlowStep::Zip with 2 elements",
                       &FlowStep::Zip::name);
    case 3:
      return text_step(m, pattern_fields, "struct variant FlowStep::Rename with 2 elements",
                       &FlowStep::Rename::pattern);
    case 4:
      return text_step(m, action_fields, "struct variant FlowStep::CleanText with 2 elements",
                       &FlowStep::CleanText::action);
    case 5:
      return text_step(m, folder_fields, "struct variant FlowStep::CopyTo with 2 elements",
                       &FlowStep::CopyTo::folder);
    default:
      return shell_step(m);
  }
}

}  // namespace

namespace flow {

std::string_view source_name(StepSource s) {
  return source_names[static_cast<std::size_t>(s)];
}

void write_json(json::Writer& w, const FlowStep& step) {
  w.begin_object().key("type").string(tags[step.kind.index()]);
  w.key("source").string(source_name(step.source));
  std::visit(
      [&](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, FlowStep::Image>) {
          w.key("maxWidth").unsigned_integer(s.max_width);
          w.key("maxHeight").unsigned_integer(s.max_height);
          w.key("format");
          detail::write_format(w, s.format);
          w.key("quality").unsigned_integer(s.quality);
          w.key("targetKb");
          detail::write_or_null(w, s.target_kb);
          w.key("suffix").string(s.suffix);
        } else if constexpr (std::is_same_v<T, FlowStep::Pdf> || std::is_same_v<T, FlowStep::Zip>) {
          w.key("name").string(s.name);
        } else if constexpr (std::is_same_v<T, FlowStep::Rename>) {
          w.key("pattern").string(s.pattern);
        } else if constexpr (std::is_same_v<T, FlowStep::CleanText>) {
          w.key("action").string(s.action);
        } else if constexpr (std::is_same_v<T, FlowStep::CopyTo>) {
          w.key("folder").string(s.folder);
        } else {
          static_assert(std::is_same_v<T, FlowStep::Shell>);
          w.key("command").string(s.command);
          w.key("perFile").boolean(s.per_file);
        }
      },
      step.kind);
  w.end_object();
}

using FlowStepReaders = detail::Readers<detail::flow_step_from>;

FlowStep read_flow_step(const json::Value& v) {
  return FlowStepReaders::read(v);
}

std::vector<FlowStep> read_flow_steps(const json::Value& v) {
  return FlowStepReaders::read_all(v);
}

FlowStep parse_flow_step(std::string_view text) {
  return FlowStepReaders::parse(text);
}

std::vector<FlowStep> parse_flow_steps(std::string_view text) {
  return FlowStepReaders::parse_all(text);
}

}  // namespace flow

namespace detail {

FlowStep flow_step_from(const json::Value& v) {
  Tagged t = read_tagged(v, "internally tagged enum FlowStep", tags);
  return read_kind(t.tag, t.rest);
}

std::vector<FlowStep> flow_steps_from(const json::Value& v) {
  return Readers<flow_step_from>::list(v);
}

}  // namespace detail

}  // namespace workflow_engine
