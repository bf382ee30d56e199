/*
 * Drives paste key handling on a fake desktop: user key presses go through the installed key tap
 * into the handler, which passes or swallows them, and the effects are read back from shell calls,
 * list calls, the previous application and the last paste record. Recording runs as a spawned
 * task, so a test has to drain the spawner queue after a press before it looks at the record. That
 * record is shared by the whole process, hence the fixture clears it before and after. Tests
 * without the fixture cover caret lookup, the wait for permission before the tap starts, and the
 * measuring of pasted text.
 */
#include "paste/key_handler.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fixture.hpp"
#include "platform_integration/fake/platform.hpp"
#include "shell/headless/headless_shell.hpp"

namespace vorlix {
namespace {

namespace pi = platform_integration;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const pi::FrontApp kEditor{"org.gnome.TextEditor", "Text Editor", 4242};
const pi::KeyChord kCtrlV = paste::kPasteChord;

// Stands in for the list window and logs the calls it gets. `show` and `hide` leave `open` alone,
// so the test alone decides what `is_open` tells the handler.
class FakePasteList final : public paste::PasteList {
 public:
  bool is_open() const override { return open; }
  void show(std::optional<pi::Rect> at) override {
    // Coordinates are cut to whole numbers, so an entry reads "show 132,100"; a bare "show" means
    // that no rectangle was given.
    calls.push_back(at ? "show " + std::to_string(int(at->x)) + "," + std::to_string(int(at->y))
                       : "show");
  }
  void hide() override { calls.push_back("hide"); }

  bool open = false;
  std::vector<std::string> calls;
};

class KeyHandlerTest : public ::testing::Test {
 protected:
  // The tap start is queued by the spawner, so it takes `run_all` to install the tap. Draining
  // here also leaves the queue empty, which lets a test count only the tasks its own key presses
  // started.
  KeyHandlerTest() {
    paste::set_last_paste(std::nullopt);
    paste::start_key_tap(handler_, fake_.platform());
    fake_.spawner.run_all();
  }
  ~KeyHandlerTest() override { paste::set_last_paste(std::nullopt); }

  void set_after_paste(const std::string& mode) {
    Settings s = state_->settings();
    s.after_paste = mode;
    state_->replace_settings(s);
  }

