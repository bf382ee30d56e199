// Opening a terminal window on the X11 desktop: what the desktop launcher's open_terminal does.
#pragma once

#include <string>
#include <vector>

namespace platform_integration {

// Starts `x-terminal-emulator` (looked up on PATH; Debian's alternative names the user's
// terminal) in `folder`, the folder being set by the spawn itself. With a command the argument
// vector is {"x-terminal-emulator", "-e", command...}, which every terminal behind the
// alternative reads as a program and its arguments; without one the terminal starts the user's
// shell. The terminal gets the null device as standard input, default signal handling, an empty
// signal mask and a process group of its own. It is not waited for: a detached thread reaps it
// when it ends.
//
// Throws PlatformError::Failed when it cannot be started (a folder that is not there, no
// terminal installed), what() being the system's description with " (os error N)".
void spawn_terminal(const std::string& folder, const std::vector<std::string>& command);

}  // namespace platform_integration
