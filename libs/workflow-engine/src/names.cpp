/*
 * Decides which names, rename patterns and text action ids are usable. Patterns lose their brace
 * groups before the separator check, while output names are checked whole.
 */
#include "names.hpp"

#include <cstddef>

#include "action_engine/registry.hpp"
#include "foundation/utf8.hpp"

namespace workflow_engine::detail {

std::string without_brace_groups(std::string_view pattern) {
  std::string out;
  std::size_t depth = 0;
  // Bytewise is safe: the braces are ASCII and never part of a multi-byte sequence.
  for (char c : pattern) {
    if (c == '{') {
      // Counting the depth keeps nested groups together: "a{b{c}d}e" gives "ae", not "ad}e".
      ++depth;
    } else if (c == '}' && depth > 0) {
      --depth;
    } else if (depth == 0) {
      out += c;
    }
  }
  return out;
}

bool has_path_separator(std::string_view s) {
  return s.find_first_of("/:\\") != std::string_view::npos;
}

bool valid_rename_pattern(std::string_view pattern) {
  // A separator inside a group is allowed, so "{a/b}x" passes and "{n}/x" does not.
  return !foundation::utf8::is_blank(pattern) && !has_path_separator(without_brace_groups(pattern));
}

bool valid_output_name(std::string_view name) {
  return !foundation::utf8::is_blank(name) && !has_path_separator(name);
}

bool is_text_action(std::string_view id) {
  auto action = action_engine::registry::find(id);
  // An unknown id gives false, as does an action with another kind of input.
  return action && action->input == action_engine::registry::ActionInput::Text;
}

}  // namespace workflow_engine::detail
