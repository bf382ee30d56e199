#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "capture/peek_notice.hpp"
#include "capture_fixture.hpp"

namespace vorlix {
namespace {

namespace pi = platform_integration;
using test_support::CaptureHarness;
using ::testing::ElementsAre;

const pi::FrontApp kEditor{"org.gnome.TextEditor", "Text Editor", 4242};

class PeekNoticeTest : public ::testing::Test {
 protected:
  PeekNoticeTest() {
    // A second monitor to the left of the main one, listed first.
    h_.shell.set_monitors({{-1920, 0, 1920, 1080, 1.0}, {0, 0, 1920, 1080, 1.0}});
  }
  void set(bool island, bool peek_on_copy, std::string style) {
    Settings s;
    s.island = island;
    s.peek_on_copy = peek_on_copy;
    s.peek_style = std::move(style);
    h_.state->replace_settings(s);
  }
  std::vector<std::string> notice(std::int64_t id) {
    h_.shell.clear_calls();
    capture::show_peek(*h_.state, h_.shell, h_.fake.desktop.apps().front(), id);
    h_.shell.run_pending();
    return h_.shell.calls();
  }

  CaptureHarness h_;
};

TEST_F(PeekNoticeTest, IslandHearsOfEveryCopyAndThePeekOnlyWithoutIt) {
  h_.fake.desktop.set_front(kEditor);
  set(true, true, "card");
  EXPECT_THAT(notice(7), ElementsAre("emit_to island island-copied 7"));
  set(false, false, "card");
  EXPECT_THAT(notice(7), ElementsAre("emit_to island island-copied 7"));
  EXPECT_FALSE(h_.state->previous_app());

  // A copy inside the program itself shows nothing and leaves the previous application alone.
  set(false, true, "card");
  h_.fake.desktop.set_front(pi::FrontApp{"vorlix", "VORLIX", ::getpid()});
  EXPECT_THAT(notice(8), ElementsAre("emit_to island island-copied 8"));
  EXPECT_FALSE(h_.state->previous_app());
}

TEST_F(PeekNoticeTest, PeekOpensInTheCornerOfTheMonitorUnderThePointer) {
  h_.fake.desktop.set_front(kEditor);
  set(false, true, "card");
  h_.shell.set_cursor(shell::Point{-1900, 500});
  EXPECT_THAT(notice(3),
              ElementsAre("emit_to island island-copied 3", "size peek 430x118",
                          "position peek -444,34", "emit_to peek peek-item 3", "order_front peek"));
  EXPECT_EQ(h_.state->previous_app(), (AppRecord{"org.gnome.TextEditor", "Text Editor"}));

  // Any other style is the larger glass card; a pointer on the right edge of the left monitor
  // belongs to the next monitor.
  set(false, true, "");
  h_.shell.set_cursor(shell::Point{0, 10});
  EXPECT_THAT(notice(4),
              ElementsAre("emit_to island island-copied 4", "size peek 560x420",
                          "position peek 1346,34", "emit_to peek peek-item 4", "order_front peek"));

  // Without a peek window only the island hears of it.
  h_.shell.remove_window("peek");
  EXPECT_THAT(notice(5), ElementsAre("emit_to island island-copied 5"));
}

}  // namespace
}  // namespace vorlix
