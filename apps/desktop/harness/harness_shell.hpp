// The shell of the browser-test harness: the main thread is the GLib main loop, events go to the
// pages connected for a window label, and every window, tray, shortcut and exit request is only
// recorded (one line each, as the headless shell writes them) so a test can read what the
// commands asked for.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.hpp"

namespace vorlix::harness {

class HarnessShell final : public shell::Shell {
 public:
  // Sends one text frame to every page of `window` ("" for every page).
  using Sink = std::function<void(const std::string& window, const std::string& frame)>;

  // The constructing thread is the main thread; posted tasks run on the default GLib context.
  HarnessShell();
  ~HarnessShell() override;

  void set_sink(Sink sink);  // main thread
  std::vector<std::string> calls() const;
  void clear_calls();
  void note(std::string line);

  void post(std::function<void()> task) override;
  bool is_main_thread() const override;

  void show_window(std::string_view label) override;
  void hide_window(std::string_view label) override;
  void unminimize_window(std::string_view label) override;
  void focus_window(std::string_view label) override;
  void order_front(std::string_view label) override;
  void set_window_size(std::string_view label, double width, double height) override;
  void set_window_position(std::string_view label, double x, double y) override;
  void set_appearance(std::string_view label, shell::Appearance appearance) override;

  bool has_window(std::string_view label) const override;
  std::optional<bool> is_window_visible(std::string_view label) const override;
  std::optional<bool> is_window_focused(std::string_view label) const override;
  std::optional<shell::Rect> window_outer_rect(std::string_view label) const override;
  std::optional<shell::Monitor> window_monitor(std::string_view label) const override;
  std::vector<shell::Monitor> monitors() const override;
  std::optional<shell::Point> cursor_position() const override;

  void set_tray_menu(const std::vector<shell::TrayEntry>& entries) override;
  void set_tray_tooltip(std::string_view text) override;
  void set_tray_handler(std::function<void(std::string_view id)> handler) override;

  void register_shortcut(std::string_view accelerator,
                         std::function<void(shell::KeyState)> handler) override;
  void unregister_all_shortcuts() override;

  void set_launch_at_login(bool on) override;
  void set_show_in_taskbar(bool on) override;
  // Recorded only: a page asking to quit must not end the test's server.
  void exit(int code) override;

 protected:
  void send_event(std::string_view window, std::string_view event,
                  std::string_view payload) override;

 private:
  static int run_one(void* self);  // GSourceFunc
  // Runs `task` now on the main thread, else posts it there, keeping the order of requests.
  void on_main(std::function<void()> task);
  // Records `line` on the main thread, in order with the events.
  void record(std::string line);

  const std::thread::id main_;
  mutable std::mutex mutex_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::string> calls_;
  std::set<std::string, std::less<>> visible_;
  Sink sink_;
};

}  // namespace vorlix::harness
