// Checks on the names and patterns that become file names.
#pragma once

#include <string>
#include <string_view>

namespace workflow_engine::detail {

// `pattern` without its {…} groups: "{" opens a group (nesting allowed), "}" closes one, and a
// "}" outside any group stays. An unclosed "{" drops the rest. "{date}-{n:3}" leaves "-".
std::string without_brace_groups(std::string_view pattern);

// Whether `s` holds "/", ":" or "\", which cannot stand in a file name.
bool has_path_separator(std::string_view s);

// A rename pattern is usable when it is not blank and has no separator outside its groups.
bool valid_rename_pattern(std::string_view pattern);

// An output file name is usable when it is not blank and has no separator anywhere.
bool valid_output_name(std::string_view name);

// Whether `id` names a catalogue action that works on text.
bool is_text_action(std::string_view id);

}  // namespace workflow_engine::detail
