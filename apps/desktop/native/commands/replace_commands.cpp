#include "commands/replace_commands.hpp"

#include <cstdint>

#include "commands/history_commands.hpp"

namespace vorlix::commands {

void register_replace_command(Dispatcher& d, base::ClipboardWriter& writer) {
  d.add("paste_replace", [&writer](Call& call) {
    const std::int64_t id = call.args().id("id");
    const clipboard_core::ClipItem item = copy_entry(call, writer, id, false);
    // The command runs on the worker pool already, where the blocking replacement belongs.
    return to_json(writer.replace_last_paste(item.text ? *item.text : item.preview));
  });
}

}  // namespace vorlix::commands
