/*
 * Stands in for a desktop shell with no real windows: requests change a small in-memory model and
 * append a text line to a log that calls() returns. Most requests go through request(), which
 * applies them at once on the thread that built the object and queues them from other threads. The
 * queue moves only when that main thread calls run_pending() or run_until(). Separate setters put
 * windows, monitors, focus and failures into the model, and the trigger functions fire registered
 * handlers. mutex_ guards the shared state and is released before a task or handler runs, so these
 * may call back into the shell.
 */
#include "shell/headless/headless_shell.hpp"

#include <algorithm>
#include <charconv>
#include <utility>

#include "foundation/error.hpp"

namespace vorlix::shell {

namespace {

// Gives the shortest text that reads back as the same double, so 800.0 becomes "800" and 0.5 stays
// "0.5". That form needs at most 24 characters, so the buffer cannot run out.
std::string number(double d) {
  char buf[32];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  return std::string(buf, res.ptr);
}

std::string_view appearance_name(Appearance a) {
  switch (a) {
    case Appearance::Light:
      return "light";
    case Appearance::Dark:
      return "dark";
    case Appearance::System:
      break;
  }
  return "system";
}

// The space is added even when b is empty, so an event without a payload leaves a line ending in a
// space.
std::string join(std::string_view a, std::string_view b) {
  std::string s(a);
  s += ' ';
  s += b;
  return s;
}

}  // namespace

// The constructing thread becomes the main thread for the object's whole life. A label listed
// twice yields one window, since emplace keeps the first.
HeadlessShell::HeadlessShell(std::vector<std::string> windows)
    : main_thread_(std::this_thread::get_id()) {
  for (std::string& label : windows) windows_.emplace(std::move(label), Window{});
}

// ---- record -------------------------------------------------------------------------------

std::vector<std::string> HeadlessShell::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void HeadlessShell::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void HeadlessShell::note(std::string line) {
  record(std::move(line));
}

// Takes mutex_ itself, so callers must have released it. Lines land in the order requests are
// applied, which can differ from the order they were made.
void HeadlessShell::record(std::string line) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(line));
}

// ---- main-thread queue --------------------------------------------------------------------

void HeadlessShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  posted_.notify_all();
}

bool HeadlessShell::is_main_thread() const {
  return std::this_thread::get_id() == main_thread_;
}

// Runs the oldest task, or returns false when none is queued. The task is moved out under the lock
// and called after it, because tasks record lines and may post more.
bool HeadlessShell::run_next() {
  std::function<void()> task;
  {
    std::lock_guard lock(mutex_);
    if (queue_.empty()) return false;
    task = std::move(queue_.front());
    queue_.pop_front();
  }
  task();
  return true;
}

// Tasks posted by the tasks it runs are run and counted too, so a task that always posts another
// keeps this from returning.
std::size_t HeadlessShell::run_pending() {
  if (!is_main_thread()) foundation::fatal("HeadlessShell::run_pending off the main thread");
  std::size_t ran = 0;
  while (run_next()) ++ran;
  return ran;
}

// Runs queued tasks one at a time until done() holds or time runs out. done() is asked before the
// clock, so a condition met by a late task still counts as success, and a zero timeout asks once
// and runs nothing. A running task is not interrupted at the deadline.
bool HeadlessShell::run_until(const std::function<bool()>& done,
                              std::chrono::milliseconds timeout) {
  if (!is_main_thread()) foundation::fatal("HeadlessShell::run_until off the main thread");
  // `done` may turn true on another thread without anything being queued (a worker taking its
  // turn, say), so it is asked again every few milliseconds while the queue stays empty.
  constexpr auto kLookAgain = std::chrono::milliseconds(5);
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    if (done()) return true;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // Sleeps no longer than the time left: with 12 ms and an empty queue the waits end near 5,
      // 10 and 12 ms. Waking with nothing queued goes back to done(), which is called without the
      // lock and so may use the shell's own getters.
      if (!posted_.wait_until(lock, std::min(deadline, now + kLookAgain),
                              [&] { return !queue_.empty(); })) {
        continue;
      }
      task = std::move(queue_.front());
      queue_.pop_front();
    }
    task();
  }
}

