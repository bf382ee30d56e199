// What the file and terminal commands need of the desktop: the launcher, and the writer for the
// commands that put text on the clipboard.
#pragma once

#include "base/clipboard_writer.hpp"
#include "platform_integration/launcher.hpp"

namespace vorlix::commands {

// Both must outlive the dispatcher. Without a writer the commands that copy or paste are not
// served (they answer "Command {name} not found").
struct LaunchServices {
  platform_integration::Launcher& launcher;
  base::ClipboardWriter* writer = nullptr;
};

}  // namespace vorlix::commands
