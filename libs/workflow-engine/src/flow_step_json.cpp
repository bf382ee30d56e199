/*
 * Reads and writes workflow steps as JSON whose "type" tag names the step kind. Reading splits the
 * tag from the other members in flow_step_from, and read_kind then pairs the kind's field table
 * with pointers to its members for the kind template to fill. Writing goes the other way by
 * visiting the variant. Both directions rest on tags, the switch in read_kind and the variant's
 * alternatives having the same order.
 */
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

// A position here is the variant index when writing and the case number when reading. "zip" is
// entry 2, case 2 and the alternative with index 2, so a new kind must take the same place in all
// three.
constexpr std::string_view tags[] = {"image",     "pdf",    "zip",  "rename",
                                     "cleanText", "copyTo", "shell"};
// Indexed by the numeric value of StepSource both ways, so the order must follow the enum.
constexpr std::string_view source_names[] = {"previous", "input", "all"};

// "source" and every member of an image step have defaults; each other kind has one required
// text member, and a shell step's "perFile" is defaulted too.
constexpr Field image_fields[] = {
    {"source", false, false}, {"maxWidth", false, false}, {"maxHeight", false, false},
    {"format", false, false}, {"quality", false, false},  {"targetKb", false, false},
    {"suffix", false, false},
};
// Serves PDF and ZIP steps alike, as both hold just a name beside the source.
constexpr Field name_fields[] = {{"source", false, false}, {"name", true, true}};
constexpr Field pattern_fields[] = {{"source", false, false}, {"pattern", true, true}};
constexpr Field action_fields[] = {{"source", false, false}, {"action", true, true}};
constexpr Field folder_fields[] = {{"source", false, false}, {"folder", true, true}};
// The order must match the member pointers in read_kind: command, then per_file.
constexpr Field shell_fields[] = {
    {"source", false, false}, {"command", true, true}, {"perFile", false, false}};

StepSource source_from(const json::Value& v) {
  return static_cast<StepSource>(
      detail::read_unit_variant(v, source_names, detail::one_of(source_names), true));
}

// A kind whose members follow "source".
template <class Kind, class... Member>
FlowStep kind(const detail::Members& m, std::span<const Field> fields,
              std::string_view short_expectation, Member Kind::*... members) {
  FlowStep step;
  Kind s;
  // Targets are matched to the table by position. "source" opens every table, so step.source goes
  // first, and the member pointers follow in the order given. Since source belongs to FlowStep and
  // not to the kind, it is read straight into step.
  detail::read_into(m, shape(fields, short_expectation), detail::via(step.source, source_from),
                    s.*members...);
  step.kind = std::move(s);
  return step;
}

FlowStep read_kind(std::size_t tag, const detail::Members& m) {
  using F = FlowStep;
  switch (tag) {
    case 0:
      // Every member has a default, so the short-array message is never used.
      return kind(m, image_fields, "", &F::Image::max_width, &F::Image::max_height,
                  &F::Image::format, &F::Image::quality, &F::Image::target_kb, &F::Image::suffix);
    case 1:
      return kind(m, name_fields, "struct variant FlowStep::Pdf with 2 elements", &F::Pdf::name);
    case 2:
      return kind(m, name_fields, "struct variant FlowStep::Zip with 2 elements", &F::Zip::name);
    case 3:
      return kind(m, pattern_fields, "struct variant FlowStep::Rename with 2 elements",
                  &F::Rename::pattern);
    case 4:
      return kind(m, action_fields, "struct variant FlowStep::CleanText with 2 elements",
                  &F::CleanText::action);
    case 5:
      return kind(m, folder_fields, "struct variant FlowStep::CopyTo with 2 elements",
                  &F::CopyTo::folder);
    // Takes tag 6, the shell step. A tag added behind it would also land here and be read as a
    // shell step unless it gets its own case.
    default:
      return kind(m, shell_fields, "struct variant FlowStep::Shell with 3 elements",
                  &F::Shell::command, &F::Shell::per_file);
  }
}

}  // namespace

namespace flow {

std::string_view source_name(StepSource s) {
  // Unchecked index, so the value must be a declared enumerator.
  return source_names[static_cast<std::size_t>(s)];
}

void write_json(json::Writer& w, const FlowStep& step) {
  // The index of the active alternative selects the tag, which keeps the written type in line with
  // the members written below.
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
          // An image step without a target size still gets the key, with null as its value.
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
          // A kind without a branch of its own stops the build here instead of being written as a
          // shell step.
          static_assert(std::is_same_v<T, FlowStep::Shell>);
          w.key("command").string(s.command);
          w.key("perFile").boolean(s.per_file);
        }
      },
      step.kind);
  w.end_object();
}

// May stand before the definition of flow_step_from because readers.hpp declares it.
WORKFLOW_ENGINE_DEFINE_READERS(detail::flow_step_from, flow_step, flow_steps)

}  // namespace flow

namespace detail {

FlowStep flow_step_from(const json::Value& v) {
  // The tag is taken out here, which is why the field tables above have no "type" entry.
  Tagged t = read_tagged(v, "internally tagged enum FlowStep", tags);
  return read_kind(t.tag, t.rest);
}

}  // namespace detail

}  // namespace workflow_engine
