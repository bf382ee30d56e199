// The history commands and the few that serve the application as a whole:
//   history_list, item_get, item_copy, item_set_pinned, item_set_favorite, item_set_title,
//   item_update_text, items_delete, history_clear, history_stats, items_export,
//   recent_source_apps, collection_add_paths, monitor_set_paused, request_paste_permission,
//   paste_permission, hide_window, frontmost_before_open, quit_app.
//
// Each store call is made under the store lock and the lock is released before files are
// deleted or written, the clipboard is written or events are sent. Where the store and the paste
// stack are both held (clearing) the store is locked first.
#pragma once

#include "base/clipboard_writer.hpp"
#include "commands/app_hooks.hpp"
#include "commands/dispatcher.hpp"
#include "platform_integration/accessibility.hpp"

namespace vorlix::commands {

// Everything the bodies reach besides the state and the shell; each must outlive the
// dispatcher. Without a writer item_copy is not served (it answers "Command item_copy not
// found").
struct HistoryServices {
  AppHooks& hooks;
  platform_integration::Permission& permission;
  base::ClipboardWriter* writer = nullptr;
};

void register_history_commands(Dispatcher& d, HistoryServices services);

// The common part of item_copy and item_paste: copy_entry of the entry `id` (and the flag
// `plain`) of the call's arguments.
void copy_item(Call& call, base::ClipboardWriter& writer);

// Puts the entry `id` on the clipboard (as plain text with `plain`), marks it used and sends
// "history-changed"; answers the entry. A failure to mark it used is ignored: the entry is on the
// clipboard, which is what the user asked for.
clipboard_core::ClipItem copy_entry(Call& call, base::ClipboardWriter& writer, std::int64_t id,
                                    bool plain);

}  // namespace vorlix::commands
