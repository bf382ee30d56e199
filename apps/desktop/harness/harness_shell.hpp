// The shell of the browser-test harness: the headless shell's model and record of every window,
// tray, shortcut and exit request (so a test can read what the commands asked for), with its
// main thread on the GLib main loop and events sent to the pages connected for a window label.
// An event is recorded without its payload ("emit history-changed").
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "shell/headless/headless_shell.hpp"

namespace vorlix::harness {

class HarnessShell final : public shell::HeadlessShell {
 public:
  // Sends one text frame to every page of `window` ("" for every page).
  using Sink = std::function<void(const std::string& window, const std::string& frame)>;

  // The constructing thread is the main thread; posted tasks run on the default GLib context.
  HarnessShell() = default;

  void set_sink(Sink sink);  // main thread

  void post(std::function<void()> task) override;

 protected:
  void send_event(std::string_view window, std::string_view event,
                  std::string_view payload) override;

 private:
  static int run_one(void* self);  // GSourceFunc

  Sink sink_;
};

}  // namespace vorlix::harness
