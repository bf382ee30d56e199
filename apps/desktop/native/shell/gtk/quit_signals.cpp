/*
 * Three GLib signal sources share one callback and run it from the main loop, outside
 * signal-handler context.
 */
#include "shell/gtk/quit_signals.hpp"

#include <glib-unix.h>
#include <signal.h>

namespace vorlix::shell {

namespace {

gboolean on_signal(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  // Keeps the source installed, so a repeated signal runs the callback again.
  return G_SOURCE_CONTINUE;
}

}  // namespace

void quit_on_signals(std::function<void()> quit) {
  auto* handler = new std::function<void()>(std::move(quit));  // lives as long as the process
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) g_unix_signal_add(signal, on_signal, handler);
}

}  // namespace vorlix::shell
