// The application in front (_NET_ACTIVE_WINDOW) and activating one (_NET_ACTIVE_WINDOW client
// message), on a connection of its own that callers share under a lock.
#pragma once

#include <chrono>
#include <mutex>
#include <optional>
#include <string>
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
  bool activate(std::string_view bundle_id) override;

 private:
  // The installed desktop entries, read again at most every 10 s when a class is not found.
  std::vector<DesktopEntry> entries(bool missed);
  FrontApp describe(const WindowInfo& info);

  std::mutex mutex_;
  Connection conn_;
  Window window_;  // ours, for timestamps
  std::vector<DesktopEntry> entries_;
  std::optional<std::chrono::steady_clock::time_point> entries_read_;
};

}  // namespace platform_integration::x11
