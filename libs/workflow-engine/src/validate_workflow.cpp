/*
 * Checks a workflow's name, its number of steps and then each step's settings in list order,
 * throwing at the first failure. Rules shared with droplets come from common helpers. No rule here
 * ties one step to another, so Pdf and Zip may stand anywhere and image and text steps may be
 * mixed.
 */
#include <type_traits>
#include <variant>

#include "foundation/utf8.hpp"
#include "names.hpp"
#include "step_rules.hpp"
#include "workflow_engine/validate.hpp"

namespace workflow_engine::flow {

namespace {

using detail::refuse;

void check_step(const FlowStep& step) {
  std::visit(
      [](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, FlowStep::Image>) {
          detail::check_quality(s.quality);
          // One setting that differs from "leave as is" is enough. No size, format keep, no target
          // and quality 100 is refused, while the same step at quality 99 passes. The quality was
          // checked just before, so anything under 100 here is 1 to 99.
          bool changes = s.max_width != 0 || s.max_height != 0 ||
                         s.format != image_tools::OutFormat::keep || s.target_kb.has_value() ||
                         s.quality < 100;
          if (!changes) refuse("an image step must change something (size, format or quality)");
        } else if constexpr (std::is_same_v<T, FlowStep::Pdf> || std::is_same_v<T, FlowStep::Zip>) {
          if (!detail::valid_output_name(s.name)) refuse("invalid output file name");
        } else if constexpr (std::is_same_v<T, FlowStep::Rename>) {
          detail::check_rename_pattern(s.pattern);
        } else if constexpr (std::is_same_v<T, FlowStep::CleanText>) {
          detail::check_text_action(s.action);
        } else if constexpr (std::is_same_v<T, FlowStep::CopyTo>) {
          if (foundation::utf8::is_blank(s.folder)) refuse("choose a target folder for “copy to”");
        } else {
          // A new kind of step fails to compile here until it has a branch, so none can go
          // unchecked by oversight.
          static_assert(std::is_same_v<T, FlowStep::Shell>);
          if (foundation::utf8::is_blank(s.command)) refuse("a shell step needs a command");
        }
      },
      step.kind);
}

}  // namespace

void validate_workflow(const Workflow& workflow) {
  if (foundation::utf8::is_blank(workflow.name)) refuse("a workflow needs a name");
  if (workflow.steps.empty()) refuse("a workflow needs at least one step");
  // The limit comes from max_steps but the message spells out the number, so the two must be
  // changed together.
  if (workflow.steps.size() > max_steps) refuse("a workflow can have at most 30 steps");
  for (const FlowStep& step : workflow.steps) check_step(step);
}

}  // namespace workflow_engine::flow
