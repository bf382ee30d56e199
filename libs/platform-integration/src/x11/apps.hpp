// The application in front (_NET_ACTIVE_WINDOW) and activating one (_NET_ACTIVE_WINDOW client
// message). Activation runs on a connection that callers share under a lock. The front
// application is a snapshot that the thread "x11-front-app" keeps on a connection of its own,
// following PropertyNotify of _NET_ACTIVE_WINDOW and the active window's own changes: asking for
// it (on every Control+V, while the keyboard waits) never waits on the server, on activation's
// walk of every window or on a rescan of the desktop files. front_now asks the server instead,
// on the activation's connection: on a busy desktop the watcher may read a switch seconds late.
#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform_integration/front_app.hpp"
#include "x11/display.hpp"
#include "x11/identity.hpp"

namespace platform_integration::x11 {

// What a window tells about itself; `exists` is false once it is gone.
struct WindowInfo {
  bool exists = false;
  std::string res_name;
  std::string res_class;
  std::int32_t pid = 0;
};

// The window manager's active window (None without one, or when it is gone), and a window's
// WM_CLASS and _NET_WM_PID. Errors about vanished windows are absorbed.
Window active_window(Connection& conn);
WindowInfo window_info(Connection& conn, Window window);

class X11Apps final : public Apps {
 public:
  explicit X11Apps(const std::string& display_name);
  ~X11Apps() override;

  std::optional<FrontApp> front() override;
  std::optional<FrontApp> front_now() override;
  bool activate(std::string_view app_id) override;

 private:
  // The installed desktop entries, read again at most every 10 s when a class is not found.
  std::vector<DesktopEntry> entries(bool missed);
  FrontApp describe(const WindowInfo& info);

  // On the watcher's connection: reads the active window again, follows its changes instead of
  // the previous one's, and replaces the snapshot.
  void refresh();
  void watch();

  std::mutex mutex_;  // conn_ and window_: activation and front_now
  Connection conn_;
  Window window_;  // ours, for timestamps
  std::mutex entries_mutex_;
  std::vector<DesktopEntry> entries_;
  std::optional<std::chrono::steady_clock::time_point> entries_read_;

  std::mutex front_mutex_;  // front_ only, held for a copy
  std::optional<FrontApp> front_;
  Connection watch_conn_;
  Window watched_ = None;  // the active window whose changes the watcher selects
  int wake_fd_ = -1;
  std::atomic<bool> stopping_{false};
  std::thread watcher_;
};

}  // namespace platform_integration::x11
