// The island window: a slim strip centred on the top edge of the screen that grows on the page's
// request, opens into the full interface and tells its page when the pointer rests on it.
// Window operations go through the shell and their failures are ignored; without the window
// "island" every function here does nothing. Call on the main thread.
#pragma once

#include <memory>

#include "app/state.hpp"
#include "platform_integration/front_app.hpp"
#include "shell/shell.hpp"

namespace vorlix {

// Resizes the island to width × height (logical) and centres it on the top edge of the monitor
// it is on; without a monitor only the size changes.
void place_island(shell::Shell& shell, double width, double height);
// Places the island at its full-interface size, shows and focuses it, then sends
// "island-open-app" to the island and "palette-shown" to every window.
void open_island_app(shell::Shell& shell);
// Shows the collapsed island (168 × 32) in front without taking the focus, or hides it.
void set_island_visible(shell::Shell& shell, bool visible);

// The pointer watch: poll() every 90 ms on the main thread while the pointer is over the island
// window or over() holds. When the pointer comes over the
// visible island, the application in front (unless it is the program) becomes the previous
// application and "island-hover" true goes to the island; when it leaves, "island-hover" false.
// A hidden island resets the state without a word; a failed query changes nothing.
class IslandHover {
 public:
  // Both must outlive the watch. Until set_state the previous application is not recorded.
  IslandHover(shell::Shell& shell, platform_integration::Apps& apps);
  void set_state(std::shared_ptr<AppState> state);
  void poll();
  bool over() const { return over_; }

 private:
  shell::Shell& shell_;
  platform_integration::Apps& apps_;
  std::shared_ptr<AppState> state_;
  bool over_ = false;
};

}  // namespace vorlix
