/*
 * Sends the paste commands through the dispatcher as JSON payloads and compares the answers with
 * what happened on a fake desktop: the content offered on the clipboard, the keys pressed and the
 * text in the target application's document. A call runs from argument parsing through the
 * clipboard publish and the hiding of windows to Control+V, and a failure on the way shows as an
 * error answer. The target is the previous application held in the state, so the fixture records
 * one before a test begins. The fake shell lists its calls in order, which is how the sequence of
 * event, hiding and answer is checked.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "commands/paste_commands.hpp"
#include "commands_fixture.hpp"
#include "paste/clipboard_write.hpp"
#include "paste/platform_writer.hpp"

namespace vorlix {
namespace {

namespace json = foundation::json;
namespace pi = platform_integration;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

const pi::FrontApp kEditor{"org.gnome.TextEditor", "Text Editor", 4242};
constexpr std::string_view kPasted =
    R"({"copied":true,"pasted":true,"needsPermission":false,"message":null})";

// The paste commands with the real writer over the fake desktop.
class PasteCommandsTest : public test_support::CommandTest {
 protected:
  // The editor gets an empty document, then the front application is cleared again. A test
  // therefore starts with nothing in front, and the previous application in the state is what
  // names the editor as the paste target.
  PasteCommandsTest() {
    commands::register_paste_commands(*dispatcher_, {platform_writer_, fake_.desktop.permission()});
    fake_.desktop.set_front(kEditor);
    fake_.desktop.set_document(kEditor.app_id, {});
    fake_.desktop.set_front(std::nullopt);
    state_->set_previous_app(to_app_record(kEditor));
  }
  // The rest is spliced in raw after the id, so it has to begin with a comma: id 7 with
  // `,"plain":true` gives {"id":7,"plain":true}.
  std::string payload(std::int64_t id, std::string_view rest = "") {
    return R"({"id":)" + std::to_string(id) + std::string(rest) + "}";
  }
  std::vector<std::string> desktop() const {
    return fake_.log.lines({pi::fake::Event::Kind::Publish, pi::fake::Event::Kind::Keys});
  }

  paste::PlatformWriter platform_writer_{*state_, shell_, fake_.platform()};
};

TEST_F(PasteCommandsTest, ItemPasteWritesMarksAnnouncesThenPastes) {
  const std::int64_t id = add_text("bold", std::nullopt, "<b>bold</b>");
  // Read before the paste, because a successful paste must raise it.
  const std::int64_t used = item(id).used_at;

  EXPECT_EQ(ok("item_paste", payload(id)), kPasted);
  EXPECT_EQ(
      fake_.desktop.offer(),
      pi::Offer{}.add(pi::kHtml, paste::html_document("<b>bold</b>")).add(pi::kPlainText, "bold"));
  EXPECT_GT(item(id).used_at, used);
  EXPECT_EQ(fake_.desktop.document(kEditor.app_id)->text, "bold");
  // The event reaches the page before the answer, and the windows are cleared for the paste.
  EXPECT_THAT(shell_.calls(),
              ElementsAre("emit history-changed null", "hide main", "hide peek",
                          "emit_to island island-collapse null", "answer " + std::string(kPasted)));
  EXPECT_THAT(desktop(), ElementsAre("publish #1 text/html text/plain", "keys Control+V"));
  EXPECT_TRUE(fake_.desktop.clipboard().own_change(1));

  // A null counts as not plain: the HTML stays in the offer, while true leaves it out. Both sides
  // of the comparison are booleans, so one line covers the two cases.
  for (std::string_view plain : {R"(,"plain":true)", R"(,"plain":null)"}) {
    ok("item_paste", payload(id, plain));
    EXPECT_EQ(fake_.desktop.offer().find(pi::kHtml) == nullptr, plain.find("true") != plain.npos);
  }
}

TEST_F(PasteCommandsTest, ItemPasteFailuresStopBeforeThePaste) {
  const std::int64_t image = add_image("a1", "not really a png");
  const std::int64_t used = item(image).used_at;
  // The entry stays in the store while its file is gone, so the lookup succeeds and the failure
  // comes from reading the image.
  std::filesystem::remove(item(image).image->path);
  shell_.clear_calls();

  EXPECT_EQ(error("item_paste", payload(999)), "not found");
  // rfind from position 0 can match just at the start, so a result of 0 means "begins with" and
  // the path that follows is left open.
  EXPECT_EQ(
      error("item_paste", payload(image)).rfind("image file could not be read: could not read ", 0),
      0u);
  EXPECT_EQ(
      error("item_paste", "{}"),
      "invalid args `id` for command `item_paste`: command item_paste missing required key id");
  EXPECT_EQ(error("item_paste", payload(image, R"(,"plain":"yes")"))
                .rfind("invalid args `plain` for command `item_paste`: invalid type", 0),
            0u);

  EXPECT_EQ(item(image).used_at, used);
  EXPECT_THAT(events(), IsEmpty());
  EXPECT_THAT(desktop(), IsEmpty());
}

TEST_F(PasteCommandsTest, PasteTextLeavesTheHistoryAlone) {
  const std::int64_t before = item_count();
  // Empty text is a valid paste and is offered as empty plain text rather than refused.
  EXPECT_EQ(ok("paste_text", R"({"text":""})"), kPasted);
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{}.add(pi::kPlainText, ""));
  EXPECT_EQ(ok("paste_text", R"({"text":"héllo"})"), kPasted);
  EXPECT_EQ(fake_.desktop.document(kEditor.app_id)->text, "héllo");
  EXPECT_EQ(item_count(), before);
  // One collapse for each of the two pastes and no history-changed. The hide calls made on the way
  // are not part of events().
  EXPECT_THAT(events(), ElementsAre("emit_to island island-collapse null",
                                    "emit_to island island-collapse null"));
  EXPECT_TRUE(fake_.desktop.clipboard().own_change(2));

  fake_.desktop.set_trusted(false);
  // Without permission the command still succeeds, since the text is on the clipboard; just the
  // key press is left to the user. A refused publish, below, is an error instead.
  EXPECT_EQ(ok("paste_text", R"({"text":"x"})"),
            R"({"copied":true,"pasted":false,"needsPermission":true,"message":"Copied. This )"
            R"(desktop does not let VORLIX press keys – press Ctrl+V to paste."})");
  fake_.desktop.refuse(pi::fake::Op::Publish);
  EXPECT_EQ(error("paste_text", R"({"text":"x"})"),
            "Unknown error while interacting with the clipboard: the clipboard could not be taken "
            "over");
  // Publishing is still refused here, yet the answer is about the argument: parsing comes before
  // the clipboard is touched.
  EXPECT_EQ(error("paste_text", R"({"text":5})").rfind("invalid args `text`", 0), 0u);
}

TEST_F(PasteCommandsTest, MonitorStatusReportsPausePermissionAndAFullDisk) {
  // Quoted as JSON, so that a path with characters that need escaping still matches the answer.
  const std::string dir = json::quote(state_->data_dir);
  EXPECT_EQ(ok("monitor_status"),
            R"({"paused":false,"storageFull":false,"pastePermission":"granted",)"
            R"("platform":"linux","dataDir":)" +
                dir + "}");
  state_->paused = true;
  state_->storage_full = true;
  fake_.desktop.set_trusted(false);
  EXPECT_EQ(ok("monitor_status"),
            R"({"paused":true,"storageFull":true,"pastePermission":"needsAccessibility",)"
            R"("platform":"linux","dataDir":)" +
                dir + "}");
}

}  // namespace
}  // namespace vorlix
