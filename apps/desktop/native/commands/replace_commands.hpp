// Replacing the text pasted last in another application with another history entry.
//
//   paste_replace  {id}  puts the entry on the clipboard (with its HTML), marks it used, sends
//                        "history-changed", then selects the text pasted last in the previous
//                        application and pastes over it (paste/replace.hpp); answers the
//                        PasteOutcome
#pragma once

#include "base/clipboard_writer.hpp"
#include "commands/dispatcher.hpp"

namespace vorlix::commands {

// `writer` must outlive the dispatcher.
void register_replace_command(Dispatcher& d, base::ClipboardWriter& writer);

}  // namespace vorlix::commands
