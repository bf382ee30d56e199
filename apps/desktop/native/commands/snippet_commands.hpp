// The snippet commands: snippets_list, snippet_save, snippet_delete, and snippet_use, which
// fills a snippet's placeholders, puts the text on the clipboard and, when asked, pastes it into
// the application the user came from. None of them sends an event, and using a snippet changes
// nothing in the store.
#pragma once

#include "base/clipboard_writer.hpp"
#include "commands/dispatcher.hpp"

namespace vorlix::commands {

// Without a writer snippet_use is not served (it answers "Command snippet_use not found").
// The writer must outlive the dispatcher.
void register_snippet_commands(Dispatcher& d, base::ClipboardWriter* writer);

}  // namespace vorlix::commands
