#include "harness_shell.hpp"

#include <glib.h>

#include <utility>

#include "foundation/json.hpp"

namespace vorlix::harness {

void HarnessShell::set_sink(Sink sink) {
  sink_ = std::move(sink);
}

// Each post queues one task and one idle source; each source runs the oldest task, so tasks run
// in the order posted whatever order GLib picks among equal sources. Tasks still queued when the
// loop stops are dropped with the shell; their sources are never dispatched again.
void HarnessShell::post(std::function<void()> task) {
  HeadlessShell::post(std::move(task));
  g_idle_add_full(G_PRIORITY_DEFAULT, &HarnessShell::run_one, this, nullptr);
}

int HarnessShell::run_one(void* self) {
  static_cast<HarnessShell*>(self)->run_next();
  return G_SOURCE_REMOVE;
}

void HarnessShell::send_event(std::string_view window, std::string_view event,
                              std::string_view payload) {
  foundation::json::Writer w;
  w.begin_object().key("event").string(event).key("payload").raw(payload).end_object();
  request([this, target = std::string(window), frame = w.take(), line = event_line(window, event)] {
    note(line);
    if (sink_) sink_(target, frame);
  });
}

}  // namespace vorlix::harness