  test_support::TempDir dir_;
  shell::HeadlessShell shell_;
  pi::fake::FakePlatform fake_{pi::fake::FakeClock::Mode::Advance,
                               pi::fake::FakeSpawner::Mode::Queue};
  std::shared_ptr<AppState> state_ = test_support::make_state(dir_);
  FakePasteList list_;
  // Declared last because its initialiser uses `state_`, `shell_`, `fake_` and `list_`, and
  // members are built in declaration order.
  std::shared_ptr<paste::KeyHandler> handler_ =
      std::make_shared<paste::KeyHandler>(state_, shell_, fake_.platform(), list_);
};

TEST_F(KeyHandlerTest, DecisionTable) {
  // Taken from the default settings, so the case follows changes to that list as long as it is not
  // empty.
  const std::string excluded = Settings{}.excluded_apps.front();
  struct Case {
    std::string name;
    std::string after_paste;
    std::optional<pi::FrontApp> front;
    pi::KeyChord chord;
    bool repeat;
    bool list_open;
    bool delivered;
    std::vector<std::string> shell;
    std::vector<std::string> list;
    bool records;  // the previous application is set and a recording thread started
  };
  const pi::KeyChord shift_v{pi::Key::V, {.shift = true, .control = true}};
  const pi::KeyChord alt_v{pi::Key::V, {.control = true, .alt = true}};
  const pi::KeyChord letter{pi::Key::Z, {}};
  const std::vector<Case> cases = {
      {"list mode pastes and records", "list", kEditor, kCtrlV, false, false, true, {}, {}, true},
      {"open mode swallows and opens",
       "open",
       kEditor,
       kCtrlV,
       false,
       false,
       false,
       {"show main", "emit picker-opened null"},
       {},
       false},
      {"off does nothing", "off", kEditor, kCtrlV, false, false, true, {}, {}, false},
      {"held-down paste repeats pass", "open", kEditor, kCtrlV, true, true, true, {}, {}, false},
      {"other chords are no paste", "open", kEditor, shift_v, false, false, true, {}, {}, false},
      {"other keys hide the list", "list", kEditor, letter, false, true, true, {}, {"hide"}, false},
      {"a chord with Alt hides it too",
       "list",
       kEditor,
       alt_v,
       false,
       true,
       true,
       {},
       {"hide"},
       false},
      {"repeats leave the list", "list", kEditor, letter, true, true, true, {}, {}, false},
      {"own windows",
       "open",
       pi::FrontApp{std::string(kAppId), "VORLIX", 1},
       kCtrlV,
       false,
       false,
       true,
       {},
       {},
       false},
      {"excluded application",
       "open",
       pi::FrontApp{excluded, "Vault", 7},
       kCtrlV,
       false,
       false,
       true,
       {},
       {},
       false},
      {"no front application", "open", std::nullopt, kCtrlV, false, false, true, {}, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_after_paste(c.after_paste);
    fake_.desktop.set_front(c.front);
    list_.open = c.list_open;
    list_.calls.clear();
    shell_.clear_calls();
    // A marker value: a case that must not record has to leave "none" in place, while a recording
    // one replaces it with the editor's id.
    state_->set_previous_app({"none", "none"});

    EXPECT_EQ(fake_.desktop.user_press(c.chord, c.repeat), c.delivered);
    EXPECT_EQ(shell_.calls(), c.shell);
    EXPECT_EQ(list_.calls, c.list);
    EXPECT_EQ(state_->previous_app()->id, c.records ? kEditor.app_id : "none");
    // The count is the number of queued tasks just run: one for a recorded paste, none otherwise.
    // The call also empties the queue for the next case.
    EXPECT_EQ(fake_.spawner.run_all(), c.records ? 1u : 0u);
  }
}

TEST_F(KeyHandlerTest, OpenModeGoesThroughThePickerWhenThereIsOne) {
  set_after_paste("open");
  fake_.desktop.set_front(kEditor);
  // With a picker set, the handler calls it instead of showing the main window and emitting
  // picker-opened, so the log holds this one note and nothing else.
  handler_->set_picker([this] { shell_.note("open_picker"); });
  EXPECT_FALSE(fake_.desktop.user_press(kCtrlV, false));  // swallowed
  EXPECT_THAT(shell_.calls(), ElementsAre("open_picker"));
}

TEST_F(KeyHandlerTest, OwnKeysAndMissingStateNeverReachTheTable) {
  set_after_paste("open");
  fake_.desktop.set_front(kEditor);
  // Sent through the platform's key sender rather than `user_press`. In open mode a user's
  // Control+V would leave shell calls, so an empty log shows that the program's own paste was not
  // taken for one.
  fake_.desktop.keys().press(kCtrlV);  // our own paste
  EXPECT_THAT(shell_.calls(), IsEmpty());

  // Before the state exists every key passes.
  paste::KeyHandler early({}, shell_, fake_.platform(), list_);
  // Mind the opposite senses: false from `handle` lets the key pass, while false from `user_press`
  // says it was swallowed.
  EXPECT_FALSE(early.handle(pi::KeyEvent{kCtrlV}));
  EXPECT_THAT(shell_.calls(), IsEmpty());
}

TEST_F(KeyHandlerTest, ListModeRecordsThePasteAndShowsTheListAtTheCaret) {
  // No mode is set here, so the test relies on list mode being the default.
  fake_.desktop.set_front(kEditor);
  fake_.desktop.set_document(kEditor.app_id, {"xy", {2, 0}});
  fake_.desktop.external_copy(pi::Offer{}.add(pi::kPlainText, "a\u00e9\U0001F600"));

  EXPECT_TRUE(fake_.desktop.user_press(kCtrlV));
  fake_.spawner.run_all();
  ASSERT_TRUE(paste::last_paste());
  const paste::LastPaste p = *paste::last_paste();
  // The two counts use different units. The caret is in code points, 2 before the paste plus 3
  // pasted, while the length is in UTF-16 units, 1 + 1 + 2, because the emoji takes a surrogate
  // pair.
  EXPECT_EQ(p.caret, 5);
  EXPECT_EQ(p.length, 4u);
  EXPECT_EQ(p.chars, 3u);
  EXPECT_EQ(p.graphemes, 3u);
  EXPECT_EQ(p.sha256.size(), 64u);
  EXPECT_THAT(list_.calls, ElementsAre("show 132,100"));  // the box of the emoji

  // A paste without text clears the record; an element without geometry leaves the list to
  // the pointer.
  fake_.desktop.external_copy(pi::Offer{}.add(pi::kPng, "png"));
  EXPECT_TRUE(fake_.desktop.user_press(kCtrlV));
  fake_.spawner.run_all();
  EXPECT_EQ(paste::last_paste(), std::nullopt);
  fake_.desktop.set_document(kEditor.app_id, {"", {0, 0}, true, false});
  fake_.desktop.external_copy(pi::Offer{}.add(pi::kPlainText, "q"));
  EXPECT_TRUE(fake_.desktop.user_press(kCtrlV));
  fake_.spawner.run_all();
  EXPECT_EQ(paste::last_paste()->caret, 1);
  EXPECT_THAT(list_.calls, ElementsAre("show 132,100", "show 132,100", "show"));
}

TEST(CaretInfoTest, BoundsOfTheCharacterBeforeTheCaret) {
  pi::fake::FakePlatform fake;
  const pi::Platform p = fake.platform();
  fake.desktop.set_front(kEditor);
  EXPECT_EQ(paste::caret_info(p.permission, p.accessibility), std::nullopt);
  EXPECT_FALSE(paste::focused_text_element(p.accessibility));

  fake.desktop.set_document(kEditor.app_id, {"abc", {1, 1}});
  std::optional<paste::CaretInfo> info = paste::caret_info(p.permission, p.accessibility);
  ASSERT_TRUE(info);
  // The selection starts at 1 and is 1 long; the caret is taken as its end, 1 + 1 = 2.
  EXPECT_EQ(info->caret, 2);
  // The character before the caret has index 1, and the fake lays out boxes 8 wide from x 100,
  // giving 100 + 8 = 108. In the same way caret 5 in the list test gives 100 + 4 * 8 = 132.
  EXPECT_EQ(info->bounds, (pi::Rect{108, 100, 8, 16}));
  // At the start the caret's own box is asked for.
  fake.desktop.set_document(kEditor.app_id, {"abc", {0, 0}});
  info = paste::caret_info(p.permission, p.accessibility);
  EXPECT_EQ(info->caret, 0);
  // A box at the origin is what broken elements answer.
  fake.desktop.set_document(kEditor.app_id, {"abc", {1, 0}, true, true, 0, 0});
  // The caret info itself must still exist; only its box is dropped.
  EXPECT_EQ(paste::caret_info(p.permission, p.accessibility)->bounds, std::nullopt);
  fake.desktop.set_trusted(false);
  EXPECT_EQ(paste::caret_info(p.permission, p.accessibility), std::nullopt);
}

TEST(KeyTapStartTest, WaitsForThePermissionThenStarts) {
  pi::fake::FakePlatform fake;
  fake.desktop.set_trusted(false);
  struct LaterPermission final : pi::Permission {
    pi::fake::FakeDesktop* desktop;
    int asks = 0;
    bool trusted() override {
      // The third question is the first one answered with yes, and it makes the desktop trusted at
      // the same moment so that both agree.
      if (++asks == 3) desktop->set_trusted(true);
      return asks >= 3;
    }
  } permission;
  permission.desktop = &fake.desktop;
  const pi::Platform f = fake.platform();
  const pi::Platform p{f.clipboard, f.apps,    f.keys,     f.key_tap, f.accessibility,
                       permission,  f.secrets, f.launcher, f.clock,   f.spawner};
  test_support::TempDir dir;
  shell::HeadlessShell shell;
  FakePasteList list;
  paste::start_key_tap(
      std::make_shared<paste::KeyHandler>(test_support::make_state(dir), shell, p, list), p);
  EXPECT_TRUE(fake.desktop.tap_started());
  // The first two questions fail and are each followed by a wait; the third succeeds, so there are
  // two sleeps and not three.
  EXPECT_THAT(fake.log.lines({pi::fake::Event::Kind::Sleep}),
              ElementsAre("sleep 3000", "sleep 3000"));
  EXPECT_THAT(fake.desktop.swallowable(), ElementsAre(kCtrlV));
}

TEST(MeasurePasteTest, CountsUnitsCodePointsAndClusters) {
  struct Case {
    std::string text;
    std::uint64_t length, chars, graphemes;
  };
  // In the family sequence three emoji take 2 units each and two joiners take 1 each: 8 units, 5
  // code points, 1 cluster.
  const std::vector<Case> cases = {
      {"abc", 3, 3, 3},
      {"e\u0301", 2, 2, 1},                                     // e + combining acute
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", 8, 5, 1},  // family sequence
      {"\U0001F1E9\U0001F1EA", 4, 2, 1},                        // flag
      {"a\r\nb", 4, 4, 3},                                      // CRLF is one cluster
  };
  for (const Case& c : cases) {
    const paste::LastPaste p = paste::measure_paste(c.text, 7);
    EXPECT_EQ(p.length, c.length) << c.text;
    EXPECT_EQ(p.chars, c.chars) << c.text;
    EXPECT_EQ(p.graphemes, c.graphemes) << c.text;
  }
  // A fixed digest notices a change of hash or of hex format, which comparing two results of the
  // same function would not.
  EXPECT_EQ(paste::measure_paste("secret", 1).sha256,
            "2bb80d537b1da3e38bd30361aa855686bde0eacd7162fef6a25fe97bf527a25b");
  EXPECT_NE(paste::measure_paste("secret", 1).sha256, paste::measure_paste("Secret", 1).sha256);
}

}  // namespace
}  // namespace vorlix
