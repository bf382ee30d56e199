// Writing values into a shell command template where its placeholders stand.
//
// The lexer copies the template while following its shell syntax one byte at a time, and writes
// each placeholder's values so that they stay one inert part of the word (or here-document line)
// they stand in, or refuses the template with WorkflowError::Kind::Invalid. Every syntax
// character is ASCII, so bytes of multi-byte characters pass through as ordinary text.
// Constructs whose reading differs between shells, or which evaluate their text again, are not
// followed but refused. What the placeholders are and which values they hold is the caller's
// business (render_command in workflow_engine/shell.hpp documents the whole contract).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace workflow_engine::flow::shell {

// The placeholder that starts at byte `i` of the template, or "" for none.
using PlaceholderAt = std::function<std::string_view(std::size_t i)>;
// The values of the placeholder `name`: several are joined by single spaces ({files}).
using ValuesOf = std::function<std::vector<const std::string*>(std::string_view name)>;

// The template with each placeholder `placeholder_at` finds replaced by its values, each quoted
// for the place it stands in.
std::string fill_placeholders(std::string_view tmpl, const PlaceholderAt& placeholder_at,
                              const ValuesOf& values_of);

}  // namespace workflow_engine::flow::shell
