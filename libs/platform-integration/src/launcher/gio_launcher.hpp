// Opening with the default handler through GIO, revealing through the file manager's
// org.freedesktop.FileManager1 D-Bus interface, and the terminal.
#pragma once

#include <string>
#include <vector>

#include "platform_integration/launcher.hpp"

namespace platform_integration::launcher {

// "file:///a%20b" for "/a b"; a URL (a scheme before the first ':') is kept as it is. A relative
// path is taken from the working folder.
std::string uri_for(const std::string& path_or_url);

class GioLauncher final : public Launcher {
 public:
  void open(const std::string& path_or_url) override;
  // Falls back to opening the containing folder when no file manager answers on D-Bus.
  void reveal(const std::string& path) override;
  void open_terminal(const std::string& folder, const std::vector<std::string>& command) override;
};

}  // namespace platform_integration::launcher