// On the main thread the change is applied before returning, ahead of tasks already queued: if a
// worker queued a hide and the main thread then calls show, show is logged first and hide wins
// later. Elsewhere the caller returns before the change is made.
void HeadlessShell::request(std::function<void()> apply) {
  if (is_main_thread()) {
    apply();
  } else {
    post(std::move(apply));
  }
}

// ---- model --------------------------------------------------------------------------------

HeadlessShell::Window* HeadlessShell::find(std::string_view label) {
  // Callers hold mutex_ while calling this and for as long as they use the pointer, since
  // remove_window can erase the entry.
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

const HeadlessShell::Window* HeadlessShell::find(std::string_view label) const {
  auto it = windows_.find(label);
  return it == windows_.end() ? nullptr : &it->second;
}

// An existing label keeps its window and state.
void HeadlessShell::add_window(std::string label) {
  std::lock_guard lock(mutex_);
  windows_.emplace(std::move(label), Window{});
}

void HeadlessShell::remove_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  if (auto it = windows_.find(label); it != windows_.end()) windows_.erase(it);
  // Focus goes with the window, so adding the same label again later does not bring it back
  // focused.
  if (focused_ == label) focused_.reset();
}

void HeadlessShell::set_focused(std::optional<std::string> label) {
  // The label is not checked against windows_, unlike in focus_window.
  std::lock_guard lock(mutex_);
  focused_ = std::move(label);
}

void HeadlessShell::set_visible(std::string_view label, bool visible) {
  std::lock_guard lock(mutex_);
  // Changes the model without logging a line, unlike show_window and hide_window.
  if (Window* w = find(label)) w->visible = visible;
}

void HeadlessShell::set_monitors(std::vector<Monitor> monitors) {
  std::lock_guard lock(mutex_);
  monitors_ = std::move(monitors);
}

void HeadlessShell::set_cursor(std::optional<Point> cursor) {
  std::lock_guard lock(mutex_);
  cursor_ = cursor;
}

void HeadlessShell::refuse_shortcut(std::string accelerator, std::string reason) {
  std::lock_guard lock(mutex_);
  // Affects later registrations; a handler already stored for this accelerator stays. A second
  // refusal replaces the reason.
  refused_shortcuts_[std::move(accelerator)] = std::move(reason);
}

void HeadlessShell::fail_unregister(std::optional<std::string> reason) {
  std::lock_guard lock(mutex_);
  // A reason makes each later unregister_all_shortcuts throw it; nullopt lets them succeed again.
  unregister_failure_ = std::move(reason);
}

void HeadlessShell::fail_launch_at_login(std::optional<std::string> reason) {
  std::lock_guard lock(mutex_);
  launch_failure_ = std::move(reason);
}

void HeadlessShell::fail_events(bool on) {
  std::lock_guard lock(mutex_);
  fail_events_ = on;
}

std::vector<std::string> HeadlessShell::shortcuts() const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [accelerator, handler] : shortcuts_) out.push_back(accelerator);
  return out;
}

bool HeadlessShell::trigger_shortcut(std::string_view accelerator, KeyState state) {
  std::function<void(KeyState)> handler;
  {
    std::lock_guard lock(mutex_);
    auto it = shortcuts_.find(accelerator);
    if (it == shortcuts_.end()) return false;
    // Copied so that it can run without the lock, and stays alive even if it unregisters itself.
    // It runs on the calling thread.
    handler = it->second;
  }
  handler(state);
  return true;
}

bool HeadlessShell::trigger_tray(std::string_view id) {
  std::function<void(std::string_view)> handler;
  {
    std::lock_guard lock(mutex_);
    handler = tray_handler_;
  }
  if (!handler) return false;
  handler(id);
  return true;
}

std::optional<int> HeadlessShell::exit_code() const {
  std::lock_guard lock(mutex_);
  return exit_code_;
}

// ---- events -------------------------------------------------------------------------------

void HeadlessShell::send_event(std::string_view window, std::string_view event,
                               std::string_view payload) {
  {
    std::lock_guard lock(mutex_);
    // Thrown on the caller's thread before anything is queued, so a failed event leaves no line.
    if (fail_events_) throw ShellError("event delivery failed");
  }
  // The line is built now because the views may not outlive the call when the task is queued.
  request([this, line = join(event_line(window, event), payload)]() mutable {
    record(std::move(line));
  });
}

