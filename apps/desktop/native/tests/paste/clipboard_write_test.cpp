/*
 * Tests the way from a history item to text arriving in another application, on a fake desktop
 * that records what is done to it. The writer first publishes an item or a text as a clipboard
 * offer, and paste_into_previous then hides the program's windows, activates the previous
 * application and presses Control+V. The clipboard's change count ties the two halves to the
 * capture side: a write has to be remembered as the program's own, and a failed one must not be.
 * The last tests check the key, activation and application identity helpers directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "capture_fixture.hpp"
#include "commands/args.hpp"
#include "image_tools/decode.hpp"
#include "paste/clipboard_write.hpp"
#include "paste/keystrokes.hpp"

namespace vorlix {
namespace {

namespace pi = platform_integration;
using clipboard_core::ClipItem;
using clipboard_core::ClipKind;
using test_support::CaptureHarness;
using test_support::text_offer;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The third value is the process id. Neither id is meant to be the test's own process, as both
// stand for other applications.
const pi::FrontApp kEditor{"org.gnome.TextEditor", "Text Editor", 4242};
const pi::FrontApp kTerminal{"org.gnome.Terminal", "Terminal", 4343};

ClipItem text_item(ClipKind kind, std::optional<std::string> text,
                   std::optional<std::string> html = std::nullopt) {
  ClipItem item;
  item.kind = kind;
  item.text = std::move(text);
  item.html = std::move(html);
  // has_html is a separate field, so it is derived here to agree with html.
  item.has_html = item.html.has_value();
  return item;
}

class WriterTest : public ::testing::Test {
 protected:
  // Returns the message of the CommandError that a write throws, or "no error" when it succeeds.
  // An exception of another type passes through and fails the test.
  std::string failure(const ClipItem& item) {
    try {
      h_.writer.write_item(item, false);
    } catch (const base::CommandError& e) {
      return e.what();
    }
    return "no error";
  }

  CaptureHarness h_;
};

TEST_F(WriterTest, EachKindGoesOnTheClipboardAndIsRememberedAsOurs) {
  struct Case {
    std::string name;
    ClipItem item;
    bool plain;
    pi::Offer expected;
  };
  // The same rich item is written twice below: with its HTML beside the text, and with plain set,
  // where the HTML must be left out.
  const ClipItem rich = text_item(ClipKind::Rich, "bold", "<b>bold</b>");
  ClipItem files = text_item(ClipKind::Files, std::nullopt);
  files.files = {h_.dir.path()};
  // The cases share one harness, so each write replaces the offer of the one before. A text item
  // without a text still publishes an empty string, and files are expected under their canonical
  // path, since the temporary folder may itself be reached through a link.
  const std::vector<Case> cases = {
      {"rich with its html", rich, false,
       pi::Offer{}.add(pi::kHtml, paste::html_document("<b>bold</b>")).add(pi::kPlainText, "bold")},
      {"rich as plain text", rich, true, text_offer("bold")},
      {"url", text_item(ClipKind::Url, "https://example.com"), false,
       text_offer("https://example.com")},
      {"text without a text", text_item(ClipKind::Text, std::nullopt), false, text_offer("")},
      {"files", files, false,
       pi::Offer{}.add(pi::kFileUrls, capture::file_url_list(
                                          {std::filesystem::canonical(h_.dir.path()).string()}))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    h_.writer.write_item(c.item, c.plain);
    EXPECT_EQ(h_.fake.desktop.offer(), c.expected);
    EXPECT_TRUE(h_.fake.desktop.clipboard().own_change(h_.fake.desktop.clipboard().change_count()));
  }
  h_.writer.write_text("snippet");
  EXPECT_EQ(h_.fake.desktop.offer(), text_offer("snippet"));
  // Five cases and this snippet make six writes, each raising the change count by one from zero,
  // so the snippet is change 6.
  EXPECT_TRUE(h_.fake.desktop.clipboard().own_change(6));
}

TEST_F(WriterTest, ImageEntryIsReadFromItsFile) {
  const std::string png_path = h_.state->images_dir + "/a.png";
  test_support::write_file(png_path, test_support::png_of(6, 4, 200));
  ClipItem image = text_item(ClipKind::Image, std::nullopt);
  image.image = clipboard_core::ClipImage{png_path, "", 6, 4, 0, "a"};
  h_.writer.write_item(image, false);
  const pi::Offer offer = h_.fake.desktop.offer();
  const std::string* png = offer.find(pi::kPng);
  ASSERT_NE(png, nullptr);
  // The picture is decoded and compared by size and first byte, so the test does not depend on how
  // the PNG was encoded. Converting to RGBA first makes that byte the red value of the first
  // pixel, 200 as given to png_of.
  const image_tools::Image decoded = image_tools::to_rgba(
      image_tools::decode({reinterpret_cast<const std::uint8_t*>(png->data()), png->size()}).image);
  EXPECT_EQ(decoded.width, 6u);
  EXPECT_EQ(decoded.pixels.front(), 200);
  EXPECT_TRUE(h_.fake.desktop.clipboard().own_change(1));
}

// The clipboard starts with another program's copy. After all the failures it must still hold
// "before", and that change must not be taken for one of ours.
TEST_F(WriterTest, FailedWritesKeepClipboardAndOwnCount) {
  h_.fake.desktop.external_copy(text_offer("before"));
  // Two different failures: an image item that has no image at all, then one whose path leads to
  // no file, where the system's reason is passed on.
  ClipItem image = text_item(ClipKind::Image, std::nullopt);
  EXPECT_EQ(failure(image), "image file missing");
  const std::string gone = h_.state->images_dir + "/gone.png";
  image.image = clipboard_core::ClipImage{gone, "", 1, 1, 0, "gone"};
  EXPECT_EQ(failure(image), "image file could not be read: could not read " + gone +
                                ": No such file or directory (os error 2)");
  ClipItem files = text_item(ClipKind::Files, std::nullopt);
  files.files = {h_.dir.file("nothing here")};
  EXPECT_EQ(failure(files), "none of these files exist any more");
  // This item is valid in itself; it is the desktop that refuses to publish it.
  h_.fake.desktop.refuse(pi::fake::Op::Publish);
  EXPECT_EQ(failure(text_item(ClipKind::Text, "x")),
            "Unknown error while interacting with the clipboard: the clipboard could not be taken "
            "over");

  EXPECT_EQ(h_.fake.desktop.offer(), text_offer("before"));
  EXPECT_FALSE(h_.fake.desktop.clipboard().own_change(h_.fake.desktop.clipboard().change_count()));
}

// Each case compares three things: the JSON outcome, the calls made to the program's own windows,
// and the ordered log of the desktop.
TEST_F(WriterTest, PasteGoesBackToThePreviousApplication) {
  struct Case {
    std::string name;
    bool trusted = true;
    bool pinned = false;
    std::optional<pi::FrontApp> previous;
    bool keys_fail = false;
    std::vector<std::string> shell;
    std::vector<std::string> desktop;
    std::string outcome;
  };
  // A pinned island stays open, so its case expects the two hide calls without the collapse event.
  const std::vector<std::string> hide_all = {"hide main", "hide peek",
                                             "emit_to island island-collapse null"};
  // Without permission nothing is hidden or activated, and the message asks the user to paste by
  // hand. An application that has quit does not stop the paste: the keys are still pressed and it
  // counts as pasted. When the key press itself is refused, the windows are already hidden, and
  // the outcome carries the error with needsPermission false.
  const std::vector<Case> cases = {
      {"no permission",
       false,
       false,
       kEditor,
       false,
       {},
       {},
       R"({"copied":true,"pasted":false,"needsPermission":true,"message":"Copied. This desktop )"
       R"(does not let VORLIX press keys – press Ctrl+V to paste."})"},
      {"previous application",
       true,
       false,
       kEditor,
       false,
       hide_all,
       {"activate org.gnome.TextEditor", "sleep 140", "keys Control+V"},
       R"({"copied":true,"pasted":true,"needsPermission":false,"message":null})"},
      {"pinned island, nobody to go back to",
       true,
       true,
       std::nullopt,
       false,
       {"hide main", "hide peek"},
       {"sleep 140", "keys Control+V"},
       R"({"copied":true,"pasted":true,"needsPermission":false,"message":null})"},
      {"previous application has quit",
       true,
       false,
       pi::FrontApp{"org.example.Gone", "Gone", 7},
       false,
       hide_all,
       {"activate org.example.Gone (not running)", "sleep 140", "keys Control+V"},
       R"({"copied":true,"pasted":true,"needsPermission":false,"message":null})"},
      {"key cannot be pressed",
       true,
       false,
       kEditor,
       true,
       hide_all,
       {"activate org.gnome.TextEditor", "sleep 140", "keys Control+V (refused)"},
       R"({"copied":true,"pasted":false,"needsPermission":false,)"
       R"("message":"could not create the keyboard event"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CaptureHarness h;
    h.fake.desktop.set_front(kEditor);
    // The terminal ends up in front, so the editor has to be activated to receive the keys.
    h.fake.desktop.set_front(kTerminal);
    h.fake.desktop.set_trusted(c.trusted);
    if (c.keys_fail) h.fake.desktop.refuse(pi::fake::Op::Keys);
    h.state->island_pinned = c.pinned;
    if (c.previous) h.state->set_previous_app(to_app_record(*c.previous));
    // Drops what the setup logged, so that the comparison below sees the steps of the paste alone.
    h.fake.log.clear();

    EXPECT_EQ(base::to_json(h.writer.paste_into_previous()), c.outcome);
    EXPECT_EQ(h.shell.calls(), c.shell);
    EXPECT_EQ(h.fake.log.lines(), c.desktop);
  }
}

// The window manager of a busy desktop may take well over the usual pause to bring the
// application back: the keys wait for it rather than reach the window that still has the focus.
TEST_F(WriterTest, PastedTextArrivesInThePreviousApplication) {
  struct Case {
    std::chrono::milliseconds activation;
    std::string editor;
    std::string terminal;
  };
  // A delay of 500 ms is well beyond the 140 ms pause seen in the log above, so a fixed pause
  // alone would send "hello" to the terminal. The last two rows stand on either side of
  // kActivationLimit: 100 ms below it the editor still gets the text, 500 ms above it the terminal
  // does.
  const std::vector<Case> cases = {
      {std::chrono::milliseconds(0), "say: hello", "$ "},
      {std::chrono::milliseconds(500), "say: hello", "$ "},
      {paste::kActivationLimit - std::chrono::milliseconds(100), "say: hello", "$ "},
      // Never in front: the keys go where the focus is, as a user's own Control+V would.
      {paste::kActivationLimit + std::chrono::milliseconds(500), "say: ", "$ hello"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.activation.count());
    CaptureHarness h;
    h.fake.desktop.set_front(kEditor);
    // The selection is a position and a length: 5 and 0 put the caret behind "say: ", so the paste
    // appends. The terminal's caret stands behind "$ " in the same way.
    h.fake.desktop.set_document(kEditor.app_id, {.text = "say: ", .selection = {5, 0}});
    h.fake.desktop.set_front(kTerminal);
    h.fake.desktop.set_document(kTerminal.app_id, {.text = "$ ", .selection = {2, 0}});
    h.fake.desktop.set_activation_delay(c.activation);
    h.state->set_previous_app(to_app_record(kEditor));
    h.writer.write_text("hello");
    // True in the last case as well: pasted says that the keys were pressed, not which window
    // received them.
    EXPECT_TRUE(h.writer.paste_into_previous().pasted);
    EXPECT_EQ(h.fake.desktop.document(kEditor.app_id)->text, c.editor);
    EXPECT_EQ(h.fake.desktop.document(kTerminal.app_id)->text, c.terminal);
  }
}

TEST(DesktopTest, KeysArePressedWithControlAloneAndOnlyWithPermission) {
  pi::fake::FakePlatform fake;
  paste::press_control_key(fake.desktop.permission(), fake.desktop.keys(), pi::Key::Z);
  fake.desktop.set_trusted(false);
  try {
    paste::press_control_key(fake.desktop.permission(), fake.desktop.keys(), pi::Key::V);
    ADD_FAILURE() << "pressed without permission";
  } catch (const base::CommandError& e) {
    EXPECT_EQ(e.what(), paste::kCannotPressKeys);
  }
  // One line in the log shows that the refused V never reached the keyboard.
  EXPECT_THAT(fake.log.lines(), ElementsAre("keys Control+Z"));

  // An empty identifier names no application, so no activation may even be tried.
  paste::activate_app(fake.desktop.apps(), "");
  EXPECT_THAT(fake.log.lines({pi::fake::Event::Kind::Activate}), IsEmpty());
  // Permission is still withdrawn from above, which gives this name.
  EXPECT_EQ(paste::permission_name(paste::paste_permission(fake.desktop.permission())),
            "needsAccessibility");
}

// The identifier must match as a whole: a different first letter or one extra character at the end
// is enough to make it another program.
TEST(FrontAppTest, ProgramKnowsItselfByIdentifierOrProcess) {
  EXPECT_TRUE(is_own_app("app.vorlix.desktop"));
  EXPECT_TRUE(is_own_app("VORLIX.exe"));
  EXPECT_FALSE(is_own_app("App.vorlix.desktop"));
  EXPECT_FALSE(is_own_app("vorlix.exe2"));
  EXPECT_FALSE(is_own_app(""));
  // The identifier "Vorlix" does not match by itself, as the next line shows with process id 0;
  // here it is the test's own process id that decides.
  EXPECT_TRUE(is_own_app(pi::FrontApp{"Vorlix", "Vorlix", ::getpid()}));
  EXPECT_FALSE(is_own_app(pi::FrontApp{"Vorlix", "Vorlix", 0}));

  // An application without a name is recorded under its identifier.
  EXPECT_EQ(to_app_record(pi::FrontApp{"org.x.App", "", 3}), (AppRecord{"org.x.App", "org.x.App"}));
  EXPECT_EQ(to_app_record(kEditor), (AppRecord{"org.gnome.TextEditor", "Text Editor"}));
}

}  // namespace
}  // namespace vorlix
