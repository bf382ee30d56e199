// What the application needs of the desktop shell: events to the pages, the three windows, the
// main thread, the tray, global shortcuts, launch at login and ending the program.
//
// The GTK shell touches GTK only on the main thread. Requests (events, window commands, tray
// changes) may be made from any thread: off the main thread they are posted to the main thread's
// FIFO queue and carried out in the order posted, so an answer posted after a command's events
// reaches the page after them. Queries (window state, monitors, pointer) are answered on the main
// thread only. Window operations are fire-and-forget: a window that does not exist is skipped and
// a failure is ignored. `headless/` implements the same interface by recording every call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vorlix::shell {

// Labels of the three windows.
inline constexpr std::string_view kMain = "main";
inline constexpr std::string_view kPeek = "peek";
inline constexpr std::string_view kIsland = "island";

// A failure the shell reports with a text for the user (a shortcut taken by another program,
// launch at login that cannot be changed, a tray that cannot be built).
class ShellError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class Appearance { System, Light, Dark };
enum class KeyState { Pressed, Released };

// A monitor in physical pixels with its scale factor (logical = physical / scale).
struct Monitor {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  double scale = 1.0;
  bool operator==(const Monitor&) const = default;
};

// A window's outer frame in physical pixels.
struct Rect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
  bool operator==(const Rect&) const = default;
};

struct Point {
  double x = 0;
  double y = 0;
};

// One command message from a page, as the shell received it.
struct PageMessage {
  std::string name;    // the command's name
  std::string args;    // its arguments as JSON text
  std::string window;  // label of the sending window
  // Takes the one answer, on the main thread: the result as JSON text, or (ok false) the error
  // message as a JSON string.
  std::function<void(bool ok, std::string json)> answer;
};

// Where the shell hands the pages' command messages (the command layer's dispatcher).
using MessageHandler = std::function<void(PageMessage)>;

// One tray menu entry; an entry with an empty id is a separator.
struct TrayEntry {
  std::string id;
  std::string text;
};

// Letters, digits, "-", "/", ":" and "_", at least one.
bool is_valid_event_name(std::string_view name);

class Shell {
 public:
  virtual ~Shell() = default;

  // ---- events ----
  // `payload` is JSON text. A name that is not valid or a failure to send is written to standard
  // error and otherwise ignored: it never changes a command's answer.
  void emit(std::string_view event, std::string_view payload = "null") noexcept;
  void emit_to(std::string_view window, std::string_view event,
               std::string_view payload = "null") noexcept;

  // ---- the main thread ----
  // Runs `task` on the main thread after everything posted before it. Not awaited.
  virtual void post(std::function<void()> task) = 0;
  virtual bool is_main_thread() const = 0;

  // ---- window requests (any thread) ----
  virtual void show_window(std::string_view label) = 0;
  virtual void hide_window(std::string_view label) = 0;
  virtual void unminimize_window(std::string_view label) = 0;
  virtual void focus_window(std::string_view label) = 0;
  // Brings a floating window to the front without taking the focus from the application in front.
  virtual void order_front(std::string_view label) = 0;
  // Lets go of the keyboard if the window holds it: it goes to wherever the pointer is.
  virtual void release_focus(std::string_view label) = 0;
  virtual void set_window_size(std::string_view label, double width, double height) = 0;  // logical
  virtual void set_window_position(std::string_view label, double x, double y) = 0;       // logical
  virtual void set_appearance(std::string_view label, Appearance appearance) = 0;

  // ---- window queries (main thread) ----
  // Nothing when the window does not exist or the question fails.
  virtual bool has_window(std::string_view label) const = 0;
  virtual std::optional<bool> is_window_visible(std::string_view label) const = 0;
  virtual std::optional<bool> is_window_focused(std::string_view label) const = 0;
  virtual std::optional<Rect> window_outer_rect(std::string_view label) const = 0;
  virtual std::optional<Monitor> window_monitor(std::string_view label) const = 0;
  virtual std::vector<Monitor> monitors() const = 0;
  virtual std::optional<Point> cursor_position() const = 0;  // physical pixels

  // ---- tray (any thread) ----
  // Menu entries go to the tray handler by id.
  virtual void set_tray_menu(const std::vector<TrayEntry>& entries) = 0;
  virtual void set_tray_tooltip(std::string_view text) = 0;
  virtual void set_tray_handler(std::function<void(std::string_view id)> handler) = 0;

  // ---- global shortcuts (main thread) ----
  // Throws ShellError with the reason when the accelerator does not parse or is taken.
  virtual void register_shortcut(std::string_view accelerator,
                                 std::function<void(KeyState)> handler) = 0;
  virtual void unregister_all_shortcuts() = 0;

  // ---- the application ----
  // Throws ShellError with the reason when the autostart entry cannot be written or removed.
  virtual void set_launch_at_login(bool on) = 0;
  // Whether the program shows in the taskbar (the platform's stand-in for a Dock icon).
  virtual void set_show_in_taskbar(bool on) = 0;
  // Ends the program with `code` once the main loop gets to it.
  virtual void exit(int code) = 0;

 protected:
  // Delivers a validated event; `window` empty means every window. May throw.
  virtual void send_event(std::string_view window, std::string_view event,
                          std::string_view payload) = 0;
};

}  // namespace vorlix::shell
