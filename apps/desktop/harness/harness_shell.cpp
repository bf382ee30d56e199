#include "harness_shell.hpp"

#include <glib.h>

#include <charconv>

#include "foundation/json.hpp"

namespace vorlix::harness {

namespace {

bool known(std::string_view label) {
  return label == shell::kMain || label == shell::kPeek || label == shell::kIsland;
}

std::string number(double v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

}  // namespace

HarnessShell::HarnessShell() : main_(std::this_thread::get_id()) {}

HarnessShell::~HarnessShell() {
  // Tasks still queued (answers of tasks that finished after the loop stopped) are dropped; the
  // idle sources that would run them are never dispatched again.
  std::lock_guard lock(mutex_);
  queue_.clear();
}

void HarnessShell::set_sink(Sink sink) {
  sink_ = std::move(sink);
}

std::vector<std::string> HarnessShell::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

void HarnessShell::clear_calls() {
  std::lock_guard lock(mutex_);
  calls_.clear();
}

void HarnessShell::note(std::string line) {
  std::lock_guard lock(mutex_);
  calls_.push_back(std::move(line));
}

void HarnessShell::on_main(std::function<void()> task) {
  if (is_main_thread()) {
    task();
  } else {
    post(std::move(task));
  }
}

void HarnessShell::record(std::string line) {
  on_main([this, line = std::move(line)]() mutable { note(std::move(line)); });
}

// Each post queues one task and one idle source; each source runs the oldest task, so tasks run
// in the order posted whatever order GLib picks among equal sources.
void HarnessShell::post(std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(task));
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, &HarnessShell::run_one, this, nullptr);
}

int HarnessShell::run_one(void* self) {
  auto* shell = static_cast<HarnessShell*>(self);
  std::function<void()> task;
  {
    std::lock_guard lock(shell->mutex_);
    if (shell->queue_.empty()) return G_SOURCE_REMOVE;
    task = std::move(shell->queue_.front());
    shell->queue_.pop_front();
  }
  task();
  return G_SOURCE_REMOVE;
}

bool HarnessShell::is_main_thread() const {
  return std::this_thread::get_id() == main_;
}

void HarnessShell::send_event(std::string_view window, std::string_view event,
                              std::string_view payload) {
  foundation::json::Writer w;
  w.begin_object().key("event").string(event).key("payload").raw(payload).end_object();
  std::string target(window);
  std::string line =
      "emit" + (target.empty() ? std::string() : "_to " + target) + " " + std::string(event);
  on_main([this, target = std::move(target), frame = w.take(), line = std::move(line)] {
    note(line);
    if (sink_) sink_(target, frame);
  });
}

void HarnessShell::show_window(std::string_view label) {
  on_main([this, l = std::string(label)] {
    note("show " + l);
    std::lock_guard lock(mutex_);
    visible_.insert(l);
  });
}

void HarnessShell::hide_window(std::string_view label) {
  on_main([this, l = std::string(label)] {
    note("hide " + l);
    std::lock_guard lock(mutex_);
    visible_.erase(l);
  });
}

void HarnessShell::unminimize_window(std::string_view label) {
  record("unminimize " + std::string(label));
}
void HarnessShell::focus_window(std::string_view label) {
  record("focus " + std::string(label));
}
void HarnessShell::order_front(std::string_view label) {
  record("order_front " + std::string(label));
}
void HarnessShell::set_window_size(std::string_view label, double width, double height) {
  record("size " + std::string(label) + " " + number(width) + "x" + number(height));
}
void HarnessShell::set_window_position(std::string_view label, double x, double y) {
  record("position " + std::string(label) + " " + number(x) + "," + number(y));
}
void HarnessShell::set_appearance(std::string_view label, shell::Appearance appearance) {
  const char* name = appearance == shell::Appearance::Light  ? "light"
                     : appearance == shell::Appearance::Dark ? "dark"
                                                             : "system";
  record("appearance " + std::string(label) + " " + name);
}

bool HarnessShell::has_window(std::string_view label) const {
  return known(label);
}
std::optional<bool> HarnessShell::is_window_visible(std::string_view label) const {
  if (!known(label)) return std::nullopt;
  std::lock_guard lock(mutex_);
  return visible_.contains(label);
}
std::optional<bool> HarnessShell::is_window_focused(std::string_view label) const {
  if (!known(label)) return std::nullopt;
  return false;
}
std::optional<shell::Rect> HarnessShell::window_outer_rect(std::string_view) const {
  return std::nullopt;
}
std::optional<shell::Monitor> HarnessShell::window_monitor(std::string_view label) const {
  if (!known(label)) return std::nullopt;
  return shell::Monitor{0, 0, 1920, 1080, 1.0};
}
std::vector<shell::Monitor> HarnessShell::monitors() const {
  return {shell::Monitor{0, 0, 1920, 1080, 1.0}};
}
std::optional<shell::Point> HarnessShell::cursor_position() const {
  return std::nullopt;
}

void HarnessShell::set_tray_menu(const std::vector<shell::TrayEntry>& entries) {
  std::string line = "tray_menu ";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) line += '|';
    line += entries[i].id.empty() ? "-" : entries[i].id + ":" + entries[i].text;
  }
  record(std::move(line));
}
void HarnessShell::set_tray_tooltip(std::string_view text) {
  record("tray_tooltip " + std::string(text));
}
void HarnessShell::set_tray_handler(std::function<void(std::string_view)>) {}

void HarnessShell::register_shortcut(std::string_view accelerator,
                                     std::function<void(shell::KeyState)>) {
  record("register_shortcut " + std::string(accelerator));
}
void HarnessShell::unregister_all_shortcuts() {
  record("unregister_shortcuts");
}
void HarnessShell::set_launch_at_login(bool on) {
  record(on ? "launch_at_login on" : "launch_at_login off");
}
void HarnessShell::set_show_in_taskbar(bool on) {
  record(on ? "show_in_taskbar on" : "show_in_taskbar off");
}
void HarnessShell::exit(int code) {
  record("exit " + std::to_string(code));
}

}  // namespace vorlix::harness
