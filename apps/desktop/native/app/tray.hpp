// The tray icon's menu and title, and what its entries do.
//
// Entries, in order: "open", "pause" (its text follows the paused flag), a separator,
// "settings", "quit"; in German when the settings say so (Settings::german), else in English.
// The title (the indicator's tooltip) is "VORLIX", or "VORLIX – paused" / "VORLIX – pausiert",
// or while copies cannot be saved for a full disk (and capture is not paused)
// "VORLIX – disk full, copies not saved" / "VORLIX – Datenträger voll, Kopien nicht gespeichert".
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/palette.hpp"
#include "app/state.hpp"
#include "shell/shell.hpp"

namespace vorlix {

std::vector<shell::TrayEntry> tray_menu(bool paused, bool german);
std::string tray_title(bool paused, bool german, bool storage_full = false);

class Tray {
 public:
  // Both must outlive the tray.
  Tray(shell::Shell& shell, Palette& palette);
  // Start-up hands over the state once it is built; before that the texts are English.
  void set_state(std::shared_ptr<AppState> state);

  // Brings menu and title in line with `paused` and the language. Any thread.
  void update(bool paused);
  // The handler of the menu: "open" shows the palette; "pause" inverts the paused flag, updates
  // the tray and sends "monitor-changed" with the new value; "settings" shows the palette and
  // sends "navigate" "settings"; "quit" ends the program with status 0; anything else nothing.
  void on_menu(std::string_view id);

 private:
  shell::Shell& shell_;
  Palette& palette_;
  std::shared_ptr<AppState> state_;
};

}  // namespace vorlix
