// A saved terminal command: a shell command line the user keeps, with `{{name}}` placeholders
// filled in each time it is used.
//
// JSON: {"id","title","command","description","cwd","tags","createdAt","lastRun"} in this
// order, "lastRun" as null when absent. Readers take an object (members in any order, each
// optional with the default below, unknown members skipped, a member given twice refused) or
// an array of up to eight members by position. The stored list is a JSON array of these.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"

namespace vorlix::terminal {

struct TerminalCommand {
  std::string id;       // "ex-…" for the examples, "cmd-{ms}" for the user's own
  std::string title;    // never blank once stored
  std::string command;  // never blank once stored; may hold {{name}} placeholders
  std::string description;
  std::string cwd;  // blank: the home folder; a leading "~" stands for it
  std::vector<std::string> tags;
  std::int64_t created_at = 0;           // ms since the epoch
  std::optional<std::int64_t> last_run;  // ms of the last run, paste or terminal opening

  bool operator==(const TerminalCommand&) const = default;
};

void write_json(foundation::json::Writer& w, const TerminalCommand& c);
std::string to_json(const TerminalCommand& c);
std::string to_json(const std::vector<TerminalCommand>& list);

// Throw foundation::json::Error naming "struct TerminalCommand"; a list fails as a whole. The
// text readers allow only JSON white space after the value and add " at line L column C".
TerminalCommand read_terminal_command(const foundation::json::Value& v);
std::vector<TerminalCommand> parse_terminal_commands(std::string_view text);

}  // namespace vorlix::terminal
