/*
 * Handles a finished copy in two stages. The calling thread tells the island, reads the settings
 * once and decides whether the peek window is wanted. It then posts the window work, which sizes
 * and places the window before filling and raising it.
 */
#include "capture/peek_notice.hpp"

#include <charconv>
#include <optional>
#include <string>

#include "app/front_app.hpp"
#include "shell/placement.hpp"

namespace vorlix::capture {

namespace {

// The longest 64-bit value takes 20 characters with its sign, so 24 are enough; to_chars writes no
// terminator, so its end pointer bounds the string.
std::string decimal(std::int64_t n) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// The monitor holding the pointer (right and bottom edges excluded), else the peek window's.
std::optional<shell::Monitor> monitor_under_pointer(const shell::Shell& shell) {
  if (const std::optional<shell::Point> p = shell.cursor_position()) {
    if (std::optional<shell::Monitor> m = shell::monitor_at(shell.monitors(), *p)) return m;
  }
  return shell.window_monitor(shell::kPeek);
}

// On the main thread.
void place_and_show(shell::Shell& shell, double width, double height, const std::string& id) {
  if (!shell.has_window(shell::kPeek)) return;
  shell.set_window_size(shell::kPeek, width, height);
  if (const std::optional<shell::Monitor> m = monitor_under_pointer(shell)) {
    const shell::Position at = shell::peek_corner(*m, width);
    shell.set_window_position(shell::kPeek, at.x, at.y);
  }
  shell.emit_to(shell::kPeek, "peek-item", id);
  shell.order_front(shell::kPeek);
}

}  // namespace

void show_peek(AppState& state, shell::Shell& shell,
               const std::optional<platform_integration::FrontApp>& front, std::int64_t item_id) {
  const Settings settings = state.settings();
  const std::string id = decimal(item_id);
  shell.emit_to(shell::kIsland, "island-copied", id);
  if (settings.island || !settings.peek_on_copy) return;

  const shell::Size size = settings.peek_style == "card" ? shell::kPeekCard : shell::kPeekGlass;
  const double width = size.width;
  const double height = size.height;

  if (front) {
    // Leaving before the next line also keeps the previous application as it was.
    if (is_own_app(*front)) return;
    state.set_previous_app(to_app_record(*front));
  }
  // The closure runs later: id and the sizes are copied because these locals will be gone, while
  // the shell is held by reference and must still exist then.
  shell.post([&shell, width, height, id] { place_and_show(shell, width, height, id); });
}

}  // namespace vorlix::capture
