// Who a window belongs to, from what it tells about itself: its WM_CLASS, resolved against the
// installed desktop entries. Pure functions, tested without a display.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform_integration/front_app.hpp"

namespace platform_integration::x11 {

// One installed desktop entry, as far as telling applications apart needs it.
struct DesktopEntry {
  std::string id;                // the desktop-file id without ".desktop", "org.gnome.Terminal"
  std::string name;              // its Name
  std::string startup_wm_class;  // its StartupWMClass, often empty
};

// The entry of a window with WM_CLASS (`res_name`, `res_class`): the first whose StartupWMClass
// is the class (then the instance name), else whose id is the class (then the instance name),
// ignoring case; of an id with dots the last part counts too ("org.example.Editor" for "editor").
std::optional<DesktopEntry> find_entry(const std::vector<DesktopEntry>& entries,
                                       std::string_view res_name, std::string_view res_class);

// The front application of a window: identifier and name from its entry, else its class.
FrontApp describe_app(const std::vector<DesktopEntry>& entries, std::string_view res_name,
                      std::string_view res_class, std::int32_t pid);

// Whether a window of this WM_CLASS is a terminal emulator, which pastes with Control+Shift+V.
bool is_terminal(std::string_view res_name, std::string_view res_class);

}  // namespace platform_integration::x11
