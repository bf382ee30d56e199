/*
 * Takes the login shell from the workflow engine and builds the arguments that run a command and
 * then stay at a prompt.
 */
#include "terminal/login_shell.hpp"

#include "workflow_engine/shell.hpp"

namespace vorlix::terminal {

std::string login_shell() {
  return workflow_engine::flow::login_shell();
}

std::vector<std::string> terminal_argv(std::string_view shell, std::string_view command) {
  std::string line(command);
  line += "\nexec ";
  // Quoted because the shell parses this line; the first argument is passed as it is.
  line += workflow_engine::flow::shell_quote(shell);
  return {std::string(shell), "-lc", std::move(line)};
}

}  // namespace vorlix::terminal
