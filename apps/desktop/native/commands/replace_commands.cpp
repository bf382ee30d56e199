#include "commands/replace_commands.hpp"

#include <cstdint>
#include <exception>


namespace vorlix::commands {

void register_replace_command(Dispatcher& d, ClipboardWriter& writer) {
  d.add("paste_replace", [&writer](Call& call) {
    const std::int64_t id = call.args().id("id");
    AppState& state = call.state();
    clipboard_core::ClipItem item;
    {
      auto store = state.lock_store();
      item = store->get(id);
    }
    writer.write_item(item, false);
    try {
      auto store = state.lock_store();
      store->touch(id);
    } catch (const std::exception&) {
      // The entry is on the clipboard; an unchanged use time does not stop the replacement.
    }
    call.shell().emit("history-changed");
    // The command runs on the worker pool already, where the blocking replacement belongs.
    return to_json(writer.replace_last_paste(item.text ? *item.text : item.preview));
  });
}

}  // namespace vorlix::commands
