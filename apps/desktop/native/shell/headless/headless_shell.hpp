// A shell without a display, for tests and the browser harness: it keeps a small model of the
// windows, the tray and the shortcuts, and records every request as one line, in the order the
// main thread carries them out.
//
// The thread that constructs it is the main thread. Requests made on other threads are posted to
// the main-thread FIFO like the GTK shell's, so they are recorded when the main thread runs
// them (run_pending / run_until). Lines read, for example:
//   emit history-changed null          emit_to island island-collapse null
//   show main   hide main   unminimize main   focus main   order_front island
//   size island 168x32   position island 636,0   appearance main dark
//   tray_menu open:Open VORLIX|pause:Pause Clipboard History|-|...   tray_tooltip VORLIX
//   unregister_shortcuts   register_shortcut CommandOrControl+Shift+V
//   launch_at_login on   show_in_taskbar off   exit 0
// Numbers are written shortest (168, 0.5). Failed requests are recorded too, with " failed".
//
// A subclass may run the queue from a main loop of its own (run_next) and deliver events
// elsewhere (send_event, recording event_line).
#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "shell/shell.hpp"

namespace vorlix::shell {

class HeadlessShell : public Shell {
 public:
  // Windows that exist from the start (hidden, not focused, 1920x1080 monitor at scale 1).
  explicit HeadlessShell(std::vector<std::string> windows = {std::string(kMain), std::string(kPeek),
                                                             std::string(kIsland)});

  // ---- what happened ----
  std::vector<std::string> calls() const;
  void clear_calls();
  // Adds a line of the test's own (an answer, say) to the same record.
  void note(std::string line);

  // ---- the main-thread queue (call on the main thread) ----
  // Runs everything queued, including what those tasks queue; answers how many ran.
  std::size_t run_pending();
  // Runs queued tasks as they arrive until `done()` is true, asking it again every few
  // milliseconds meanwhile, since other threads may make it true; false on timeout. The limit only
  // ends a wait that will never be met: on a loaded machine a task's answer may take very long.
  bool run_until(const std::function<bool()>& done,
                 std::chrono::milliseconds timeout = std::chrono::seconds(120));

  // ---- the model the test arranges ----
  void add_window(std::string label);
  void remove_window(std::string_view label);
  void set_focused(std::optional<std::string> label);  // the window with keyboard focus
  void set_visible(std::string_view label, bool visible);
  void set_monitors(std::vector<Monitor> monitors);  // the first holds every window
  void set_cursor(std::optional<Point> cursor);
  // register_shortcut of `accelerator` throws ShellError(reason).
  void refuse_shortcut(std::string accelerator, std::string reason);
  void fail_unregister(std::optional<std::string> reason);
  void fail_launch_at_login(std::optional<std::string> reason);
  // Events whose delivery throws (the failure must be ignored by the caller).
  void fail_events(bool on);

  // The registered shortcuts, and a way to press one (runs its handler on this thread).
  std::vector<std::string> shortcuts() const;
  bool trigger_shortcut(std::string_view accelerator, KeyState state);
  bool trigger_tray(std::string_view id);
  std::optional<int> exit_code() const;

  // ---- Shell ----
  void post(std::function<void()> task) override;
  bool is_main_thread() const override;

  void show_window(std::string_view label) override;
  void hide_window(std::string_view label) override;
  void unminimize_window(std::string_view label) override;
  void focus_window(std::string_view label) override;
  void order_front(std::string_view label) override;
  void release_focus(std::string_view label) override;
  void set_window_size(std::string_view label, double width, double height) override;
  void set_window_position(std::string_view label, double x, double y) override;
  void set_appearance(std::string_view label, Appearance appearance) override;

  bool has_window(std::string_view label) const override;
  std::optional<bool> is_window_visible(std::string_view label) const override;
  std::optional<bool> is_window_focused(std::string_view label) const override;
  std::optional<Rect> window_outer_rect(std::string_view label) const override;
  std::optional<Monitor> window_monitor(std::string_view label) const override;
  std::vector<Monitor> monitors() const override;
  std::optional<Point> cursor_position() const override;

  void set_tray_menu(const std::vector<TrayEntry>& entries) override;
  void set_tray_tooltip(std::string_view text) override;
  void set_tray_handler(std::function<void(std::string_view id)> handler) override;

  void register_shortcut(std::string_view accelerator,
                         std::function<void(KeyState)> handler) override;
  void unregister_all_shortcuts() override;

  void set_launch_at_login(bool on) override;
  void set_show_in_taskbar(bool on) override;
  void exit(int code) override;

 protected:
  // Records "emit{_to window} event payload" and fails while fail_events is on.
  void send_event(std::string_view window, std::string_view event,
                  std::string_view payload) override;

  // "emit event" for every window, "emit_to window event" for one.
  static std::string event_line(std::string_view window, std::string_view event);
  // Runs `apply` now on the main thread, else posts it.
  void request(std::function<void()> apply);
  // Runs the oldest queued task (main thread); false when none is queued.
  bool run_next();

 private:
  struct Window {
    bool visible = false;
    double x = 0, y = 0, width = 800, height = 600;  // logical
  };

  void record(std::string line);
  void check_query_thread() const;
  Window* find(std::string_view label);
  const Window* find(std::string_view label) const;

  const std::thread::id main_thread_;
  mutable std::mutex mutex_;  // guards everything below
  std::condition_variable posted_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::string> calls_;
  std::map<std::string, Window, std::less<>> windows_;
  std::optional<std::string> focused_;
  std::vector<Monitor> monitors_{Monitor{0, 0, 1920, 1080, 1.0}};
  std::optional<Point> cursor_;
  std::map<std::string, std::string, std::less<>> refused_shortcuts_;
  std::optional<std::string> unregister_failure_;
  std::optional<std::string> launch_failure_;
  bool fail_events_ = false;
  std::map<std::string, std::function<void(KeyState)>, std::less<>> shortcuts_;
  std::function<void(std::string_view)> tray_handler_;
  std::optional<int> exit_code_;
};

}  // namespace vorlix::shell
