// Everything of the desktop besides the clipboard: the front application, synthesised keys, the
// key tap, focused text, the permission and the launcher, built on one display.
#pragma once

#include <memory>
#include <string>

#include "platform_integration/platform.hpp"

namespace platform_integration::x11 {

class Desktop {
 public:
  // Throws PlatformError::Unavailable when the display cannot be opened. With
  // `toolkit_main_loop`, focused text runs on the default main context (see ConnectOptions).
  explicit Desktop(const std::string& display_name, bool toolkit_main_loop = false);
  ~Desktop();
  Desktop(const Desktop&) = delete;
  Desktop& operator=(const Desktop&) = delete;

  Apps& apps();
  Keys& keys();
  KeyTap& key_tap();
  Accessibility& accessibility();
  Permission& permission();
  Launcher& launcher();

 private:
  struct Parts;
  std::unique_ptr<Parts> parts_;
};

}  // namespace platform_integration::x11
