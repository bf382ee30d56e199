// Handing paths and URLs to other programs. None of these waits for the program it starts; all
// start programs with an argument vector, never through a shell string. Each throws
// PlatformError::Failed when the program cannot be started, what() being the system's
// description followed by " (os error N)".
//
// X11 desktop: the default handler (GIO, else xdg-open), the file manager's
// org.freedesktop.FileManager1.ShowItems, and x-terminal-emulator started in the folder.
#pragma once

#include <string>
#include <vector>

namespace platform_integration {

class Launcher {
 public:
  virtual ~Launcher() = default;

  // Opens a path or a URL with its default application. Nothing is checked beforehand.
  virtual void open(const std::string& path_or_url) = 0;

  // Shows the file manager with `path` selected.
  virtual void reveal(const std::string& path) = 0;

  // Opens a terminal window whose working folder is `folder`. With a command (an argument
  // vector, e.g. {"/bin/sh", "-c", text}) the terminal runs it; without, the user's shell.
  virtual void open_terminal(const std::string& folder,
                             const std::vector<std::string>& command) = 0;
};

}  // namespace platform_integration
