/*
 * Each check returns quietly when the value passes and otherwise throws through one shared
 * function, so a caller stops at the first problem.
 */
#include "step_rules.hpp"

#include "names.hpp"
#include "workflow_engine/error.hpp"

namespace workflow_engine::detail {

void refuse(std::string message) {
  throw WorkflowError::invalid(std::move(message));
}

// The type already rules out negative numbers, which leaves 0 and 101 to 255 to refuse.
void check_quality(std::uint8_t quality) {
  if (quality == 0 || quality > 100) refuse("quality must be between 1 and 100");
}

void check_rename_pattern(std::string_view pattern) {
  if (!valid_rename_pattern(pattern)) refuse("invalid rename pattern");
}

void check_text_action(std::string_view action) {
  if (!is_text_action(action)) refuse("unknown text action " + std::string(action));
}

}  // namespace workflow_engine::detail
