// The paste commands and the capture's status:
//   item_paste  {id, plain?}  puts the entry on the clipboard, marks it used, sends
//                             "history-changed", then pastes it into the previous application
//   paste_text  {text}        puts the text on the clipboard (not into the history) and pastes it
//   monitor_status            {"paused","pastePermission","platform","dataDir"}
// The paste commands answer the PasteOutcome. Their store calls are single calls under the store
// lock; nothing is locked while writing the clipboard or pasting.
#pragma once

#include <string_view>

#include "base/clipboard_writer.hpp"
#include "commands/dispatcher.hpp"
#include "platform_integration/accessibility.hpp"

namespace vorlix::commands {

// Both must outlive the dispatcher.
struct PasteServices {
  base::ClipboardWriter& writer;
  platform_integration::Permission& permission;
};

void register_paste_commands(Dispatcher& d, PasteServices services);

// Puts `text` on the clipboard as plain text and pastes it into the previous application; the
// history is not touched. Throws with the writer's message; the paste itself reports in the
// outcome. Blocks while pasting: call it off the main thread.
base::PasteOutcome write_and_paste(base::ClipboardWriter& writer, std::string_view text);

}  // namespace vorlix::commands
