/*
 * Waits for X events up to a deadline and copies window properties into strings of its own.
 * next_event empties Xlib's queue before it sleeps on the socket. read_property makes one request
 * and lets append_property pack the items, and peek_property is the same read with length zero.
 */
#include "x11/selection_io.hpp"

#include <poll.h>

#include <algorithm>
#include <cstdint>

namespace platform_integration::x11 {

namespace {

int milliseconds_until(Clock::time_point deadline) {
  // The cast cuts fractions off, so 0.4 ms left would become a wait of 0 and a busy loop; adding 1
  // makes it 1 ms. A passed deadline gives 0, as poll takes negative values for "no limit".
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::clamp<std::int64_t>(left.count() + 1, 0, 60'000));
}

// Appends the property's value: format 8 as is, 16 and 32 as 2- and 4-byte host-order items.
void append_property(std::string& out, const unsigned char* data, int format, unsigned long items) {
  if (data == nullptr) return;
  if (format == 8) {
    out.append(reinterpret_cast<const char*>(data), items);
    return;
  }
  if (format == 16) {
    const auto* shorts = reinterpret_cast<const short*>(data);
    for (unsigned long i = 0; i < items; ++i) {
      const auto v = static_cast<std::uint16_t>(shorts[i]);
      out.append(reinterpret_cast<const char*>(&v), 2);
    }
  } else if (format == 32) {
    // Where long has 8 bytes, three items fill 24 bytes here and append 12.
    const auto* longs = reinterpret_cast<const long*>(data);  // Xlib hands 32-bit items as long
    for (unsigned long i = 0; i < items; ++i) {
      const auto v = static_cast<std::uint32_t>(longs[i]);
      out.append(reinterpret_cast<const char*>(&v), 4);
    }
  }
}

}  // namespace

PlatformError unavailable() {
  return PlatformError(PlatformError::Kind::Unavailable,
                       "the X display is not reachable (the clipboard is unavailable)");
}

bool next_event(Connection& conn, Clock::time_point deadline, XEvent& event) {
  Display* d = conn.get();
  while (!conn.lost()) {
    // The queue comes before the socket: an event Xlib has already read no longer makes the socket
    // readable. It also comes before the deadline check, so a waiting event is returned even when
    // time is up.
    if (XPending(d) > 0) {
      XNextEvent(d, &event);
      return true;
    }
    const int wait = milliseconds_until(deadline);
    if (Clock::now() >= deadline) return false;
    pollfd fd{ConnectionNumber(d), POLLIN, 0};
    ::poll(&fd, 1, wait);
  }
  return false;
}

Property read_property(Display* d, Window w, Atom property, std::size_t max_bytes, bool remove) {
  Property out;
  unsigned char* data = nullptr;
  // The request counts in units of 4 bytes, rounded up: 10 bytes ask for 3 units.
  const long units = static_cast<long>(std::min<std::size_t>((max_bytes + 3) / 4, 0x7fffffff));
  if (XGetWindowProperty(d, w, property, 0, units, remove ? True : False, AnyPropertyType,
                         &out.type, &out.format, &out.items, &out.after, &data) != Success) {
    return Property{};
  }
  append_property(out.bytes, data, out.format, out.items);
  if (data != nullptr) XFree(data);
  return out;
}

// With length zero nothing is copied and `after` holds the full size; type None means there is no
// such property.
Property peek_property(Display* d, Window w, Atom property) {
  return read_property(d, w, property, 0, false);
}

}  // namespace platform_integration::x11
