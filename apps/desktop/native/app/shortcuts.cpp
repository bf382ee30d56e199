/*
 * Binds the two global shortcuts and decides what a press of the palette shortcut does, from the
 * window state at that moment.
 */
#include "app/shortcuts.hpp"

#include <string>

namespace vorlix {

namespace {

bool blank(std::string_view text) {
  return text.find_first_not_of(" \t\r\n\f\v") == std::string_view::npos;
}

void register_one(shell::Shell& shell, const std::string& text,
                  std::function<void(shell::KeyState)> handler) {
  try {
    shell.register_shortcut(text, std::move(handler));
  } catch (const shell::ShellError& e) {
    throw shell::ShellError(text + ": " + e.what());
  }
}

}  // namespace

void register_shortcuts(shell::Shell& shell, const Settings& settings,
                        std::function<void(shell::KeyState)> on_palette,
                        std::function<void(shell::KeyState)> on_queue) {
  // Old bindings go first, so a changed shortcut does not leave its former keys active.
  shell.unregister_all_shortcuts();
  register_one(shell, settings.shortcut, std::move(on_palette));
  if (!blank(settings.queue_shortcut)) {
    register_one(shell, settings.queue_shortcut, std::move(on_queue));
  }
}

void toggle_palette(shell::Shell& shell, Palette& palette, shell::KeyState state) {
  // Acting on the release too would undo the press, opening and closing the palette with one
  // keystroke.
  if (state != shell::KeyState::Pressed) return;
  if (palette.ui_in_island()) {
    if (shell.has_window(shell::kIsland) && shell.is_window_focused(shell::kIsland) == true) {
      shell.emit_to(shell::kIsland, "island-collapse");
    } else {
      palette.show_window();
    }
    return;
  }
  if (!shell.has_window(shell::kMain)) return;
  // Both are required: a "main" that is visible behind another window is brought forward rather
  // than hidden.
  if (shell.is_window_visible(shell::kMain) == true &&
      shell.is_window_focused(shell::kMain) == true) {
    shell.hide_window(shell::kMain);
  } else {
    palette.show_window();
  }
}

}  // namespace vorlix
