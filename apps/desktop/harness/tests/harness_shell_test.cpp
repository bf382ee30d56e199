#include <glib.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "harness_shell.hpp"

namespace vorlix::harness {
namespace {

// Runs the default GLib context until `done`, at most 60 s; false on timeout.
template <class Done>
bool loop_until(Done done) {
  bool expired = false;
  const guint timer = g_timeout_add_seconds(
      60,
      [](gpointer flag) {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &expired);
  while (!done() && !expired) g_main_context_iteration(nullptr, TRUE);
  if (!expired) g_source_remove(timer);
  return done();
}

// The page tests read this record and the frames: requests made off the main thread reach both
// on the GLib loop, in the order made, an event recorded without its payload.
TEST(HarnessShell, RequestsFromAnotherThreadAreRecordedAndSentOnTheLoopInOrder) {
  HarnessShell shell;
  std::vector<std::pair<std::string, std::string>> frames;
  shell.set_sink([&](const std::string& window, const std::string& frame) {
    frames.emplace_back(window, frame);
  });
  std::thread worker([&] {
    shell.emit("history-changed");
    shell.show_window(shell::kMain);
    shell.emit_to(shell::kIsland, "island-copied", "7");
    shell.hide_window(shell::kMain);
  });
  worker.join();
  EXPECT_TRUE(shell.calls().empty());
  ASSERT_TRUE(loop_until([&] { return shell.calls().size() == 4; }));
  EXPECT_EQ(shell.calls(), (std::vector<std::string>{"emit history-changed", "show main",
                                                     "emit_to island island-copied", "hide main"}));
  EXPECT_EQ(frames, (std::vector<std::pair<std::string, std::string>>{
                        {"", R"({"event":"history-changed","payload":null})"},
                        {"island", R"({"event":"island-copied","payload":7})"}}));
  EXPECT_EQ(shell.is_window_visible(shell::kMain), false);
}

}  // namespace
}  // namespace vorlix::harness
