// The user's list of saved terminal commands, kept as one JSON text under "terminal_commands"
// in the settings table, and the preparation that every use of a command goes through.
//
// While that key holds no readable list, the four built-in examples stand in for it (made anew
// on every load, so their createdAt is the time of the load). The first change of any kind
// stores the list in effect, after which only the stored list counts, even when it is empty.
//
// Every change is a read of the whole list, a change in memory and a write of the whole list,
// all under the store's lock, so two changes never interleave.
#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "terminal/terminal_command.hpp"

namespace vorlix::terminal {

// A message for the user about a saved command ("command not found", "Fill in “x” first.").
class TerminalError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The four examples, in order: "ex-ip", "ex-size", "ex-ping", "ex-port", created now.
std::vector<TerminalCommand> builtin_commands();

// The stored list in stored order, or the examples when none is readable (also on a database
// error). Never fails and never writes.
std::vector<TerminalCommand> load_commands(AppState& state);

// Stores `list` whole, replacing what was there. Throws clipboard_core::StoreError.
void save_commands(AppState& state, const std::vector<TerminalCommand>& list);

// Loads the list, lets `change` edit it and stores the result, holding the store's lock
// throughout. When `change` throws nothing is stored. Throws StoreError when reading or storing
// fails: unlike load_commands, a database that cannot be read is not taken for a missing list,
// which the change would then overwrite.
void update_commands(AppState& state,
                     const std::function<void(std::vector<TerminalCommand>&)>& change);

// `text` with every {{name}} replaced by the value under the trimmed name, itself trimmed and
// inserted as typed: not quoted, not scanned again. "{{" without a later "}}" ends the filling
// and stays as written. Throws TerminalError "Fill in “{name}” first." for the first placeholder
// whose value is missing or blank.
std::string fill_placeholders(std::string_view text,
                              const std::map<std::string, std::string>& values);

struct PreparedCommand {
  std::string command;  // the line to run, placeholders filled
  std::string folder;   // the working folder: the home folder for a blank cwd
};

// Finds the command by exact id, fills its placeholders, chooses its working folder (which need
// not exist) and stores its lastRun as now. Throws TerminalError ("command not found", the
// placeholder message; nothing is stored then) or StoreError (reading or storing).
PreparedCommand prepare_command(AppState& state, std::string_view id,
                                const std::map<std::string, std::string>& values);

}  // namespace vorlix::terminal
