// settings_get and settings_set: reading the settings record and replacing it whole.
//
// settings_set applies only what changed against the record that was current when the call
// began, in a fixed order, and stops at the first failure without undoing the steps before it
// (except that refused shortcuts give way to the old ones again):
//   shortcuts -> taskbar -> normalise -> theme -> island -> AI model -> launch at login
//   -> store -> make current -> retention + "history-changed" -> tray -> "settings-changed"
// The answer is the record as stored. Normalising brings opacity within 60..100, afterPaste to
// "off", "list" or "open" (else "list"), peekStyle to "card" or "glass", language to "en", "de"
// or "system" (else "system"), and a blank aiModel back to the default model; names compare
// exactly.
#pragma once

#include "commands/app_hooks.hpp"
#include "commands/dispatcher.hpp"

namespace vorlix::commands {

// `hooks` must outlive the dispatcher.
void register_settings_commands(Dispatcher& d, AppHooks& hooks);

}  // namespace vorlix::commands
