/*
 * Loads, changes and stores the saved commands as one settings value, and prepares a command for
 * use. The public functions take the store's lock and then call load_locked or save_locked, which
 * rely on it being held. prepare_command does its work inside update_commands, so finding the
 * command, filling it and stamping last_run belong to one read, change and write, and an exception
 * on the way skips the write.
 */
#include "terminal/command_list.hpp"

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

#include "app/settings_table.hpp"
#include "foundation/time.hpp"
#include "foundation/utf8.hpp"
#include "workflow_engine/shell.hpp"

namespace vorlix::terminal {

namespace {

using clipboard_core::Store;

TerminalCommand example(std::string id, std::string title, std::string command,
                        std::string description, std::string tag, std::int64_t now) {
  TerminalCommand c;
  c.id = std::move(id);
  c.title = std::move(title);
  c.command = std::move(command);
  c.description = std::move(description);
  c.tags = {std::move(tag)};
  c.created_at = now;
  return c;
}

// The list in effect. A database failure throws: a change must not replace a list it could not
// read with the examples.
std::vector<TerminalCommand> load_locked(Store& store) {
  // The test is whether a list was read, not whether it has entries, so a stored empty list does
  // not bring the examples back.
  if (auto list = load_value(store, kTerminalCommandsKey, parse_terminal_commands)) {
    return std::move(*list);
  }
  return builtin_commands();
}

void save_locked(Store& store, const std::vector<TerminalCommand>& list) {
  // The callback runs the parser that load_locked reads with and drops its result, so only an
  // exception from it carries information.
  save_value(store, kTerminalCommandsKey, to_json(list),
             [](std::string_view text) { parse_terminal_commands(text); });
}

}  // namespace

std::vector<TerminalCommand> builtin_commands() {
  // One clock reading serves all the examples, so they share the same created_at.
  const std::int64_t now = foundation::now_ms();
  return {
      example("ex-ip", "Local IP address", "hostname -I",
              "Shows this computer\u2019s addresses in the local network.", "network", now),
      example("ex-size", "Biggest items in a folder", "du -sh {{folder}}/* | sort -rh | head -15",
              "The 15 largest files and folders inside a folder.", "files", now),
      example("ex-ping", "Ping a host", "ping -c 4 {{host}}", "Checks if a server answers.",
              "network", now),
      example("ex-port", "What uses a port?", "ss -ltnp sport = :{{port}}",
              "Shows which program listens on a TCP port.", "dev", now),
  };
}

// The lock is released on return and the result may be the examples after a failed read, so edits
// belong in update_commands rather than in a load followed by save_commands.
std::vector<TerminalCommand> load_commands(AppState& state) {
  auto store = state.lock_store();
  try {
    return load_locked(*store);
  } catch (const std::exception&) {
    return builtin_commands();  // a database that cannot be read, as a missing row
  }
}

void save_commands(AppState& state, const std::vector<TerminalCommand>& list) {
  auto store = state.lock_store();
  save_locked(*store, list);
}

void update_commands(AppState& state,
                     const std::function<void(std::vector<TerminalCommand>&)>& change) {
  auto store = state.lock_store();
  std::vector<TerminalCommand> list = load_locked(*store);
  // Runs with the lock held, so `change` should be short and keep away from the functions here
  // that lock the store themselves.
  change(list);
  save_locked(*store, list);
}

std::string fill_placeholders(std::string_view text,
                              const std::map<std::string, std::string>& values) {
  std::string out;
  std::string_view rest = text;
  while (true) {
    const std::size_t open = rest.find("{{");
    if (open == std::string_view::npos) break;
    // Searching from behind the opening braces gives "{{}}" an empty name, which is looked up like
    // the others.
    const std::size_t close = rest.find("}}", open + 2);
    if (close == std::string_view::npos) break;
    // For "ping -c 4 {{ host }}" the name is "host", and a value of " box " gives "ping -c 4 box".
    const std::string name(foundation::utf8::trim(rest.substr(open + 2, close - open - 2)));
    const auto it = values.find(name);
    const std::string_view value =
        it == values.end() ? std::string_view() : foundation::utf8::trim(it->second);
    if (value.empty()) throw TerminalError("Fill in \u201c" + name + "\u201d first.");
    out.append(rest.substr(0, open));
    out.append(value);
    // Only the source text is advanced and searched, so braces inside an inserted value stay as
    // they are.
    rest = rest.substr(close + 2);
  }
  out.append(rest);
  return out;
}

PreparedCommand prepare_command(AppState& state, std::string_view id,
                                const std::map<std::string, std::string>& values) {
  PreparedCommand prepared;
  update_commands(state, [&](std::vector<TerminalCommand>& list) {
    auto it = std::find_if(list.begin(), list.end(),
                           [&](const TerminalCommand& c) { return c.id == id; });
    if (it == list.end()) throw TerminalError("command not found");
    // Fills a copy: the stored command keeps its placeholders for the next use. A throw here
    // leaves before last_run is set and before the list is saved.
    prepared.command = fill_placeholders(it->command, values);
    prepared.folder = workflow_engine::flow::expand_home(
        foundation::utf8::is_blank(it->cwd) ? std::string_view("~") : std::string_view(it->cwd));
    it->last_run = foundation::now_ms();
  });
  // Reached only once the list is stored, so a failed write yields an exception and no prepared
  // command.
  return prepared;
}

}  // namespace vorlix::terminal
