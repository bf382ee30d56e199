// Every command the pages may send, by name, with where it runs.
//
// Inline commands run to the end on the dispatching (main) thread, one at a time in arrival
// order, and must be quick. Task commands run on the worker pool. A few commands the pages treat
// as quick can still block for long (many files, VACUUM, the keyring); they run as tasks here so
// the main thread never waits on them. Their answers and events are the same either way.
#pragma once

#include <span>
#include <string_view>

namespace vorlix::commands {

enum class Runs { Inline, Task };

struct CommandSpec {
  std::string_view name;
  Runs runs;
};

// The 95 commands, grouped by the part of the program whose body serves them.
std::span<const CommandSpec> command_table();

// The entry whose name equals `name` byte for byte, or nullptr.
const CommandSpec* find_command(std::string_view name);

}  // namespace vorlix::commands
