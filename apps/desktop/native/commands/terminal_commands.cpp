/*
 * Keeps the user's saved terminal commands and starts them in one of three ways: run here with the
 * output answered, pasted into the previous application, or opened in a terminal. Each way first
 * calls prepare, which turns the id and the values of the call into a command line and a folder.
 * Only command_run registers a RunFlag, so it is the only one of the three that command_cancel
 * reaches.
 */
#include "commands/terminal_commands.hpp"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "commands/run_flag.hpp"
#include "foundation/time.hpp"
#include "foundation/utf8.hpp"
#include "terminal/command_list.hpp"
#include "terminal/login_shell.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/shell.hpp"

namespace vorlix::commands {

namespace {

using terminal::TerminalCommand;
namespace flow = workflow_engine::flow;

constexpr std::chrono::seconds kRunLimit{60};

std::string decimal(std::int64_t n) {
  // The longest value, the lowest 64-bit integer, takes 20 characters. to_chars writes no
  // terminating zero, so the returned pointer marks the end.
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, n).ptr);
}

std::string list(Call& call) {
  return terminal::to_json(terminal::load_commands(call.state()));
}

std::string save(Call& call) {
  TerminalCommand command = call.args().record("command", terminal::read_terminal_command);
  if (foundation::utf8::is_blank(command.title) || foundation::utf8::is_blank(command.command)) {
    throw base::CommandError("A command needs a title and a command line.");
  }
  // A blank id marks a new command: at 1700000000000 ms it becomes "cmd-1700000000000". With an id
  // given, created_at stays as the call sent it.
  if (foundation::utf8::is_blank(command.id)) {
    command.id = "cmd-" + decimal(foundation::now_ms());
    command.created_at = foundation::now_ms();
  }
  terminal::update_commands(call.state(), [&](std::vector<TerminalCommand>& list) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const TerminalCommand& c) { return c.id == command.id; });
    // A known id is replaced where it stands, so editing keeps the list's order; an unknown one
    // goes to the front.
    if (it != list.end()) {
      *it = command;
    } else {
      list.insert(list.begin(), command);
    }
  });
  return terminal::to_json(command);
}

std::string remove(Call& call) {
  const std::string id = call.args().text("id");
  terminal::update_commands(call.state(), [&](std::vector<TerminalCommand>& list) {
    std::erase_if(list, [&](const TerminalCommand& c) { return c.id == id; });
  });
  return "null";
}

terminal::PreparedCommand prepare(Call& call) {
  const std::string id = call.args().text("id");
  const std::map<std::string, std::string> values = call.args().text_map("values");
  return terminal::prepare_command(call.state(), id, values);
}

// The flag compares call orders: a run of order 5 that starts after a cancel of order 7 finds its
// flag set from the outset. It is unregistered on return and on a throw alike.
std::string run(Call& call) {
  const terminal::PreparedCommand prepared = prepare(call);
  // A flag of this run's own: starting it never clears the cancel of another run.
  RunFlag flag(call.state(), call.order());
  try {
    // Already on a pool thread, where waiting for the shell holds up nobody.
    return flow::to_json(
        flow::run_shell(prepared.command, prepared.folder, kRunLimit, flag.flag()));
  } catch (const workflow_engine::WorkflowError& e) {
    // Shell errors reach the page as their bare detail; other kinds pass on unchanged.
    if (e.kind() == workflow_engine::WorkflowError::Kind::Shell)
      throw base::CommandError(e.detail());
    throw;
  }
}

// Takes no id: it sets the flag of every run under way for this state, not just those of terminal
// commands.
std::string cancel(Call& call) {
  cancel_runs(call.state(), call.order());
  return "null";
}

// The prepared folder is not used here, so the line runs in whatever directory the receiving
// application is in.
std::string paste(Call& call, base::ClipboardWriter& writer) {
  const terminal::PreparedCommand prepared = prepare(call);
  writer.write_text(prepared.command);
  return to_json(writer.paste_into_previous());
}

std::string open_terminal(Call& call, platform_integration::Launcher& launcher) {
  const terminal::PreparedCommand prepared = prepare(call);
  launcher.open_terminal(prepared.folder,
                         terminal::terminal_argv(terminal::login_shell(), prepared.command));
  return "null";
}

}  // namespace

void register_terminal_commands(Dispatcher& d, LaunchServices services) {
  // The lambda below keeps this reference after the function returns, so the launcher must outlive
  // the dispatcher.
  platform_integration::Launcher& launcher = services.launcher;
  d.add("commands_list", list);
  d.add("command_save", save);
  d.add("command_delete", remove);
  d.add("command_run", run);
  d.add("command_cancel", cancel);
  d.add("command_open_terminal", [&launcher](Call& call) { return open_terminal(call, launcher); });
  add_if(d, "command_paste", services.writer, paste);
}

}  // namespace vorlix::commands
