// Escaping text for the shell. shell_quote itself is declared in workflow_engine/shell.hpp.
#pragma once

#include <string>
#include <string_view>

namespace workflow_engine::flow::shell {

// Each of `specials` preceded by a backslash.
std::string backslashed(std::string_view text, std::string_view specials);

// Each `from` in `text` written as `to`.
std::string replaced(std::string_view text, char from, std::string_view to);

}  // namespace workflow_engine::flow::shell
