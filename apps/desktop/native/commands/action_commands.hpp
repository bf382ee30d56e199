// The text-action commands:
//   actions_list     the catalogue of every text, image and file action, in display order
//   action_run_text  runs one text action on a history entry, saves the result as a new entry
//                    (source: the action's name), puts it on the clipboard and answers
//                    {"itemId","text"}
//
// The store is locked once to read the entry and once to save the result, never across the
// transformation or the clipboard write. Once the result is saved the page is told
// ("history-changed") even when the clipboard write then fails, so it never shows a stale list.
#pragma once

#include "base/clipboard_writer.hpp"
#include "commands/dispatcher.hpp"

namespace vorlix::commands {

// `writer` must outlive the dispatcher. Without one action_run_text is not served (it answers
// "Command action_run_text not found").
void register_action_commands(Dispatcher& d, base::ClipboardWriter* writer);

}  // namespace vorlix::commands