// An empty window means a broadcast: "tick" gives "emit tick", while window "main" gives "emit_to
// main tick". send_event adds the payload after it.
std::string HeadlessShell::event_line(std::string_view window, std::string_view event) {
  return window.empty() ? join("emit", event) : join(join("emit_to", window), event);
}

// ---- window requests ----------------------------------------------------------------------

void HeadlessShell::show_window(std::string_view label) {
  // The label is copied because the task may run after the caller's view is gone. An unknown label
  // changes no window but is still logged.
  request([this, label = std::string(label)] {
    {
      std::lock_guard lock(mutex_);
      if (Window* w = find(label)) w->visible = true;
    }
    record(join("show", label));
  });
}

void HeadlessShell::hide_window(std::string_view label) {
  request([this, label = std::string(label)] {
    {
      std::lock_guard lock(mutex_);
      if (Window* w = find(label)) w->visible = false;
    }
    record(join("hide", label));
  });
}

void HeadlessShell::unminimize_window(std::string_view label) {
  request([this, label = std::string(label)] { record(join("unminimize", label)); });
}

void HeadlessShell::focus_window(std::string_view label) {
  request([this, label = std::string(label)] {
    {
      std::lock_guard lock(mutex_);
      // An unknown label leaves the current focus where it was.
      if (find(label) != nullptr) focused_ = label;
    }
    record(join("focus", label));
  });
}

void HeadlessShell::order_front(std::string_view label) {
  request([this, label = std::string(label)] {
    {
      std::lock_guard lock(mutex_);
      // Makes the window visible but leaves focused_ alone.
      if (Window* w = find(label)) w->visible = true;
    }
    record(join("order_front", label));
  });
}

void HeadlessShell::release_focus(std::string_view label) {
  request([this, label = std::string(label)] {
    {
      std::lock_guard lock(mutex_);
      // Does nothing to the model when another window holds the focus.
      if (focused_ == label) focused_.reset();
    }
    record(join("release_focus", label));
  });
}

void HeadlessShell::set_window_size(std::string_view label, double width, double height) {
  request([this, label = std::string(label), width, height] {
    {
      std::lock_guard lock(mutex_);
      if (Window* w = find(label)) {
        w->width = width;
        w->height = height;
      }
    }
    // Logged as, for example, "size main 800x600".
    record(join(join("size", label), number(width) + "x" + number(height)));
  });
}

void HeadlessShell::set_window_position(std::string_view label, double x, double y) {
  request([this, label = std::string(label), x, y] {
    {
      std::lock_guard lock(mutex_);
      if (Window* w = find(label)) {
        w->x = x;
        w->y = y;
      }
    }
    record(join(join("position", label), number(x) + "," + number(y)));
  });
}

void HeadlessShell::set_appearance(std::string_view label, Appearance appearance) {
  request([this, label = std::string(label), appearance] {
    record(join(join("appearance", label), appearance_name(appearance)));
  });
}

// ---- window queries -----------------------------------------------------------------------
// The GTK shell can answer these only on the main thread, so asking elsewhere is a bug.

void HeadlessShell::check_query_thread() const {
  if (!is_main_thread()) foundation::fatal("window query off the main thread");
}

bool HeadlessShell::has_window(std::string_view label) const {
  check_query_thread();
  std::lock_guard lock(mutex_);
  return find(label) != nullptr;
}

// nullopt means there is no such window, which callers can tell apart from false for a hidden one.
std::optional<bool> HeadlessShell::is_window_visible(std::string_view label) const {
  check_query_thread();
  std::lock_guard lock(mutex_);
  const Window* w = find(label);
  if (w == nullptr) return std::nullopt;
  return w->visible;
}

std::optional<bool> HeadlessShell::is_window_focused(std::string_view label) const {
  check_query_thread();
  std::lock_guard lock(mutex_);
  if (find(label) == nullptr) return std::nullopt;
  return focused_ == label;
}

