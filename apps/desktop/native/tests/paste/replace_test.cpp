/*
 * Checks how the last pasted text is swapped for a new one: the previous application is brought to
 * the front, the old paste is selected or undone, and Control+V puts the clipboard in its place.
 * Selection tries the recorded range first, then Shift+Left, and undo is the last resort. The
 * choice rests on the last paste record, which is process-wide and therefore cleared by the
 * fixture, and on the document in the fake desktop. Results are judged by the ordered event log,
 * the document text and the updated record.
 */
#include "paste/replace.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "commands/replace_commands.hpp"
#include "commands_fixture.hpp"
#include "paste/key_handler.hpp"

namespace vorlix {
namespace {

namespace pi = platform_integration;
using ::testing::ElementsAre;
using Kind = pi::fake::Event::Kind;

const pi::FrontApp kEditor{"org.gnome.TextEditor", "Text Editor", 4242};
// JSON form of a full success; the direct calls and the command both have to produce exactly this
// text.
constexpr std::string_view kPasted =
    R"({"copied":true,"pasted":true,"needsPermission":false,"message":null})";

class ReplaceTest : public test_support::CommandTest {
 protected:
  // The fixture ends with no application in front, so a replacement has to activate the editor,
  // which the state names as the previous application.
  ReplaceTest() {
    paste::set_last_paste(std::nullopt);
    commands::register_replace_command(*dispatcher_, writer_);
    fake_.desktop.set_front(kEditor);
    fake_.desktop.set_front(std::nullopt);
    state_->set_previous_app(to_app_record(kEditor));
  }
  ~ReplaceTest() override { paste::set_last_paste(std::nullopt); }

