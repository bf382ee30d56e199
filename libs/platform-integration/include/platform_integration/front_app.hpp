// The application in front and bringing one back to the front.
//
// X11: the front application is the owner of _NET_ACTIVE_WINDOW; activation sends
// _NET_ACTIVE_WINDOW for a window of the application. All members may be called from any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform_integration {

// An application as the desktop reports it.
struct FrontApp {
  // The desktop-file id when it can be resolved (e.g. "org.gnome.TextEditor"), else the
  // WM_CLASS class; empty when the window tells neither.
  std::string app_id{};
  // The desktop entry's Name, else the class; `app_id` when there is neither. Never a window
  // title, which may show a document's contents.
  std::string name{};
  // The process id the window reports (_NET_WM_PID), 0 when unknown. Lets the program know its
  // own windows when it runs without an installed desktop file.
  std::int32_t pid = 0;

  bool operator==(const FrontApp&) const = default;
};

class Apps {
 public:
  virtual ~Apps() = default;

  // Nothing when no application window has the focus. May answer from what the backend last
  // heard (X11: the window manager's notices, read on a thread of their own), so that asking
  // never waits on the desktop; a switch made a moment ago may not show yet.
  virtual std::optional<FrontApp> front() = 0;
  // The same, as the desktop has it at this moment: for judging something that has just
  // happened, such as a copy, at the cost of asking the desktop (X11: a few round trips).
  virtual std::optional<FrontApp> front_now() = 0;

  // Asks the desktop to bring the first running application with this identifier to the front.
  // Answers false when none runs or the request could not be made; never throws. The switch may
  // take a moment: callers that must know wait for front() to report it.
  virtual bool activate(std::string_view app_id) = 0;
};

}  // namespace platform_integration