std::optional<Rect> HeadlessShell::window_outer_rect(std::string_view label) const {
  check_query_thread();
  std::lock_guard lock(mutex_);
  const Window* w = find(label);
  if (w == nullptr) return std::nullopt;
  // Sizes and positions are stored unscaled and multiplied by the first monitor's scale, or by 1
  // with no monitors. The casts drop the fraction: at scale 1.5 a width of 333 gives 499.5 and
  // returns 499.
  const double s = monitors_.empty() ? 1.0 : monitors_.front().scale;
  return Rect{static_cast<std::int32_t>(w->x * s), static_cast<std::int32_t>(w->y * s),
              static_cast<std::int32_t>(w->width * s), static_cast<std::int32_t>(w->height * s)};
}

std::optional<Monitor> HeadlessShell::window_monitor(std::string_view label) const {
  check_query_thread();
  std::lock_guard lock(mutex_);
  if (find(label) == nullptr || monitors_.empty()) return std::nullopt;
  // The window's position plays no part; each known window is reported on the first monitor.
  return monitors_.front();
}

std::vector<Monitor> HeadlessShell::monitors() const {
  check_query_thread();
  std::lock_guard lock(mutex_);
  return monitors_;
}

std::optional<Point> HeadlessShell::cursor_position() const {
  check_query_thread();
  std::lock_guard lock(mutex_);
  return cursor_;
}

// ---- tray ---------------------------------------------------------------------------------

void HeadlessShell::set_tray_menu(const std::vector<TrayEntry>& entries) {
  std::string line = "tray_menu ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) line += '|';
    // An entry with an empty id is logged as "-" and its text dropped, so open, an empty id and
    // quit give "tray_menu open:Open|-|quit:Quit".
    line += entries[i].id.empty() ? std::string("-") : entries[i].id + ":" + entries[i].text;
  }
  request([this, line = std::move(line)]() mutable { record(std::move(line)); });
}

void HeadlessShell::set_tray_tooltip(std::string_view text) {
  request([this, line = join("tray_tooltip", text)]() mutable { record(std::move(line)); });
}

void HeadlessShell::set_tray_handler(std::function<void(std::string_view id)> handler) {
  std::lock_guard lock(mutex_);
  // Takes effect at once on any thread, without the queue or a log line. An empty handler makes
  // trigger_tray return false.
  tray_handler_ = std::move(handler);
}

// ---- shortcuts ----------------------------------------------------------------------------

void HeadlessShell::register_shortcut(std::string_view accelerator,
                                      std::function<void(KeyState)> handler) {
  std::optional<std::string> refused;
  {
    std::lock_guard lock(mutex_);
    if (auto it = refused_shortcuts_.find(accelerator); it != refused_shortcuts_.end()) {
      refused = it->second;
    } else {
      // Registering the same accelerator again replaces its handler.
      shortcuts_[std::string(accelerator)] = std::move(handler);
    }
  }
  // Logged before the throw, so a refused attempt shows up too. This runs on the caller's thread
  // rather than through request(), which lets the error reach the caller.
  record(join("register_shortcut", accelerator) + (refused ? " failed" : ""));
  if (refused) throw ShellError(*refused);
}

void HeadlessShell::unregister_all_shortcuts() {
  std::optional<std::string> failure;
  {
    std::lock_guard lock(mutex_);
    failure = unregister_failure_;
    // On failure the handlers stay registered and can still be triggered.
    if (!failure) shortcuts_.clear();
  }
  record(failure ? "unregister_shortcuts failed" : "unregister_shortcuts");
  if (failure) throw ShellError(*failure);
}

// ---- the application ----------------------------------------------------------------------

void HeadlessShell::set_launch_at_login(bool on) {
  std::optional<std::string> failure;
  {
    std::lock_guard lock(mutex_);
    failure = launch_failure_;
  }
  record(std::string("launch_at_login ") + (on ? "on" : "off") + (failure ? " failed" : ""));
  if (failure) throw ShellError(*failure);
}

void HeadlessShell::set_show_in_taskbar(bool on) {
  request([this, on] { record(std::string("show_in_taskbar ") + (on ? "on" : "off")); });
}

// Does not end the process: it stores the code for exit_code() and logs it. A later call
// overwrites the code.
void HeadlessShell::exit(int code) {
  request([this, code] {
    {
      std::lock_guard lock(mutex_);
      exit_code_ = code;
    }
    char buf[16];
    auto res = std::to_chars(buf, buf + sizeof buf, code);
    record("exit " + std::string(buf, res.ptr));
  });
}

}  // namespace vorlix::shell
