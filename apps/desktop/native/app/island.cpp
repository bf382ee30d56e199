#include "app/island.hpp"

#include <utility>

#include "app/front_app.hpp"
#include "shell/placement.hpp"

namespace vorlix {

using shell::kIsland;

void place_island(shell::Shell& shell, double width, double height) {
  if (!shell.has_window(kIsland)) return;
  shell.set_window_size(kIsland, width, height);
  const std::optional<shell::Monitor> m = shell.window_monitor(kIsland);
  if (!m) return;
  // The requested width, not the measured one: the resize may not have happened yet.
  const shell::Position at = shell::island_position(*m, width);
  shell.set_window_position(kIsland, at.x, at.y);
}

void open_island_app(shell::Shell& shell) {
  if (!shell.has_window(kIsland)) return;
  const shell::Size size = shell::island_app_size(shell.window_monitor(kIsland));
  place_island(shell, size.width, size.height);
  shell.show_window(kIsland);
  shell.focus_window(kIsland);
  shell.emit_to(kIsland, "island-open-app");
  shell.emit("palette-shown");
}

void set_island_visible(shell::Shell& shell, bool visible) {
  if (!shell.has_window(kIsland)) return;
  if (visible) {
    place_island(shell, shell::kIslandCollapsed.width, shell::kIslandCollapsed.height);
    shell.order_front(kIsland);
  } else {
    shell.hide_window(kIsland);
  }
}

IslandHover::IslandHover(shell::Shell& shell, platform_integration::Apps& apps)
    : shell_(shell), apps_(apps) {}

void IslandHover::set_state(std::shared_ptr<AppState> state) {
  state_ = std::move(state);
}

void IslandHover::poll() {
  // A removed island ends the hover; a new one starts without it.
  if (!shell_.has_window(kIsland)) {
    over_ = false;
    return;
  }
  const std::optional<bool> visible = shell_.is_window_visible(kIsland);
  if (!visible || !*visible) {
    over_ = false;
    return;
  }
  const std::optional<shell::Point> pointer = shell_.cursor_position();
  const std::optional<shell::Rect> frame = shell_.window_outer_rect(kIsland);
  if (!pointer || !frame) return;
  const bool over = shell::pointer_over_island(*pointer, *frame);
  if (over == over_) return;
  over_ = over;
  if (over && state_) {
    try {
      const std::optional<platform_integration::FrontApp> front = apps_.front();
      if (front && !is_own_app(*front)) state_->set_previous_app(to_app_record(*front));
    } catch (const std::exception&) {
      // No front application known: the previous one stays.
    }
  }
  shell_.emit_to(kIsland, "island-hover", over ? "true" : "false");
}

}  // namespace vorlix
