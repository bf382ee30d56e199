// What both sides of the clipboard read from the server: events up to a deadline and window
// properties, whatever their format.
#pragma once

#include "x11/xlib.hpp"

#include <chrono>
#include <cstddef>
#include <string>

#include "platform_integration/error.hpp"
#include "x11/display.hpp"

namespace platform_integration::x11 {

using Clock = std::chrono::steady_clock;

// The error every call answers while the server is away.
PlatformError unavailable();

// The next event of `conn`, waiting until `deadline`; false on time-out or a lost connection.
bool next_event(Connection& conn, Clock::time_point deadline, XEvent& event);

struct Property {
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;  // bytes left unread
  std::string bytes;        // format 16 and 32: 2- and 4-byte items in host order
};

// Reads at most `max_bytes` of a property (all of it when it is shorter); deletes the property
// when it was read whole and `remove` is set.
Property read_property(Display* d, Window w, Atom property, std::size_t max_bytes, bool remove);
// The size of a property in bytes, without reading it.
Property peek_property(Display* d, Window w, Atom property);

}  // namespace platform_integration::x11
