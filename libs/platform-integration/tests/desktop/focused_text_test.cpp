// The focused text of a GTK window over AT-SPI2, in the session's own accessibility bus.
#include <glib.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <thread>

#include "atspi/focused_text.hpp"
#include "helpers.hpp"
#include "x11/apps.hpp"

namespace platform_integration::x11 {
namespace {

using namespace std::chrono_literals;
using testing::wait_until;

// The answers about a text field of another client, wherever the library runs.
void reads_caret_selection_text_and_bounds_and_selects(atspi::FocusedText::Runs runs) {
  X11Apps apps(display_name());
  atspi::FocusedText focused(apps, runs);
  EXPECT_EQ(focused.text(), std::nullopt);  // nothing focused yet, or not a text

  const std::string content = "h\xc3\xa9llo w\xc3\xb6rld of entries";
  const int pid = testing::start({ENTRY_CLIENT, content});
  ASSERT_TRUE(wait_until([&] { return focused.text() == content; }));

  EXPECT_EQ(focused.selection(), (TextRange{5, 0}));
  EXPECT_TRUE(focused.select(TextRange{6, 6}));
  EXPECT_TRUE(wait_until([&] { return focused.selection() == TextRange{6, 6}; }));

  const std::optional<Rect> word = focused.bounds(TextRange{6, 6});
  const std::optional<Rect> caret = focused.bounds(TextRange{6, 0});
  ASSERT_TRUE(word && caret);
  EXPECT_GT(word->width, 0);
  EXPECT_GT(word->height, 0);
  EXPECT_EQ(caret->width, 0);
  EXPECT_DOUBLE_EQ(caret->x, word->x);  // the caret before "wörld" sits where the word starts
  EXPECT_EQ(focused.bounds(TextRange{20, 50}), std::nullopt);  // beyond the text
  EXPECT_FALSE(focused.select(TextRange{20, 50}));

  EXPECT_TRUE(focused.select(TextRange{2, 0}));
  EXPECT_TRUE(wait_until([&] { return focused.selection() == TextRange{2, 0}; }));

  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
  EXPECT_TRUE(wait_until([&] { return !focused.text(); }));
}

TEST(FocusedTextTest, ReadsCaretSelectionTextAndBoundsAndSelects) {
  reads_caret_selection_text_and_bounds_and_selects(atspi::FocusedText::Runs::OwnThread);
}

// As in the program, whose GTK loop iterates the default main context and uses the library too.
TEST(FocusedTextTest, RunsOnTheDefaultMainContextThatAToolkitIterates) {
  GMainLoop* toolkit_loop = g_main_loop_new(nullptr, FALSE);
  std::thread toolkit([&] { g_main_loop_run(toolkit_loop); });
  reads_caret_selection_text_and_bounds_and_selects(atspi::FocusedText::Runs::DefaultMainContext);
  g_main_loop_quit(toolkit_loop);
  toolkit.join();
  g_main_loop_unref(toolkit_loop);
}

}  // namespace
}  // namespace platform_integration::x11
