// The island's and the peek's commands, all inline on the main thread, each answering null:
//   island_set_pinned {pinned}       the island stays open after a paste (AppState::island_pinned)
//   island_collapsed                 the page folded up: while the island has the focus, the
//                                    previous application is brought back to the front
//   island_toggle_main               opens the island into the full interface
//   island_set_size {width, height}  place_island, 80..1400 × 24..1000
//   peek_hide                        hides the paste list
//   peek_open_main                   hides the paste list and brings up the palette
#pragma once

#include "commands/app_hooks.hpp"
#include "commands/dispatcher.hpp"
#include "platform_integration/front_app.hpp"

namespace vorlix::commands {

// Both must outlive the dispatcher.
void register_window_commands(Dispatcher& d, platform_integration::Apps& apps, AppHooks& hooks);

}  // namespace vorlix::commands
