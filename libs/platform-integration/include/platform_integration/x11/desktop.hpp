// The real Linux desktop: the X11 CLIPBOARD selection, the active window, XTest keys, the
// XInput2 key tap, focused text over AT-SPI2, the GIO launcher and the Secret Service.
//
//   std::unique_ptr<x11::X11Platform> desktop = x11::connect();   // throws without a display
//   run_program(desktop->platform());
//
// Each X connection lives on a thread of its own; the platform's threads stop when it is
// destroyed, so it must outlive every user of platform(). No X11 or GLib header is needed here.
#pragma once

#include <cstdint>
#include <memory>

#include "platform_integration/platform.hpp"

namespace platform_integration::x11 {

class X11Platform {
 public:
  class Impl;
  explicit X11Platform(std::unique_ptr<Impl> impl);
  ~X11Platform();
  X11Platform(const X11Platform&) = delete;
  X11Platform& operator=(const X11Platform&) = delete;

  // The implementations, valid while this object lives.
  Platform platform();

 private:
  std::unique_ptr<Impl> impl_;
};

// How the backend shares its process.
struct ConnectOptions {
  // The process's toolkit iterates the default GLib main context and uses the AT-SPI library on
  // it (GTK's accessibility bridge does): focused-text queries then run there too, since the
  // library is not safe to use from two threads. Otherwise they run on a thread of their own.
  bool toolkit_main_loop = false;
};

// Builds the whole real backend on the display named by $DISPLAY. Throws PlatformError
// (Unavailable) with a message naming the cause when there is no usable display: "no X display:
// DISPLAY is not set", "cannot open X display \":5\"", or a missing XFIXES extension.
std::unique_ptr<X11Platform> connect(ConnectOptions options = {});

}  // namespace platform_integration::x11
