/*
 * Drives the island and paste list through dispatched commands and direct calls, then compares the
 * headless shell's ordered record with the exact lines expected. The fixture adds the window
 * commands to those of its base and sets one monitor, on which every expected position rests.
 * Tests act, then take the record, which also empties it, so each check covers only what happened
 * since the last one. The hover test polls by hand after moving the pointer.
 */
#include "commands/window_commands.hpp"

#include <gtest/gtest.h>

#include "app/island.hpp"
#include "commands_fixture.hpp"
#include "paste/paste_list.hpp"

namespace vorlix::test_support {
namespace {

const shell::Monitor kLaptop{0, 0, 1440, 900, 1.0};

class WindowCommandsTest : public CommandTest {
 protected:
  // The base class has built the dispatcher and hooks by now. The monitor must be set before a
  // command runs, since centring uses its width: an island 920 wide lands at (1440 - 920) / 2 =
  // 260.
  WindowCommandsTest() {
    commands::register_window_commands(*dispatcher_, fake_.desktop.apps(), hooks_);
    shell_.set_monitors({kLaptop});
  }
  // Whether the list is open is asked without a shell, so that state outlives the fixture. Hiding
  // it here, while shell_ still exists, keeps a list left open from reaching the next test.
  ~WindowCommandsTest() override { paste::hide_paste_list(shell_); }
  std::vector<std::string> record() {
    std::vector<std::string> lines = shell_.calls();
    shell_.clear_calls();
    return lines;
  }
};

TEST_F(WindowCommandsTest, IslandSizeIsClampedAndCentred) {
  ok("island_set_size", R"({"width":10,"height":5000})");
  ok("island_set_size", R"({"width":2000,"height":10})");
  ok("island_set_size", R"({"width":400,"height":300.5})");
  // Width is held to 80..1400 and height to 24..1000, each on its own. The height limit exceeds
  // the 900 of the monitor, and fractions such as 300.5 pass through.
  EXPECT_EQ(record(), (std::vector<std::string>{
                          "size island 80x1000", "position island 680,0", "answer null",
                          "size island 1400x24", "position island 20,0", "answer null",
                          "size island 400x300.5", "position island 520,0", "answer null"}));
  EXPECT_NE(error("island_set_size", R"({"width":10})"), "");
}

TEST_F(WindowCommandsTest, ToggleMainOpensTheIslandIntoTheInterfaceEveryTime) {
  // The second round expects the same lines as the first: an island already open is shown again,
  // not folded.
  for (int i = 0; i < 2; ++i) {
    ok("island_toggle_main");
    EXPECT_EQ(record(), (std::vector<std::string>{"size island 920x640", "position island 260,0",
                                                  "show island", "focus island",
                                                  "emit_to island island-open-app null",
                                                  "emit palette-shown null", "answer null"}));
  }
  // On a smaller monitor the island shrinks to 860x520, which leaves 40 of the width and 80 of the
  // height free.
  shell_.set_monitors({{0, 0, 900, 600, 1.0}});
  ok("island_toggle_main");
  EXPECT_EQ(record().front(), "size island 860x520");
}

TEST_F(WindowCommandsTest, CollapsedReturnsToThePreviousAppOnlyFromAFocusedIsland) {
  fake_.desktop.set_front(pi::FrontApp{"org.gnome.TextEditor", "Text Editor", 0});
  fake_.desktop.set_front(pi::FrontApp{"org.example.Other", "Other", 0});
  state_->set_previous_app(AppRecord{"org.gnome.TextEditor", "Text Editor"});
  ok("island_collapsed");  // the user clicked elsewhere: nothing is activated
  EXPECT_EQ(fake_.desktop.apps().front()->app_id, "org.example.Other");

  shell_.set_focused(std::string(shell::kIsland));
  // Drops the lines of the unfocused call, so the check below sees the focused one alone.
  record();
  ok("island_collapsed");
  fake_.clock.advance(std::chrono::seconds(1));
  EXPECT_EQ(fake_.desktop.apps().front()->app_id, "org.gnome.TextEditor");
  // The keyboard goes with the activated application, not to the pointer.
  EXPECT_EQ(record(), (std::vector<std::string>{"order_front island", "answer null"}));

  // With no application to go back to, the folded island lets go of the keyboard.
  state_->set_previous_app(AppRecord{"org.example.Gone", "Gone"});
  shell_.set_focused(std::string(shell::kIsland));
  ok("island_collapsed");
  EXPECT_EQ(record(), (std::vector<std::string>{"order_front island", "release_focus island",
                                                "answer null"}));
}

TEST_F(WindowCommandsTest, PinnedFlagFollowsThePage) {
  ok("island_set_pinned", R"({"pinned":true})");
  EXPECT_TRUE(state_->island_pinned.load());
  ok("island_set_pinned", R"({"pinned":false})");
  EXPECT_FALSE(state_->island_pinned.load());
  EXPECT_NE(error("island_set_pinned", R"({"pinned":"yes"})"), "");
}

TEST_F(WindowCommandsTest, PasteListBesideTheCaretAndHiddenByItsCommands) {
  // The list goes under the caret: x is 500 - 14 = 486 and y is 300 + 18 + 6 = 324.
  paste::show_paste_list(shell_, pi::Rect{500, 300, 0, 18});
  EXPECT_TRUE(paste::paste_list_open());
  EXPECT_EQ(record(),
            (std::vector<std::string>{"size peek 300x218", "position peek 486,324",
                                      "emit_to peek peek-pasted null", "order_front peek"}));
  ok("peek_hide");
  EXPECT_FALSE(paste::paste_list_open());
  EXPECT_EQ(record(), (std::vector<std::string>{"hide peek", "answer null"}));

  paste::show_paste_list(shell_, std::nullopt);  // no pointer known: the window stays put
  EXPECT_EQ(record(),
            (std::vector<std::string>{"size peek 300x218", "emit_to peek peek-pasted null",
                                      "order_front peek"}));
  ok("peek_open_main");
  EXPECT_FALSE(paste::paste_list_open());
  EXPECT_EQ(record(), (std::vector<std::string>{"hide peek", "show_palette", "answer null"}));

  // Below the pointer only 20 of the 900 are left, so the list of height 218 goes above it: 880 -
  // 12 - 218 = 650.
  shell_.set_cursor(shell::Point{100, 880});
  paste::show_paste_list(shell_, std::nullopt);
  EXPECT_EQ(record()[1], "position peek 98,650");
}

TEST_F(WindowCommandsTest, IslandHoverReportsChangesOfTheVisibleIsland) {
  IslandHover hover(shell_, fake_.desktop.apps());
  hover.set_state(state_);
  set_island_visible(shell_, true);  // 168 x 32 at (636, 0) on 1440 wide
  EXPECT_EQ(record(), (std::vector<std::string>{"size island 168x32", "position island 636,0",
                                                "order_front island"}));
  fake_.desktop.set_front(pi::FrontApp{"org.gnome.TextEditor", "Text Editor", 0});
  // Order matters, as each line depends on the state the step before left. The 6 extra pixels are
  // seen while the pointer is already over; coming from outside, 635 is still out and 636 is in.
  const std::vector<std::pair<shell::Point, const char*>> steps = {
      {{700, 20}, "emit_to island island-hover true"},
      {{700, 38}, nullptr},  // 6 below: still over
      {{700, 39}, "emit_to island island-hover false"},
      {{635, 10}, nullptr},
      {{636, 10}, "emit_to island island-hover true"},
  };
  for (const auto& [p, line] : steps) {
    shell_.set_cursor(p);
    hover.poll();
    const std::vector<std::string> want =
        line ? std::vector<std::string>{line} : std::vector<std::string>{};
    EXPECT_EQ(record(), want) << p.x << "," << p.y;
  }
  // No command ran here: the polls themselves noted the application in front as the one to return
  // to.
  EXPECT_EQ(state_->previous_app()->id, "org.gnome.TextEditor");

  // Hidden: the state resets silently; shown again under the pointer, "true" follows.
  set_island_visible(shell_, false);
  hover.poll();
  record();
  set_island_visible(shell_, true);
  record();
  hover.poll();
  EXPECT_EQ(record(), (std::vector<std::string>{"emit_to island island-hover true"}));
}

}  // namespace
}  // namespace vorlix::test_support
