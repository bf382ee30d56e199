/*
 * Drives a HeadlessShell through its own methods and then reads back its log of calls or its model
 * of windows and shortcuts. Requests made on a second thread stay queued until run_pending, so the
 * log has to be read both before and after that call. Failures are arranged ahead of the call that
 * is to fail.
 */
#include "shell/headless/headless_shell.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace vorlix::shell {
namespace {

TEST(HeadlessShell, RequestsFromOtherThreadsWaitForTheMainThreadInOrder) {
  HeadlessShell shell;
  // Made on the test's own thread, so it is logged at once, ahead of everything the worker queues.
  shell.hide_window(kPeek);
  std::thread worker([&] {
    shell.emit("history-changed");
    shell.set_window_size(kIsland, 168, 32.5);
    shell.post([&] { shell.note("answer"); });
  });
  // Joining before the checks makes the count of three certain and shows that the worker's
  // requests left the log alone.
  worker.join();
  EXPECT_EQ(shell.calls(), (std::vector<std::string>{"hide peek"}));
  EXPECT_EQ(shell.run_pending(), 3u);
  EXPECT_EQ(shell.calls(), (std::vector<std::string>{"hide peek", "emit history-changed null",
                                                     "size island 168x32.5", "answer"}));
}

TEST(HeadlessShell, KeepsAModelOfTheWindows) {
  HeadlessShell shell({"main", "island"});
  EXPECT_FALSE(shell.has_window(kPeek));
  EXPECT_EQ(shell.is_window_visible(kPeek), std::nullopt);
  EXPECT_EQ(shell.is_window_visible(kMain), false);
  shell.show_window(kMain);
  shell.focus_window(kMain);
  EXPECT_EQ(shell.is_window_visible(kMain), true);
  EXPECT_EQ(shell.is_window_focused(kMain), true);
  EXPECT_EQ(shell.is_window_focused(kIsland), false);

  shell.set_monitors({Monitor{0, 0, 2880, 1800, 2.0}});
  shell.set_window_size(kIsland, 168, 32);
  shell.set_window_position(kIsland, 636, 0);
  // Size and position are set in logical units but read back in physical ones: at scale 2, 636
  // becomes 1272 and 168x32 becomes 336x64.
  EXPECT_EQ(shell.window_outer_rect(kIsland), (Rect{1272, 0, 336, 64}));
  EXPECT_EQ(shell.window_monitor(kIsland), (Monitor{0, 0, 2880, 1800, 2.0}));
  shell.remove_window(kIsland);
  EXPECT_EQ(shell.window_monitor(kIsland), std::nullopt);
}

TEST(HeadlessShell, ShortcutsAndLaunchAtLoginFailAsArranged) {
  HeadlessShell shell;
  int pressed = 0;
  shell.refuse_shortcut("Ctrl+Q", "taken by another program");
  shell.register_shortcut("Ctrl+V", [&](KeyState s) { pressed += s == KeyState::Pressed; });
  try {
    shell.register_shortcut("Ctrl+Q", [](KeyState) {});
    ADD_FAILURE() << "no error";
  } catch (const ShellError& e) {
    EXPECT_STREQ(e.what(), "taken by another program");
  }
  EXPECT_TRUE(shell.trigger_shortcut("Ctrl+V", KeyState::Pressed));
  // A refused registration leaves no handler behind, so there is nothing to trigger, though the
  // failed attempt is still logged.
  EXPECT_FALSE(shell.trigger_shortcut("Ctrl+Q", KeyState::Pressed));
  EXPECT_EQ(pressed, 1);
  EXPECT_EQ(shell.shortcuts(), (std::vector<std::string>{"Ctrl+V"}));

  shell.fail_launch_at_login("read-only");
  EXPECT_THROW(shell.set_launch_at_login(true), ShellError);
  EXPECT_EQ(shell.calls(),
            (std::vector<std::string>{"register_shortcut Ctrl+V", "register_shortcut Ctrl+Q failed",
                                      "launch_at_login on failed"}));
}

TEST(EventNames, LettersDigitsAndFourMarks) {
  for (const char* ok : {"history-changed", "a/b:c_d", "X1"}) EXPECT_TRUE(is_valid_event_name(ok));
  // The empty name, a space, a non-ASCII letter, a dot and a trailing newline are each enough to
  // refuse.
  for (const char* bad : {"", "a b", "é", "a.b", "a\n"}) EXPECT_FALSE(is_valid_event_name(bad));
}

}  // namespace
}  // namespace vorlix::shell
