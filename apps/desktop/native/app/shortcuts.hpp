// The two global shortcuts: the palette shortcut (the `shortcut` setting) brings up or puts away
// the palette when pressed; the paste-stack shortcut (`queueShortcut`) pastes the next stack
// entry into the application in front when released.
#pragma once

#include <functional>

#include "app/palette.hpp"
#include "app/settings.hpp"
#include "shell/shell.hpp"

namespace vorlix {

// Unregisters every shortcut (its failure: the shell's reason alone), then registers the palette
// shortcut and, unless `queueShortcut` is blank, the paste-stack shortcut. A refused or
// unparsable one throws ShellError "{text}: {reason}" and leaves the later one unregistered.
void register_shortcuts(shell::Shell& shell, const Settings& settings,
                        std::function<void(shell::KeyState)> on_palette,
                        std::function<void(shell::KeyState)> on_queue);

// The palette shortcut's handler; acts on the press. In island mode: "island-collapse" to the
// focused island, else the palette is brought up. Otherwise a visible and focused "main" is
// hidden, and in every other case the palette is brought up. Main thread.
void toggle_palette(shell::Shell& shell, Palette& palette, shell::KeyState state);

}  // namespace vorlix
