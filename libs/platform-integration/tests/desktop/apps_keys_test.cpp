// The front application, activation, synthesised keys and the key tap against a real X server
// with openbox, test windows of their own and xdotool.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

#include "helpers.hpp"
#include "platform_integration/error.hpp"
#include "x11/apps.hpp"
#include "x11/key_tap.hpp"
#include "x11/keys.hpp"

namespace platform_integration::x11 {
namespace {

using namespace std::chrono_literals;
using testing::run;
using testing::TestWindow;
using testing::wait_until;

// An installed desktop entry for the test windows of class "VorlixEditor", in a data folder of
// the test's own, set before GIO first reads the environment.
const bool entries_installed = [] {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("vorlix-x11-data-" + std::to_string(getpid()));
  std::filesystem::create_directories(home / "applications");
  std::ofstream(home / "applications" / "org.example.Editor.desktop")
      << "[Desktop Entry]\nType=Application\nName=Example Editor\nExec=true\n"
         "StartupWMClass=VorlixEditor\n";
  setenv("XDG_DATA_HOME", home.c_str(), 1);
  return true;
}();

std::vector<KeySym> presses_of(TestWindow& window, KeySym sym, std::vector<unsigned>* states) {
  std::vector<KeySym> out;
  for (const TestWindow::Press& p : window.presses()) {
    if (p.sym != sym) continue;
    out.push_back(p.sym);
    states->push_back(p.state & (ShiftMask | ControlMask | Mod1Mask | Mod4Mask));
  }
  return out;
}

TEST(AppsTest, FrontApplicationComesFromTheActiveWindowAndItsDesktopEntry) {
  X11Apps apps(display_name());
  TestWindow editor("editor", "VorlixEditor", 4242);
  TestWindow plain("plain", "PlainThing", 4343);

  // The window manager may hand a window the focus as it first shows it, and may report a
  // window active a moment before it shows: both windows are shown first, and the answer is
  // awaited.
  auto front_becomes = [&](const FrontApp& want) {
    return wait_until([&] { return apps.front() == want; });
  };
  ASSERT_TRUE(plain.focus());
  ASSERT_TRUE(editor.focus());
  EXPECT_TRUE(front_becomes(FrontApp{"org.example.Editor", "Example Editor", 4242}));
  ASSERT_TRUE(plain.focus());
  EXPECT_TRUE(front_becomes(FrontApp{"PlainThing", "PlainThing", 4343}));

  EXPECT_TRUE(apps.activate("org.example.Editor"));
  EXPECT_TRUE(wait_until([&] { return testing::active_window() == editor.id(); }));
  EXPECT_FALSE(apps.activate("org.example.Missing"));
  EXPECT_FALSE(apps.activate(""));
}

TEST(AppsTest, AVanishedActiveWindowIsNoFrontApplication) {
  X11Apps apps(display_name());
  {
    TestWindow gone("gone", "Gone", 1);
    ASSERT_TRUE(gone.focus());
    ASSERT_TRUE(wait_until([&] { return apps.front().has_value(); }));
  }
  // The window manager may keep the dead window's id; either way there is no front application.
  EXPECT_TRUE(wait_until([&] { return !apps.front(); }));
}

// A copy is judged by the application in front when it was made: asked right after each switch,
// with no time for the window manager's notice to arrive, the answer already names the window
// switched to.
TEST(AppsTest, FrontApplicationNowNamesTheWindowJustSwitchedTo) {
  X11Apps apps(display_name());
  TestWindow editor("editor", "VorlixEditor", 4242);
  TestWindow plain("plain", "PlainThing", 4343);
  const FrontApp editor_app{"org.example.Editor", "Example Editor", 4242};
  const FrontApp plain_app{"PlainThing", "PlainThing", 4343};
  // Both shown and focused once first: the window manager may give a window the focus as it
  // first shows it.
  ASSERT_TRUE(plain.focus());
  ASSERT_TRUE(editor.focus());
  for (int i = 0; i < 20; ++i) {
    const bool to_plain = i % 2 == 0;
    ASSERT_TRUE((to_plain ? plain : editor).focus()) << "switch " << i;
    EXPECT_EQ(apps.front_now(), to_plain ? plain_app : editor_app) << "switch " << i;
  }
}

// The key tap asks on every Control+V while the keyboard waits for its answer: the answer comes
// from what the program already knows, even while the server serves another client alone.
TEST(AppsTest, FrontApplicationAnswersWhileAnotherClientGrabsTheServer) {
  X11Apps apps(display_name());
  TestWindow editor("editor", "VorlixEditor", 4242);
  ASSERT_TRUE(editor.focus());
  const FrontApp editor_app{"org.example.Editor", "Example Editor", 4242};
  ASSERT_TRUE(wait_until([&] { return apps.front() == editor_app; }));

  Display* grabber = XOpenDisplay(display_name().c_str());
  ASSERT_NE(grabber, nullptr);
  XGrabServer(grabber);
  XSync(grabber, False);
  auto answer = std::async(std::launch::async, [&] { return apps.front(); });
  const bool answered = answer.wait_for(30s) == std::future_status::ready;
  XUngrabServer(grabber);
  XCloseDisplay(grabber);
  ASSERT_TRUE(answered);
  EXPECT_EQ(answer.get(), editor_app);
}

TEST(KeysTest, ControlVArrivesWithControlOnlyAndTerminalsGetControlShiftV) {
  Posts posts;
  XTestKeys keys(display_name(), posts);
  const KeyChord paste{Key::V, {.control = true}};
  struct Case {
    const char* res_name;
    const char* res_class;
    unsigned expected_state;
  };
  for (const Case& c : {Case{"editor", "VorlixEditor", ControlMask},
                        Case{"xterm", "XTerm", ControlMask | ShiftMask},
                        Case{"kitty", "kitty", ControlMask | ShiftMask}}) {
    SCOPED_TRACE(c.res_class);
    TestWindow window(c.res_name, c.res_class, 1);
    ASSERT_TRUE(window.focus());
    keys.press(paste);
    std::vector<unsigned> states;
    EXPECT_TRUE(wait_until([&] { return !presses_of(window, XK_v, &states).empty(); }));
    std::this_thread::sleep_for(30ms);
    states.clear();
    EXPECT_EQ(presses_of(window, XK_v, &states).size(), 1u);
    EXPECT_THAT(states, ::testing::ElementsAre(c.expected_state));
  }

  // A Shift the user holds does not reach the chord.
  TestWindow window("editor", "VorlixEditor", 1);
  ASSERT_TRUE(window.focus());
  ASSERT_EQ(run({"xdotool", "keydown", "shift"}).status, 0);
  keys.press(paste);
  ASSERT_EQ(run({"xdotool", "keyup", "shift"}).status, 0);
  std::vector<unsigned> states;
  EXPECT_TRUE(wait_until([&] { return !presses_of(window, XK_v, &states).empty(); }));
  EXPECT_THAT(states, ::testing::ElementsAre(ControlMask));
}

class KeyTapTest : public ::testing::Test {
 protected:
  KeyTapTest() : keys(display_name(), posts), tap(display_name(), posts) {}

