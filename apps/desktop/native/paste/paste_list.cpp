/*
 * Shows and hides the peek window as the paste list. PasteListWindow takes requests from other
 * threads and posts them to the shell, where the free functions size, place and reveal the window.
 * One atomic flag carries the open state back to the key tap.
 */
#include "paste/paste_list.hpp"

#include <atomic>

#include "shell/placement.hpp"

namespace vorlix::paste {

namespace {

// Atomic because the key tap's thread reads it while the main thread writes it.
std::atomic<bool> g_open{false};

// The anchor from the pointer: on the monitor under it, else the peek window's monitor.
std::optional<shell::Position> pointer_anchor(const shell::Shell& shell) {
  const std::optional<shell::Point> p = shell.cursor_position();
  if (!p) return std::nullopt;
  std::optional<shell::Monitor> m = shell::monitor_at(shell.monitors(), *p);
  // The pointer may lie on no known monitor; the peek window's own then supplies the scale.
  if (!m) m = shell.window_monitor(shell::kPeek);
  if (!m) return std::nullopt;
  return shell::pointer_anchor(*p, m->scale);
}

}  // namespace

bool paste_list_open() {
  return g_open.load();
}

void show_paste_list(shell::Shell& shell, std::optional<platform_integration::Rect> caret) {
  // Leaving before the flag is set keeps the list from counting as open when there is no window to
  // show.
  if (!shell.has_window(shell::kPeek)) return;
  shell.set_window_size(shell::kPeek, shell::kPasteList.width, shell::kPasteList.height);
  std::optional<shell::Position> anchor;
  std::optional<double> caret_top;
  if (caret) {
    anchor = shell::caret_anchor({caret->x, caret->y, caret->width, caret->height});
    caret_top = caret->y;
  } else {
    anchor = pointer_anchor(shell);
  }
  // Without an anchor the window is still shown, at the position it already had.
  if (anchor) {
    const shell::Position at = shell::paste_list_position(*anchor, caret_top, shell.monitors());
    shell.set_window_position(shell::kPeek, at.x, at.y);
  }
  shell.emit_to(shell::kPeek, "peek-pasted");
  // Set before the window comes to the front, so a key pressed as it appears already finds the
  // list open and can hide it.
  g_open.store(true);
  shell.order_front(shell::kPeek);
}

void hide_paste_list(shell::Shell& shell) {
  g_open.store(false);
  if (shell.has_window(shell::kPeek)) shell.hide_window(shell::kPeek);
}

void PasteListWindow::show(std::optional<platform_integration::Rect> caret) {
  // The task captures the shell and a copy of the caret box, not this object, so a queued request
  // does not depend on the PasteListWindow still existing.
  shell_.post([&shell = shell_, caret] { show_paste_list(shell, caret); });
}

void PasteListWindow::hide() {
  shell_.post([&shell = shell_] { hide_paste_list(shell); });
}

}  // namespace vorlix::paste
