// The reader side of the CLIPBOARD selection: the connection of the calling thread, which asks
// the owner (another program, or our own owner thread) for its values one fetch at a time.
#pragma once

#include "x11/xlib.hpp"

#include <string>

#include "x11/clipboard.hpp"
#include "x11/display.hpp"
#include "x11/transfer_drain.hpp"

namespace platform_integration::x11 {

struct X11Clipboard::Reader {
  explicit Reader(const std::string& display_name);

  // A window for the next transfer, seeing its property changes.
  Window new_window();
  // Gives up the transfer under way in `window` while `owner` may still be sending: the window
  // goes to the drain, and the next transfer gets a window of its own.
  void abandon(Window owner);

  Connection conn;
  Window window = None;
  Atom clipboard = None, property = None, incr = None, targets = None;
  TransferDrain abandoned;  // the transfers given up, on `property`
};

}  // namespace platform_integration::x11
