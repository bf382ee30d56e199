// Opening X connections and living with X errors: every connection the backend opens goes
// through here, so that no X error or lost connection ends the program.
#pragma once

#include "x11/xlib.hpp"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace platform_integration::x11 {

// One X connection. When the server goes away, `lost()` turns true (Xlib's own handler would
// exit); the connection is then useless and is replaced by opening a new one.
class Connection {
 public:
  // Throws PlatformError::Unavailable naming the display when it cannot be opened.
  explicit Connection(const std::string& display_name);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  Display* get() const { return display_; }
  bool lost() const { return lost_.load(); }
  Window root() const { return DefaultRootWindow(display_); }

  // An atom, interned once per connection.
  Atom atom(std::string_view name);
  // The name of an atom; empty when the server does not know it.
  std::string atom_name(Atom atom);

 private:
  static void on_io_error(Display* display, void* self);

  Display* display_ = nullptr;
  std::atomic<bool> lost_{false};
  std::mutex atoms_mutex_;
  std::unordered_map<std::string, Atom> atoms_;
  std::unordered_map<Atom, std::string> names_;
};

// While one lives, X errors on this thread are recorded instead of logged: for requests about
// windows of other programs, which may vanish at any moment. ok() syncs and tells whether none
// arrived.
class ErrorTrap {
 public:
  explicit ErrorTrap(Display* display);
  ~ErrorTrap();
  ErrorTrap(const ErrorTrap&) = delete;
  ErrorTrap& operator=(const ErrorTrap&) = delete;

  bool ok();
  int error_code() const { return error_; }

 private:
  friend int handle_error(Display*, XErrorEvent*);
  Display* display_;
  ErrorTrap* outer_;
  int error_ = 0;
};

// A server timestamp for requests that want a real one (activation, selection ownership): the
// time of a zero-length append to a property of `window`, which must select PropertyChangeMask.
// Other events stay queued.
Time server_time(Connection& conn, Window window);

// The DISPLAY the backend connects to; throws PlatformError::Unavailable when it is not set.
std::string display_name();

// Installs the process-wide error handlers (once): an untrapped error on one of our connections
// is one line on standard error, never an exit; an error on another library's connection goes
// to the handler that library installed before, if any.
void install_error_handlers();

}  // namespace platform_integration::x11