  std::vector<KeyEvent> seen() {
    std::lock_guard lock(mutex);
    return events;
  }
  bool saw(const KeyChord& chord, bool synthetic) {
    for (const KeyEvent& e : seen()) {
      if (e.chord == chord && e.synthetic == synthetic) return true;
    }
    return false;
  }
  void start() {
    tap.start([this](const KeyEvent& e) {
      std::lock_guard lock(mutex);
      events.push_back(e);
      return swallow.load();
    });
  }

  Posts posts;
  XTestKeys keys;
  X11KeyTap tap;
  std::mutex mutex;
  std::vector<KeyEvent> events;
  std::atomic<bool> swallow{false};
};

TEST_F(KeyTapTest, SeesOtherProgramsKeysAndMarksOurOwn) {
  start();
  const KeyChord undo{Key::Z, {.control = true}};
  ASSERT_EQ(run({"xdotool", "key", "ctrl+z"}).status, 0);
  EXPECT_TRUE(wait_until([&] { return saw(undo, false); }));
  keys.press(undo);
  EXPECT_TRUE(wait_until([&] { return saw(undo, true); }));
  std::this_thread::sleep_for(50ms);
  int user = 0;
  for (const KeyEvent& e : seen()) user += e.chord == undo && !e.synthetic ? 1 : 0;
  EXPECT_EQ(user, 1);  // our own press was not taken for the user's
  EXPECT_THROW(start(), PlatformError);
}

TEST_F(KeyTapTest, SwallowsAGrabbedChordOrReplaysItToTheApplication) {
  const KeyChord paste{Key::V, {.control = true}};
  tap.set_swallowable({paste});
  start();
  TestWindow window("editor", "VorlixEditor", 1);
  ASSERT_TRUE(window.focus());
  std::vector<unsigned> states;

  swallow = true;
  ASSERT_EQ(run({"xdotool", "key", "ctrl+v"}).status, 0);
  EXPECT_TRUE(wait_until([&] { return saw(paste, false); }));
  std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(presses_of(window, XK_v, &states).empty());

  swallow = false;
  ASSERT_EQ(run({"xdotool", "key", "ctrl+v"}).status, 0);
  EXPECT_TRUE(wait_until([&] { return !presses_of(window, XK_v, &states).empty(); }));
  EXPECT_THAT(states, ::testing::ElementsAre(ControlMask));

  // Our own paste is never swallowed, and reported as ours.
  swallow = true;
  states.clear();
  keys.press(paste);
  EXPECT_TRUE(wait_until([&] { return presses_of(window, XK_v, &states).size() == 2; }));
  EXPECT_TRUE(saw(paste, true));
}

TEST_F(KeyTapTest, AChordHeldByAnotherProgramCannotBeSwallowed) {
  Display* other = XOpenDisplay(nullptr);
  const KeyCode z = XKeysymToKeycode(other, XK_z);
  XGrabKey(other, z, ControlMask, DefaultRootWindow(other), False, GrabModeAsync, GrabModeAsync);
  XSync(other, False);
  start();
  try {
    tap.set_swallowable({KeyChord{Key::Z, {.control = true}}});
    ADD_FAILURE() << "grabbed";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), PlatformError::Kind::Failed);
  }
  tap.set_swallowable({KeyChord{Key::V, {.control = true}}});  // others still work
  XCloseDisplay(other);
}

TEST(PermissionTest, XTestAndXInput2ArePresent) {
  Connection conn(display_name());
  const InputSupport support = input_support(conn.get());
  EXPECT_TRUE(support.xtest);
  EXPECT_TRUE(support.xinput2);
}

}  // namespace
}  // namespace platform_integration::x11
