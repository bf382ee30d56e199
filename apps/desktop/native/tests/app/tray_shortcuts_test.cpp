#include <gtest/gtest.h>

#include "app/shortcuts.hpp"
#include "app/tray.hpp"
#include "commands_fixture.hpp"

namespace vorlix::test_support {
namespace {

std::string texts(const std::vector<shell::TrayEntry>& entries) {
  std::string out;
  for (const shell::TrayEntry& e : entries) out += (e.id.empty() ? "-" : e.id + ":" + e.text) + "|";
  return out;
}

TEST(TrayTexts, BothLanguagesBothStates) {
  EXPECT_EQ(
      texts(tray_menu(false, false)),
      "open:Open VORLIX|pause:Pause Clipboard History|-|settings:Settings…|quit:Quit VORLIX|");
  EXPECT_EQ(texts(tray_menu(true, false)),
            "open:Open VORLIX|pause:Resume Clipboard History|-|"
            "settings:Settings…|quit:Quit VORLIX|");
  EXPECT_EQ(texts(tray_menu(false, true)),
            "open:VORLIX öffnen|pause:Ablage-Verlauf pausieren|-|"
            "settings:Einstellungen…|quit:VORLIX beenden|");
  EXPECT_EQ(texts(tray_menu(true, true)),
            "open:VORLIX öffnen|pause:Ablage-Verlauf fortsetzen|-|"
            "settings:Einstellungen…|quit:VORLIX beenden|");
  EXPECT_EQ(tray_title(false, false), "VORLIX");
  EXPECT_EQ(tray_title(false, true), "VORLIX");
  EXPECT_EQ(tray_title(true, false), "VORLIX – paused");
  EXPECT_EQ(tray_title(true, true), "VORLIX – pausiert");
}

class ShellAppTest : public CommandTest {
 protected:
  ShellAppTest() {
    palette_.set_state(state_);
    tray_.set_state(state_);
  }
  std::vector<std::string> record() {
    std::vector<std::string> lines = shell_.calls();
    shell_.clear_calls();
    return lines;
  }
  Palette palette_{shell_, fake_.desktop.apps()};
  Tray tray_{shell_, palette_};
};

TEST_F(ShellAppTest, PauseTwiceReturnsToTheStart) {
  tray_.on_menu("pause");
  EXPECT_TRUE(state_->paused.load());
  tray_.on_menu("pause");
  EXPECT_FALSE(state_->paused.load());
  EXPECT_EQ(record(),
            (std::vector<std::string>{"tray_menu open:Open VORLIX|pause:Resume Clipboard History|-|"
                                      "settings:Settings…|quit:Quit VORLIX",
                                      "tray_tooltip VORLIX – paused", "emit monitor-changed true",
                                      "tray_menu open:Open VORLIX|pause:Pause Clipboard History|-|"
                                      "settings:Settings…|quit:Quit VORLIX",
                                      "tray_tooltip VORLIX", "emit monitor-changed false"}));

  Settings german = state_->settings();
  german.language = "de";
  state_->replace_settings(german);
  tray_.update(true);
  EXPECT_EQ(record().back(), "tray_tooltip VORLIX – pausiert");
}

TEST_F(ShellAppTest, TrayEntriesOpenNavigateAndQuit) {
  tray_.on_menu("settings");
  const std::vector<std::string> lines = record();
  EXPECT_EQ(lines.back(), "emit navigate \"settings\"");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "focus main"), lines.end());
  tray_.on_menu("nonsense");
  EXPECT_EQ(record(), std::vector<std::string>{});
  tray_.on_menu("quit");
  shell_.run_pending();
  EXPECT_EQ(shell_.exit_code(), 0);
}

TEST_F(ShellAppTest, RegisterShortcutsNamesTheRefusedOne) {
  Settings s = state_->settings();
  auto none = [](shell::KeyState) {};
  register_shortcuts(shell_, s, none, none);
  EXPECT_EQ(shell_.shortcuts(),
            (std::vector<std::string>{"CommandOrControl+Alt+V", "CommandOrControl+Shift+V"}));

  s.queue_shortcut = "   ";
  register_shortcuts(shell_, s, none, none);
  EXPECT_EQ(shell_.shortcuts(), (std::vector<std::string>{"CommandOrControl+Shift+V"}));

  s.queue_shortcut = "Control+Alt+Q";
  shell_.refuse_shortcut("Control+Alt+Q", "taken");
  try {
    register_shortcuts(shell_, s, none, none);
    ADD_FAILURE() << "no error";
  } catch (const shell::ShellError& e) {
    EXPECT_STREQ(e.what(), "Control+Alt+Q: taken");
  }
  EXPECT_EQ(shell_.shortcuts(), (std::vector<std::string>{"CommandOrControl+Shift+V"}));

  s.shortcut = "Control+Alt+Q";
  EXPECT_THROW(register_shortcuts(shell_, s, none, none), shell::ShellError);
  EXPECT_EQ(shell_.shortcuts(), std::vector<std::string>{});

  shell_.fail_unregister("service gone");
  try {
    register_shortcuts(shell_, s, none, none);
    ADD_FAILURE() << "no error";
  } catch (const shell::ShellError& e) {
    EXPECT_STREQ(e.what(), "service gone");
  }
}

TEST_F(ShellAppTest, PaletteShortcutTogglesOnPressOnly) {
  toggle_palette(shell_, palette_, shell::KeyState::Released);
  EXPECT_EQ(record(), std::vector<std::string>{});

  toggle_palette(shell_, palette_, shell::KeyState::Pressed);  // hidden: shown
  EXPECT_EQ(record().back(), "emit palette-shown null");
  shell_.set_focused(std::string(shell::kMain));
  toggle_palette(shell_, palette_, shell::KeyState::Pressed);  // shown and focused: hidden
  EXPECT_EQ(record(), (std::vector<std::string>{"hide main"}));
  shell_.set_visible(shell::kMain, true);
  shell_.set_focused(std::nullopt);
  toggle_palette(shell_, palette_, shell::KeyState::Pressed);  // visible, not focused: shown
  EXPECT_EQ(record().back(), "emit palette-shown null");
}

TEST_F(ShellAppTest, PaletteShortcutInIslandMode) {
  palette_.set_island_opener([this] { shell_.note("open island"); });
  Settings s = state_->settings();
  s.island = true;
  state_->replace_settings(s);
  shell_.set_focused(std::string(shell::kIsland));
  toggle_palette(shell_, palette_, shell::KeyState::Pressed);
  EXPECT_EQ(record(), (std::vector<std::string>{"emit_to island island-collapse null"}));
  shell_.set_focused(std::nullopt);
  toggle_palette(shell_, palette_, shell::KeyState::Pressed);
  EXPECT_EQ(record().back(), "open island");
}

}  // namespace
}  // namespace vorlix::test_support
