#include "terminal/login_shell.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "foundation/utf8.hpp"
#include "workflow_engine/shell.hpp"

namespace vorlix::terminal {

namespace {

std::string password_database_shell() {
  const long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == ERANGE) {
    buf.resize(buf.size() * 2);
  }
  if (found != nullptr && found->pw_shell != nullptr && found->pw_shell[0] != '\0') {
    return found->pw_shell;
  }
  return {};
}

}  // namespace

std::string login_shell() {
  const char* env = std::getenv("SHELL");
  if (env != nullptr && env[0] != '\0' && foundation::utf8::valid(env)) return env;
  std::string user = password_database_shell();
  return user.empty() ? std::string("/bin/sh") : user;
}

std::vector<std::string> terminal_argv(std::string_view shell, std::string_view command) {
  std::string line(command);
  line += "\nexec ";
  line += workflow_engine::flow::shell_quote(shell);
  return {std::string(shell), "-lc", std::move(line)};
}

}  // namespace vorlix::terminal
