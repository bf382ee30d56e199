// What command bodies ask of the palette, island, tray and shortcut code: the operations that
// bring the windows, the tray and the global shortcuts in line with the settings and the paused
// flag. Start-up hands the real ones to the registrations; tests record them.
#pragma once

#include <string_view>

#include "app/settings.hpp"

namespace vorlix::commands {

class AppHooks {
 public:
  virtual ~AppHooks() = default;

  // Unregisters every global shortcut, then registers the palette shortcut and the paste-stack
  // shortcut of `settings`. Throws (shell::ShellError) with the reason when one is refused; the
  // shortcuts not reached stay unregistered.
  virtual void register_shortcuts(const Settings& settings) = 0;
  // Sets the native appearance of the windows for the theme setting ("light", "dark", else the
  // system's). Never fails.
  virtual void apply_theme(std::string_view theme) = 0;
  // Creates the floating windows whose page `settings` use and removes the others, before the
  // island is shown or hidden for them. Never fails.
  virtual void arrange_windows(const Settings& settings) { (void)settings; }
  // Shows the collapsed island or hides it. Never fails.
  virtual void set_island_visible(bool visible) = 0;
  // Rebuilds the tray menu and tooltip for the paused state in the current language. Never fails.
  virtual void update_tray(bool paused) = 0;
  // Brings up the palette, in the island when island mode is on. Never fails.
  virtual void show_palette() = 0;
};

}  // namespace vorlix::commands
