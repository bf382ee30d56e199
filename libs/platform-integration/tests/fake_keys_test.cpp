#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform_integration/fake/platform.hpp"

namespace platform_integration::fake {
namespace {

using std::chrono::milliseconds;
using testing::ElementsAre;

const KeyChord kPaste{Key::V, {.control = true}};
const KeyChord kUndo{Key::Z, {.control = true}};
const KeyChord kShiftLeft{Key::Left, {.shift = true}};
const FrontApp kEditor{"org.example.Editor", "Editor", 41};
const FrontApp kTerminal{"org.example.Terminal", "Terminal", 42};

class FakeKeysTest : public testing::Test {
 protected:
  void start_tap(bool swallow_answer) {
    fake_.desktop.key_tap().start([this, swallow_answer](const KeyEvent& e) {
      seen_.push_back(e);
      return swallow_answer;
    });
  }
  Document editor() const { return *fake_.desktop.document(kEditor.app_id); }

  FakePlatform fake_;
  std::vector<KeyEvent> seen_;
};

TEST_F(FakeKeysTest, TapSeesEveryKeyAndSwallowsOnlyGrabbedUserChords) {
  fake_.desktop.set_front(kEditor);
  fake_.desktop.set_document(kEditor.app_id, {.text = "ab", .selection = {2, 0}});
  fake_.desktop.external_copy(Offer{}.add(kPlainText, "X"));
  start_tap(/*swallow_answer=*/true);

  // Not grabbed: the handler's answer is ignored and the key arrives.
  EXPECT_TRUE(fake_.desktop.user_press(kShiftLeft));
  // Grabbed: swallowed, the editor does not paste.
  fake_.desktop.key_tap().set_swallowable({kPaste});
  EXPECT_FALSE(fake_.desktop.user_press(kPaste));
  EXPECT_FALSE(fake_.desktop.user_press(kPaste, /*repeat=*/true));
  EXPECT_EQ(editor().text, "ab");
  // Our own press of the same chord is reported as synthetic and always arrives.
  fake_.desktop.keys().press(kPaste);
  EXPECT_EQ(editor().text, "aX");

  ASSERT_EQ(seen_.size(), 4u);
  EXPECT_EQ(seen_[0].chord, kShiftLeft);
  EXPECT_FALSE(seen_[0].synthetic);
  EXPECT_TRUE(seen_[2].repeat);
  EXPECT_TRUE(seen_[3].synthetic);
  EXPECT_THAT(fake_.log.lines(),
              ElementsAre("tap-start", "tap-swallow Control+V", "keys Control+V"));
}

TEST_F(FakeKeysTest, FailingHandlerLetsTheKeyThrough) {
  fake_.desktop.key_tap().set_swallowable({kPaste});
  fake_.desktop.key_tap().start([](const KeyEvent&) -> bool { throw std::runtime_error("x"); });
  EXPECT_TRUE(fake_.desktop.user_press(kPaste));
}

TEST_F(FakeKeysTest, WithoutTrustNothingIsPostedAndNoTapStarts) {
  fake_.desktop.set_trusted(false);
  EXPECT_FALSE(fake_.desktop.permission().trusted());
  for (auto attempt :
       {+[](FakeDesktop& d) { d.keys().press(kPaste); },
        +[](FakeDesktop& d) { d.key_tap().start([](const KeyEvent&) { return false; }); }}) {
    try {
      attempt(fake_.desktop);
      ADD_FAILURE() << "no error";
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.kind(), PlatformError::Kind::Denied);
    }
  }
  EXPECT_FALSE(fake_.desktop.tap_started());
  EXPECT_THAT(fake_.log.lines(), ElementsAre("keys Control+V (refused)", "tap-start (refused)"));
}

// The sequence that replaces the text just pasted, run against a text field.
TEST_F(FakeKeysTest, TextFieldReactsToPasteSelectionAndUndo) {
  fake_.desktop.set_front(kEditor);
  fake_.desktop.set_document(kEditor.app_id, {.text = "Grüße ", .selection = {6, 0}});
  Keys& keys = fake_.desktop.keys();
  Accessibility& ax = fake_.desktop.accessibility();

  fake_.desktop.external_copy(Offer{}.add(kPlainText, "a😀b"));
  keys.press(kPaste);
  EXPECT_EQ(editor().text, "Grüße a😀b");
  EXPECT_EQ(ax.selection(), (TextRange{9, 0}));  // code points, not bytes

  // Shift+Left once per character selects the paste; pasting again replaces it.
  for (int i = 0; i < 3; ++i) keys.press(kShiftLeft);
  EXPECT_EQ(ax.selection(), (TextRange{6, 3}));
  fake_.desktop.external_copy(Offer{}.add(kPlainText, "new"));
  keys.press(kPaste);
  EXPECT_EQ(editor().text, "Grüße new");

  // Undo takes back the last paste only; a range selection selects exactly.
  keys.press(kUndo);
  EXPECT_EQ(editor().text, "Grüße a😀b");
  EXPECT_EQ(ax.selection(), (TextRange{6, 3}));
  EXPECT_TRUE(ax.select({0, 5}));
  EXPECT_EQ(ax.selection(), (TextRange{0, 5}));
  EXPECT_FALSE(ax.select({8, 5}));  // past the end

  // Bounds: one 8×16 cell per character from the origin.
  EXPECT_EQ(ax.bounds({2, 3}), (Rect{116, 100, 24, 16}));
  EXPECT_EQ(ax.bounds({9, 0}), (Rect{172, 100, 0, 16}));
  EXPECT_EQ(ax.bounds({9, 1}), std::nullopt);

  // Another application in front has no focused text; a field that refuses selection says so.
  fake_.desktop.set_front(kTerminal);
  EXPECT_EQ(ax.selection(), std::nullopt);
  fake_.desktop.set_document(kTerminal.app_id, {.text = "$ ", .takes_selection = false});
  EXPECT_FALSE(ax.select({0, 1}));
  EXPECT_EQ(ax.text(), "$ ");
}

TEST_F(FakeKeysTest, ActivationReachesTheFrontOnlyWhenItsTimeHasCome) {
  Apps& apps = fake_.desktop.apps();
  fake_.desktop.set_front(kEditor);
  fake_.desktop.set_front(kTerminal);
  fake_.desktop.set_activation_delay(milliseconds(50));

  EXPECT_FALSE(apps.activate("org.example.Gone"));
  EXPECT_TRUE(apps.activate(kEditor.app_id));
  EXPECT_EQ(apps.front(), kTerminal);
  fake_.clock.sleep(milliseconds(40));
  EXPECT_EQ(apps.front(), kTerminal);
  fake_.clock.sleep(milliseconds(10));
  EXPECT_EQ(apps.front(), kEditor);

  fake_.desktop.refuse(Op::Activate);
  EXPECT_FALSE(apps.activate(kTerminal.app_id));
  fake_.desktop.quit(kEditor.app_id);
  EXPECT_EQ(apps.front(), std::nullopt);

  EXPECT_THAT(fake_.log.lines(),
              ElementsAre("activate org.example.Gone (not running)", "activate org.example.Editor",
                          "sleep 40", "sleep 10", "activate org.example.Terminal (refused)"));
}

}  // namespace
}  // namespace platform_integration::fake
