// Bringing up the palette (the window "main") and the native appearance of the windows.
//
// show_window:
//   1. no window "main": nothing at all happens
//   2. the application in front becomes the previous application, unless it is the program itself
//   3. "peek" is hidden
//   4. island mode (ui_in_island): "main" is hidden and the island opens the interface itself
//   5. else "main" is shown, un-minimised and focused, and "palette-shown" goes to every window
// Every step is a window request that may fail without stopping the next. Called off the main
// thread, the whole of it is posted to the main thread.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "app/state.hpp"
#include "platform_integration/front_app.hpp"
#include "shell/shell.hpp"

namespace vorlix {

// "light" and "dark" exactly; every other text follows the system.
shell::Appearance appearance_for_theme(std::string_view theme);

class Palette {
 public:
  // Both must outlive the palette.
  Palette(shell::Shell& shell, platform_integration::Apps& apps);

  // Start-up hands over the state once it is built; before that the island mode is off.
  void set_state(std::shared_ptr<AppState> state);
  // What opens the interface inside the island (sizes, shows and focuses it, sends
  // "island-open-app" and "palette-shown"). Island mode needs it: without one the palette
  // opens in "main" whatever the setting says.
  void set_island_opener(std::function<void()> open);

  // The window "island" exists, it has an opener and the `island` setting is on. Main thread.
  bool ui_in_island() const;
  void show_window();
  // show_window, then "picker-opened" to every window.
  void open_picker();
  // Sets the appearance of "main", "peek" and "island", those that exist, in this order.
  void apply_theme(std::string_view theme);

 private:
  void show_on_main_thread();
  void apply_appearance(shell::Appearance appearance);

  shell::Shell& shell_;
  platform_integration::Apps& apps_;
  std::shared_ptr<AppState> state_;
  std::function<void()> open_island_;
};

}  // namespace vorlix