  // Keeps only the event kinds that make up a replacement, in the order they happened, so that
  // other logged events cannot disturb the comparison.
  std::vector<std::string> steps() const {
    return fake_.log.lines({Kind::Activate, Kind::Sleep, Kind::Select, Kind::Keys});
  }
  base::PasteOutcome replace(std::string_view text) {
    return paste::replace_last_paste(text, *state_, fake_.platform());
  }
};

TEST_F(ReplaceTest, LadderOfSelectionMethods) {
  const std::vector<std::string> activation = {"activate org.gnome.TextEditor", "sleep 60"};
  auto with_activation = [&](std::vector<std::string> rest) {
    std::vector<std::string> all = activation;
    all.insert(all.end(), rest.begin(), rest.end());
    return all;
  };
  const std::string long_text(700, 'x');
  struct Case {
    std::string name;
    pi::fake::Document document;
    std::optional<paste::LastPaste> last;
    std::vector<std::string> steps;
    std::optional<std::string> text_after;
  };
  // In the first case caret 5 minus the 3 code points of the paste gives start 2, hence "select
  // 2+3". In the second that range is refused, and the 3 code points form only 2 clusters, so
  // Shift+Left is pressed twice. In the third the range holds "ZZZ" instead of the recorded text,
  // so selecting it would overwrite something the user wrote, and undo is used.
  const std::vector<Case> cases = {
      {"the recorded range",
       {"abc\U0001F600d", {5, 0}},
       paste::measure_paste("c\U0001F600d", 5),
       with_activation({"select 2+3", "sleep 50", "keys Control+V"}),
       "abNEW"},
      {"a refused range falls to Shift+Left per cluster",
       {"abe\u0301x", {5, 0}, false},
       paste::measure_paste("e\u0301x", 5),
       with_activation({"select 2+3 (refused)", "keys Shift+Left", "keys Shift+Left", "sleep 50",
                        "keys Control+V"}),
       std::nullopt},
      {"text that is not the paste is never selected",
       {"abZZZ", {5, 0}},
       paste::measure_paste("c\U0001F600d", 5),
       with_activation({"keys Control+Z", "sleep 50", "keys Control+V"}),
       std::nullopt},
      {"no caret and a long paste undo",
       {"", {0, 0}},
       paste::measure_paste(long_text, std::nullopt),
       with_activation({"keys Control+Z", "sleep 50", "keys Control+V"}),
       std::nullopt},
      {"no record undoes",
       {"abc", {3, 0}},
       std::nullopt,
       with_activation({"keys Control+Z", "sleep 50", "keys Control+V"}),
       std::nullopt},
      {"an empty record undoes",
       {"abc", {3, 0}},
       paste::measure_paste("", 3),
       with_activation({"keys Control+Z", "sleep 50", "keys Control+V"}),
       std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.desktop.set_document(kEditor.app_id, c.document);
    // A finished case has activated the editor, so the front is emptied again; otherwise the next
    // case would not start with the same activation steps.
    fake_.desktop.set_front(std::nullopt);
    fake_.desktop.external_copy(pi::Offer{}.add(pi::kPlainText, "NEW"));
    paste::set_last_paste(c.last);
    // Cleared after the setup so that `steps` holds only what the replacement does.
    fake_.log.clear();

    EXPECT_EQ(base::to_json(replace("NEW")), kPasted);
    EXPECT_EQ(steps(), c.steps);
    if (c.text_after) {
      EXPECT_EQ(fake_.desktop.document(kEditor.app_id)->text, *c.text_after);
    }
    // A record that existed, even one of an empty paste, now describes NEW; where there was none,
    // none is created.
    if (c.last) {
      ASSERT_TRUE(paste::last_paste());
      EXPECT_EQ(paste::last_paste()->chars, 3u);
      EXPECT_EQ(paste::last_paste()->sha256, paste::measure_paste("NEW", 0).sha256);
    } else {
      EXPECT_EQ(paste::last_paste(), std::nullopt);
    }
  }
}

TEST_F(ReplaceTest, TheRecordFollowsTheReplacement) {
  fake_.desktop.set_document(kEditor.app_id, {"1234abcd", {8, 0}});
  paste::set_last_paste(paste::measure_paste("abcd", 8));
  replace("0123456789");
  // The old paste began at 8 - 4 = 4, and 10 new characters from there end at 14.
  EXPECT_EQ(paste::last_paste()->caret, 14);  // six further right
  EXPECT_EQ(paste::last_paste()->length, 10u);

  // Without a caret the record keeps none.
  paste::set_last_paste(paste::measure_paste("abcd", std::nullopt));
  replace("xy");
  EXPECT_EQ(paste::last_paste()->caret, std::nullopt);
  EXPECT_EQ(paste::last_paste()->length, 2u);
}

TEST_F(ReplaceTest, FailuresAndAbsentPreviousApp) {
  fake_.desktop.set_document(kEditor.app_id, {"abc", {3, 0}});
  fake_.desktop.set_front(kEditor);
  paste::set_last_paste(paste::measure_paste("c", 3));

  // Without a previous application nothing is activated or waited for.
  test_support::TempDir other;
  const std::shared_ptr<AppState> fresh = test_support::make_state(other);
  fake_.log.clear();
  EXPECT_TRUE(paste::replace_last_paste("x", *fresh, fake_.platform()).pasted);
  EXPECT_THAT(steps(), ElementsAre("select 2+1", "sleep 50", "keys Control+V"));

  // An application that does not come back in time: all polls, then on all the same; one that
  // cannot be brought back at all is not waited for.
  fake_.desktop.set_front(std::nullopt);
  // Far longer than the polling lasts, so the editor is still not in front when the polls run out.
  fake_.desktop.set_activation_delay(std::chrono::hours(1));
  fake_.log.clear();
  EXPECT_TRUE(replace("y").pasted);
  std::vector<std::string> s = steps();
  EXPECT_EQ(std::count(s.begin(), s.end(), "sleep 20"), paste::kActivationPolls);
  EXPECT_EQ(s.back(), "keys Control+V");
  fake_.desktop.set_activation_delay(std::chrono::milliseconds(0));
  fake_.desktop.refuse(pi::fake::Op::Activate);
  fake_.log.clear();
  EXPECT_TRUE(replace("y").pasted);
  s = steps();
  EXPECT_EQ(std::count(s.begin(), s.end(), "sleep 20"), 0);
  EXPECT_EQ(s.back(), "keys Control+V");
  fake_.desktop.allow(pi::fake::Op::Activate);

  // A failed press is reported and leaves the record as it was.
  const std::optional<paste::LastPaste> record = paste::last_paste();
  fake_.desktop.refuse(pi::fake::Op::Keys, "no keyboard");
  base::PasteOutcome out = replace("zzz");
  EXPECT_FALSE(out.pasted);
  // The new text counts as copied even though the key press failed, so the outcome carries both
  // that flag and a message.
  EXPECT_TRUE(out.copied);
  EXPECT_TRUE(out.message.has_value());
  EXPECT_EQ(paste::last_paste(), record);
  // Lifted again so that the missing permission alone accounts for the empty step list below.
  fake_.desktop.allow(pi::fake::Op::Keys);

  // Without the permission nothing is pressed.
  fake_.desktop.set_trusted(false);
  fake_.log.clear();
  EXPECT_EQ(replace("zzz"), base::copied_needs_permission());
  EXPECT_TRUE(steps().empty());
}

TEST_F(ReplaceTest, CommandPutsTheEntryOnTheClipboardFirst) {
  const std::int64_t id = add_text("fresh", std::nullopt, "<b>fresh</b>");
  const std::int64_t used = item(id).used_at;
  fake_.desktop.set_document(kEditor.app_id, {"old", {3, 0}});
  paste::set_last_paste(paste::measure_paste("old", 3));
  // Drops calls made during the setup, so that the event check below sees only those of the
  // command.
  shell_.clear_calls();

  EXPECT_EQ(ok("paste_replace", R"({"id":)" + std::to_string(id) + "}"), kPasted);
  // The recorded range runs from 3 - 3 = 0 to 3 and covers the whole document, so nothing but the
  // new text is left.
  EXPECT_EQ(fake_.desktop.document(kEditor.app_id)->text, "fresh");
  // The entry's HTML has to be offered along with its plain text.
  EXPECT_NE(fake_.desktop.offer().find(pi::kHtml), nullptr);
  EXPECT_GT(item(id).used_at, used);
  EXPECT_THAT(events(), ElementsAre("emit history-changed null"));
  EXPECT_EQ(paste::last_paste()->chars, 5u);

  EXPECT_EQ(error("paste_replace", R"({"id":999})"), "not found");
  EXPECT_EQ(error("paste_replace", "{}"),
            "invalid args `id` for command `paste_replace`: command paste_replace missing "
            "required key id");
}

}  // namespace
}  // namespace vorlix
