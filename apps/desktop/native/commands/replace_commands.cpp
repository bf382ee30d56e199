#include "commands/replace_commands.hpp"

#include <cstdint>
#include <exception>

#include "paste/replace.hpp"

namespace vorlix::commands {

void register_replace_command(Dispatcher& d, ClipboardWriter& writer,
                              platform_integration::Platform platform) {
  d.add("paste_replace", [&writer, platform](Call& call) {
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
    return to_json(
        capture::replace_last_paste(item.text ? *item.text : item.preview, state, platform));
  });
}

}  // namespace vorlix::commands
