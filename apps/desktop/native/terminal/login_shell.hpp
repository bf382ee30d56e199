// The user's login shell and the argument vector that opens a saved command in a terminal.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace vorlix::terminal {

// $SHELL when it is set, valid UTF-8 and not empty; else the shell of the password database;
// else "/bin/sh".
std::string login_shell();

// {shell, "-lc", line}: the login shell runs `command` as the user wrote it and then replaces
// itself by an interactive shell, so the window stays open with the output above the prompt.
// The shell is started on a line of its own, so a trailing comment or "&" in the command cannot
// swallow it.
std::vector<std::string> terminal_argv(std::string_view shell, std::string_view command);

}  // namespace vorlix::terminal
