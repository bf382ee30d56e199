/*
 * Checks which window calls the palette makes, and in what order, when it is shown, when the
 * picker opens and when a theme is applied. The headless shell records each call as a line of text
 * and the fake platform says which application is in front. The tests compare the whole recorded
 * list, so an extra, missing or reordered call fails them.
 */
#include "app/palette.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "fixture.hpp"
#include "platform_integration/fake/platform.hpp"
#include "shell/headless/headless_shell.hpp"

namespace vorlix {
namespace {

using ::testing::ElementsAre;
namespace pi = platform_integration;

class PaletteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Settings s;
    // Island mode is off at the start, so a test has to turn it on through set_island.
    s.island = false;
    state_ = test_support::make_state(dir_, s);
    palette_.set_state(state_);
  }
  void set_island(bool on) {
    Settings s = state_->settings();
    s.island = on;
    state_->replace_settings(s);
  }

  test_support::TempDir dir_;
  std::shared_ptr<AppState> state_;
  pi::fake::FakePlatform fake_;
  shell::HeadlessShell shell_;
  // Declared last because its initializer uses shell_ and fake_: members are built in declaration
  // order and destroyed in reverse.
  Palette palette_{shell_, fake_.desktop.apps()};
};

TEST_F(PaletteTest, ShowsFocusesAndRecordsTheAppInFront) {
  fake_.desktop.set_front(pi::FrontApp{"org.example.Editor", "Editor", 0});
  palette_.show_window();
  EXPECT_THAT(shell_.calls(), ElementsAre("hide peek", "show main", "unminimize main", "focus main",
                                          "emit palette-shown null"));
  EXPECT_EQ(state_->previous_app(), (AppRecord{"org.example.Editor", "Editor"}));

  // The program itself in front leaves the previous application as it was.
  fake_.desktop.set_front(pi::FrontApp{"app.vorlix.desktop", "VORLIX", 0});
  palette_.show_window();
  EXPECT_EQ(state_->previous_app(), (AppRecord{"org.example.Editor", "Editor"}));
}

TEST_F(PaletteTest, WithoutMainNothingHappens) {
  shell_.remove_window(shell::kMain);
  fake_.desktop.set_front(pi::FrontApp{"org.example.Editor", "Editor", 0});
  palette_.open_picker();
  // The event is still emitted, but without the main window nothing is shown or hidden, not even
  // the peek window, and the application in front is not recorded.
  EXPECT_THAT(shell_.calls(), ElementsAre("emit picker-opened null"));
  EXPECT_EQ(state_->previous_app(), std::nullopt);
}

TEST_F(PaletteTest, IslandModeHidesMainAndOpensTheIsland) {
  set_island(true);
  // The opener writes its note into the shell's own call list, so the test can check that it runs
  // after main is hidden.
  palette_.set_island_opener([this] { shell_.note("open island"); });
  palette_.show_window();
  EXPECT_THAT(shell_.calls(), ElementsAre("hide peek", "hide main", "open island"));

  shell_.clear_calls();
  shell_.remove_window(shell::kIsland);  // island mode needs the window
  // The setting is still on, so the answer false comes from the missing window alone, and
  // show_window falls back to main.
  EXPECT_FALSE(palette_.ui_in_island());
  palette_.show_window();
  EXPECT_THAT(shell_.calls(), ElementsAre("hide peek", "show main", "unminimize main", "focus main",
                                          "emit palette-shown null"));
}

TEST_F(PaletteTest, FromAnotherThreadRunsOnTheMainThread) {
  std::thread([this] { palette_.open_picker(); }).join();
  // The thread has already been joined, so an empty list means the work was queued, not that it is
  // merely late.
  EXPECT_TRUE(shell_.calls().empty());
  shell_.run_pending();
  EXPECT_THAT(shell_.calls(), ElementsAre("hide peek", "show main", "unminimize main", "focus main",
                                          "emit palette-shown null", "emit picker-opened null"));
}

// Matching is by the exact text: a capital letter, a trailing space or an empty string all give
// System.
TEST(Theme, OnlyExactLightAndDark) {
  struct Case {
    const char* theme;
    shell::Appearance want;
  };
  for (const Case& c :
       {Case{"light", shell::Appearance::Light}, Case{"dark", shell::Appearance::Dark},
        Case{"Dark", shell::Appearance::System}, Case{"system", shell::Appearance::System},
        Case{"", shell::Appearance::System}, Case{"dark ", shell::Appearance::System}}) {
    EXPECT_EQ(appearance_for_theme(c.theme), c.want) << c.theme;
  }
  // This shell is built with the main window alone, and the expected list holds one appearance
  // call for it.
  shell::HeadlessShell shell({std::string(shell::kMain)});
  pi::fake::FakePlatform fake;
  Palette palette(shell, fake.desktop.apps());
  palette.apply_theme("dark");
  EXPECT_THAT(shell.calls(), ElementsAre("appearance main dark"));
}

}  // namespace
}  // namespace vorlix
