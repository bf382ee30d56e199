/*
 * Checks a droplet before use and throws at the first rule it breaks. The checks run from the
 * whole to the parts: name, presence of steps, place of the closing step, each step's own
 * settings, and last the mix of kinds. That order decides which message a droplet with several
 * faults gets.
 */
#include "workflow_engine/validate.hpp"

#include <type_traits>
#include <variant>

#include "foundation/utf8.hpp"
#include "names.hpp"
#include "step_rules.hpp"

namespace workflow_engine {

namespace {

using detail::refuse;

// The kinds that gather their input into one archive or document, after which no further step may
// follow.
bool closes(const Step& s) {
  return std::holds_alternative<Step::Zip>(s.kind) || std::holds_alternative<Step::Pdf>(s.kind);
}

// Pdf counts because it is made from images. Rename and Zip do not, so they can also stand in a
// droplet that cleans text.
bool is_image_step(const Step& s) {
  return std::holds_alternative<Step::Resize>(s.kind) ||
         std::holds_alternative<Step::Convert>(s.kind) ||
         std::holds_alternative<Step::Compress>(s.kind) ||
         std::holds_alternative<Step::Rotate>(s.kind) || std::holds_alternative<Step::Pdf>(s.kind);
}

void check_step(const Step& step) {
  std::visit(
      [](const auto& s) {
        using T = std::decay_t<decltype(s)>;
        if constexpr (std::is_same_v<T, Step::Resize>) {
          // A single zero is accepted, so one side may be given alone; only 0 by 0 is refused.
          if (s.max_width == 0 && s.max_height == 0) refuse("resize needs a width or height");
        } else if constexpr (std::is_same_v<T, Step::Compress>) {
          detail::check_quality(s.quality);
        } else if constexpr (std::is_same_v<T, Step::Rotate>) {
          if (s.degrees != 90 && s.degrees != 180 && s.degrees != 270) {
            refuse("rotation must be 90, 180 or 270");
          }
        } else if constexpr (std::is_same_v<T, Step::Rename>) {
          detail::check_rename_pattern(s.pattern);
        } else if constexpr (std::is_same_v<T, Step::CleanText>) {
          detail::check_text_action(s.action);
        } else if constexpr (std::is_same_v<T, Step::Zip> || std::is_same_v<T, Step::Pdf>) {
          if (!detail::valid_output_name(s.name)) refuse("invalid output name");
        } else {
          static_assert(std::is_same_v<T, Step::Convert>);  // every format is allowed
        }
      },
      step.kind);
}

}  // namespace

void validate(const Droplet& droplet) {
  if (foundation::utf8::is_blank(droplet.name)) refuse("a droplet needs a name");
  if (droplet.steps.empty()) refuse("a droplet needs at least one step");
  // Only the first closing step needs a look. For Pdf then Zip, i is 0 and i + 1 is 1, not the
  // size 2, so the droplet is refused; if the first one is last, none can follow it.
  for (std::size_t i = 0; i < droplet.steps.size(); ++i) {
    if (!closes(droplet.steps[i])) continue;
    if (i + 1 != droplet.steps.size()) refuse("ZIP and PDF must be the last step");
    break;
  }
  for (const Step& step : droplet.steps) check_step(step);
  bool text = false;
  bool image = false;
  // Both flags cover the whole list, so the order of the steps does not matter: CleanText with
  // Rename and Zip passes, CleanText with Pdf does not.
  for (const Step& step : droplet.steps) {
    text = text || std::holds_alternative<Step::CleanText>(step.kind);
    image = image || is_image_step(step);
  }
  if (text && image) refuse("a droplet cannot mix image and text steps");
}

}  // namespace workflow_engine
