/*
 * Serves pasting and the status query. Both paste commands first fill the clipboard and then ask
 * the writer to paste, so an exception while filling it ends the command before anything is
 * pasted.
 */
#include "commands/paste_commands.hpp"

#include <exception>
#include <string>

#include "commands/history_commands.hpp"
#include "foundation/json.hpp"
#include "paste/keystrokes.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;

std::string item_paste(Call& call, base::ClipboardWriter& writer) {
  // Must come first: paste_into_previous takes no content and relies on what the writer put on the
  // clipboard.
  copy_item(call, writer);
  return to_json(writer.paste_into_previous());
}

std::string paste_text(Call& call, base::ClipboardWriter& writer) {
  const std::string text = call.args().text("text");
  return to_json(write_and_paste(writer, text));
}

std::string monitor_status(Call& call, platform_integration::Permission& permission) {
  AppState& state = call.state();
  json::Writer w;
  w.begin_object();
  // The two flags are loaded one after the other without a lock, so they are not a single
  // snapshot.
  w.key("paused").boolean(state.paused.load());
  w.key("storageFull").boolean(state.storage_full.load());
  w.key("pastePermission").string(paste::permission_name(paste::paste_permission(permission)));
  w.key("platform").string("linux");
  w.key("dataDir").string(state.data_dir);
  w.end_object();
  return w.take();
}

}  // namespace

base::PasteOutcome write_and_paste(base::ClipboardWriter& writer, std::string_view text) {
  writer.write_text(text);
  return writer.paste_into_previous();
}

void register_paste_commands(Dispatcher& d, PasteServices services) {
  // `services` is gone once this returns. The lambdas capture the objects its members refer to,
  // not the parameter, and so stay usable.
  base::ClipboardWriter& writer = services.writer;
  platform_integration::Permission& permission = services.permission;
  d.add("item_paste", [&writer](Call& call) { return item_paste(call, writer); });
  d.add("paste_text", [&writer](Call& call) { return paste_text(call, writer); });
  d.add("monitor_status", [&permission](Call& call) { return monitor_status(call, permission); });
}

}  // namespace vorlix::commands
