// Running real X clients (xclip, xdotool) and playing a misbehaving clipboard owner, for the
// tests that need a display.
#pragma once

#include "x11/xlib.hpp"

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform_integration::x11::testing {

struct ProcessResult {
  int status = -1;  // exit status, or -1 when it did not exit normally
  std::string output;
};

// Runs `argv` to its end with `input` on standard input; standard output is collected.
ProcessResult run(const std::vector<std::string>& argv, const std::string& input = {});

// Starts `argv` in the background, its output to the null device; answers its pid.
int start(const std::vector<std::string>& argv);

// Writes `bytes` to a fresh file under the test's temporary folder and answers its path.
std::string temp_file(const std::string& name, const std::string& bytes);

// Polls `done` every millisecond until it is true or `limit` passed. The limit only bounds a
// failure: it is generous because a loaded machine may take seconds to deliver an X event.
bool wait_until(const std::function<bool()>& done,
                std::chrono::milliseconds limit = std::chrono::seconds(30));

// A clipboard owner on a connection of its own that answers every request with `answer`, run
// on its own thread. The answer writes the property itself and says whether it did.
class TestOwner {
 public:
  using Answer = std::function<bool(Display*, const XSelectionRequestEvent&)>;
  explicit TestOwner(Answer answer);
  ~TestOwner();  // closes the connection: the owner "dies"

  Display* display() const { return display_; }
  Window window() const { return window_; }
  Atom atom(const char* name) const { return XInternAtom(display_, name, False); }
  // Gives the clipboard up (owner None).
  void disown();

 private:
  void loop();
  Display* display_;
  Window window_;
  Answer answer_;
  int wake_[2];
  std::thread thread_;
};

// A top-level window of a program of its own: its own connection, WM_CLASS and _NET_WM_PID,
// recording the key presses it receives.
class TestWindow {
 public:
  struct Press {
    KeySym sym;
    unsigned state;
  };
  TestWindow(const char* res_name, const char* res_class, long pid);
  ~TestWindow();

  Window id() const { return window_; }
  std::vector<Press> presses();
  // Asks the window manager to make it the active window and waits until it is.
  bool focus();

 private:
  void loop();
  Display* display_;
  Window window_;
  std::mutex mutex_;
  std::vector<Press> presses_;
  int wake_[2];
  std::thread thread_;
};

// The window manager's active window, read on a connection of its own.
Window active_window();

}  // namespace platform_integration::x11::testing
