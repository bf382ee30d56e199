// The session's ways of ending the program: SIGTERM (kill, a session ending), SIGINT (Control+C
// in the terminal that started it) and SIGHUP (that terminal closing) take the same way out as
// the tray's Quit, with status 0, instead of the signal's default end.
#pragma once

#include <functional>

namespace vorlix::shell {

// Runs `quit` on the main loop whenever one of the three signals arrives. Call once, on the
// main thread.
void quit_on_signals(std::function<void()> quit);

}  // namespace vorlix::shell
