// The desktop shell on GTK 3 and WebKitGTK: the three windows "main", "peek" and "island", each
// showing the embedded page in its own web view, and the bridge between those pages and the
// command layer.
//
// Windows: all hidden at creation, undecorated, RGBA when the screen is composited (else opaque,
// and the page is told through `transparent`), asking the compositor to blur behind "main" and
// "peek" where it says it can (the page is told through `blur`); "main" 920x600 (at least
// 720x440) centred and resizable; "peek" 430x118 and "island" 168x32 fixed, kept above, on every
// desktop, outside the taskbar and pager, never taking the focus when shown. A close request hides
// a window; "peek" and "island" are created and destroyed as the settings come to use them or stop
// using them.
//
// Web: one context with persistent website data in the data folder (the pages share local
// storage) and the three views related, so they share one web process. "vorlix://app/" serves
// the embedded page with its content policy as a response header; "vorlix-img://local/<path>"
// serves image files inside the images folder only. Navigation away from the app scheme and new
// windows are refused. Each page gets `window.__VORLIX_SHELL__` before its scripts run, posts
// {kind, name, args} to the script-message handler "vorlix" and is answered with the JSON text
// of the result (or rejected with the error message); events reach it through
// `window.__vorlixEvent(name, json)`, called with arguments, never spliced into script text.
// Focus changes ("window-focus") and file drops ("file-drop", paths taken natively since the
// page gets none) go to the page of their window.
//
// GTK is touched on the main thread only: requests made elsewhere go through one FIFO queue.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shell/shell.hpp"

typedef struct _GtkApplication GtkApplication;

namespace vorlix::shell {

struct GtkShellOptions {
  std::string data_dir;    // website data (local storage) goes to "{data_dir}/webkit"
  std::string images_dir;  // the only folder the image scheme serves from
  bool dev_tools = false;  // context menu and inspector
  bool trace = false;      // one stderr line per page load and per command (name and outcome)
};

class GtkShell final : public Shell {
 public:
  // Call on the main thread, after gtk_init. `app` keeps the windows.
  GtkShell(GtkApplication* app, GtkShellOptions options);
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Where command messages from the pages go; until it is set they are answered with an error.
  void set_message_handler(MessageHandler handler);
  // Opens a web or mail address for the page's "open_url" request.
  void set_url_opener(std::function<void(const std::string& url)> open);

  // Creates the window and starts loading its page. Throws ShellError when it cannot.
  void create_window(std::string_view label);
  // Destroys the window with its page, and what the shell keeps for it (held and waiting events,
  // pointer and drop watches). A window that does not exist, and "main", are left alone.
  void destroy_window(std::string_view label);
  // Calls `crossed` on the main thread with true when the pointer enters the window and false
  // when it leaves it or the window is hidden (pointer.cpp).
  void watch_pointer(std::string_view label, std::function<void(bool inside)> crossed);

  // Runs `press`, which synthesises keys, with the global shortcuts let go when one of them
  // uses `keysym`, so that those keys reach the application in front and never trigger the
  // program's own shortcuts. Any thread; off the main thread it waits (at most 2 s) for the
  // main loop to let go.
  void without_shortcuts_on(unsigned keysym, const std::function<void()>& press);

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

  struct Impl;

 protected:
  void send_event(std::string_view window, std::string_view event,
                  std::string_view payload) override;

 private:
  std::unique_ptr<Impl> impl_;
};

// The program the launch-at-login entry starts: the installed binary when it is there, else the
// running one.
std::string launch_executable();

}  // namespace vorlix::shell
