/*
 * Drives the action commands through the dispatcher: a test puts entries in the store, sends a
 * command with a JSON payload, and compares the answer with what reached the history, the
 * clipboard and the page. A successful run takes one path: the action is looked up, the entry
 * read, the result saved, the page told, the clipboard written and the answer sent. The tests pin
 * that order by making a run stop at different points along it. The shell's call log and the fake
 * desktop's offer are shared within a test, so the log is cleared after the setup wherever its
 * exact content is compared.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "commands/action_commands.hpp"
#include "commands_fixture.hpp"

namespace vorlix {
namespace {

namespace json = foundation::json;
namespace pi = platform_integration;

std::string id_text(std::int64_t id) {
  return json::write(json::Value::of_int(id));
}

// The action is quoted as JSON text while the id goes in as a bare number, because the command
// refuses an id given as a string.
std::string run_args(std::string_view action, std::int64_t id) {
  return R"({"action":)" + json::quote(action) + R"(,"id":)" + id_text(id) + "}";
}

// Answers are compared as text, so the order of the keys and the lack of spaces matter here:
// itemId comes first, then text.
std::string result_json(std::int64_t id, std::string_view text) {
  return R"({"itemId":)" + id_text(id) + R"(,"text":)" + json::quote(text) + "}";
}

class ActionCommandsTest : public test_support::CommandTest {
 protected:
  // The actions get the fixture's writer, so what they publish can be read back from the fake
  // desktop.
  ActionCommandsTest() { commands::register_action_commands(*dispatcher_, &writer_); }

  // Saves straight to the store, without a command. The id is taken without a check, so the
  // capture must be one the store keeps.
  std::int64_t add_files(std::vector<std::string> files) {
    clipboard_core::Capture c;
    c.files = std::move(files);
    auto store = state_->lock_store();
    return *store->save_capture(c).item_id();
  }
  // What the clipboard holds as plain text; empty when nothing was written.
  std::string clipboard_text() {
    // The offer stays in a local while the pointer found in it is in use.
    const pi::Offer offer = fake_.desktop.offer();
    const std::string* text = offer.find(pi::kPlainText);
    return text ? *text : std::string();
  }
};

TEST_F(ActionCommandsTest, ActionsListAnswersTheWholeCatalogueInOrder) {
  const json::Value list = json::parse(ok("actions_list"));
  // The count is exact, so adding or removing an action means changing it here. It is an ASSERT
  // because the lines below read the first and the last element.
  ASSERT_EQ(list.items.size(), 38u);
  EXPECT_EQ(
      json::write(list.items.front()),
      R"({"id":"text.plain","name":"Remove Formatting","description":"Keep only plain text )"
      R"(– drops styles, invisible characters and odd spaces","input":"text","output":"text",)"
      R"("params":[],"keywords":"plain clean paste unformatted strip style","multi":false})");
  EXPECT_EQ(list.items.back().find("id")->text, "file.terminal");
  const json::Value* resize = nullptr;
  for (const json::Value& a : list.items) {
    if (a.find("id")->text == "image.resize") resize = &a;
  }
  // Stops the test before a null pointer is read if the action is gone from the list.
  ASSERT_NE(resize, nullptr);
  EXPECT_EQ(json::write(resize->find("params")->items.at(0)),
            R"({"key":"maxWidth","label":"Max width","kind":"number","default":"1920",)"
            R"("options":[],"min":16,"max":20000})");
  EXPECT_TRUE(events().empty());
}

TEST_F(ActionCommandsTest, RunSavesTheResultPutsItOnTheClipboardAndTellsBeforeAnswering) {
  const std::int64_t source = add_text("hello wörld ß");
  // Drops whatever the setup logged, so that the exact comparison below sees the run alone.
  shell_.clear_calls();

  const std::string answer = ok("action_run_text", run_args("text.upper", source));
  const std::int64_t saved = json::as_i64(*json::parse(answer).find("itemId"));
  EXPECT_NE(saved, source);
  // Upper case follows Unicode and may change the length: the single letter ß becomes SS, so 13
  // characters turn into 14.
  EXPECT_EQ(answer, result_json(saved, "HELLO WÖRLD SS"));
  const clipboard_core::ClipItem entry = item(saved);
  EXPECT_EQ(entry.text, "HELLO WÖRLD SS");
  // A result names the action that made it as its source application, by the action's display name
  // and not its id.
  EXPECT_EQ(entry.source_app, "UPPERCASE");
  // The whole offer is compared, so a second format beside the plain text would fail the test.
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{}.add(pi::kPlainText, "HELLO WÖRLD SS"));
  EXPECT_EQ(shell_.calls(),
            (std::vector<std::string>{"emit history-changed null", "answer " + answer}));
  EXPECT_EQ(item(source).text, "hello wörld ß");
}

// What the action reads: a file list as its paths, HTML before text where the action uses it,
// and the result exactly as produced (surrounding white space kept).
TEST_F(ActionCommandsTest, RunActsOnTheEntrysTextPathsOrHtml) {
  struct Case {
    std::string name;
    std::int64_t id;
    std::string action;
    std::string result;
  };
  // All four entries are stored before the first action runs, so each case must find its own entry
  // by id and not simply the newest one. Both HTML cases hold text and HTML; the action decides
  // which is read.
  const std::vector<Case> cases = {
      {"file list", add_files({"/home/u/a.txt", "/home/u/b.txt"}), "text.upper",
       "/HOME/U/A.TXT\n/HOME/U/B.TXT"},
      {"html converted", add_text("Title", std::nullopt, "<h1>Title</h1>"), "text.markdown",
       "# Title"},
      {"html ignored", add_text("Plain  text", std::nullopt, "<b>bold</b>"), "text.lower",
       "plain  text"},
      {"untrimmed", add_text("  keep my spaces  "), "text.upper", "  KEEP MY SPACES  "},
  };
  for (const Case& c : cases) {
    const json::Value answer = json::parse(ok("action_run_text", run_args(c.action, c.id)));
    EXPECT_EQ(answer.find("text")->text, c.result) << c.name;
    // The answer, the saved entry and the clipboard must agree, since each could be trimmed or
    // converted separately.
    EXPECT_EQ(item(json::as_i64(*answer.find("itemId"))).text, c.result) << c.name;
    EXPECT_EQ(clipboard_text(), c.result) << c.name;
  }
}

// Every refusal before the save leaves the history, the clipboard and the page alone.
TEST_F(ActionCommandsTest, RunFailuresBeforeTheSaveChangeNothing) {
  const std::int64_t text = add_text("no addresses in here");
  const std::int64_t image = add_image("ab", "png bytes");
  const std::int64_t invisible = add_text("\u200b\u200b");  // not white space, yet no text
  const std::int64_t missing = image + 100;
  // Counted after the setup, so any entry saved by a failing run shows as a difference.
  const std::int64_t count = item_count();
  shell_.clear_calls();

  struct Case {
    std::string payload;
    std::string message;
    bool prefix = false;  // the message only starts so
  };
  // The cases also fix the order of the checks. With image.resize on an image the entry's kind is
  // refused first; file.zip on a text entry gets past that check and is then refused as an action
  // that does not work on text, in other words than an unknown id.
  const std::vector<Case> cases = {
      {run_args("text.nope", text), "unknown action"},
      {run_args("Text.upper", missing), "unknown action"},  // the action is checked first
      {run_args("text.upper", missing), "not found"},
      {run_args("text.upper", image), "Text actions need a text entry."},
      {run_args("image.resize", image), "Text actions need a text entry."},
      {run_args("file.zip", text), "unknown text action: file.zip"},
      {run_args("text.emails", text), "nothing found: no email addresses"},
      {run_args("text.json_pretty", text), "not valid JSON: ", true},
      {run_args("text.plain", invisible), "The result is empty."},
      {R"({"id":1})",
       "invalid args `action` for command `action_run_text`: command action_run_text missing "
       "required key action"},
      {R"({"action":"text.upper","id":"1"})",
       "invalid args `id` for command `action_run_text`: invalid type", true},
  };
  for (const Case& c : cases) {
    const std::string message = error("action_run_text", c.payload);
    if (c.prefix) {
      EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.payload;
    } else {
      EXPECT_EQ(message, c.message) << c.payload;
    }
  }
  EXPECT_EQ(item_count(), count);
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{});
}

TEST_F(ActionCommandsTest, ResultEqualToAnEntryMovesThatEntryUp) {
  // The existing entry is older than the source and has another source application, so both the
  // move up and the new label can be seen.
  const std::int64_t existing = add_text("SHOUT", "Notes");
  const std::int64_t source = add_text("shout");
  const std::int64_t count = item_count();

  const std::string answer = ok("action_run_text", run_args("text.upper", source));
  // The answer carries the id of the entry that was already there; no second "SHOUT" is stored.
  EXPECT_EQ(answer, result_json(existing, "SHOUT"));
  EXPECT_EQ(item_count(), count);
  EXPECT_EQ(item(existing).source_app, "UPPERCASE");
  EXPECT_GT(item(existing).used_at, item(source).used_at);
}

// Once the result is saved the list must show it, even when the clipboard refuses it.
TEST_F(ActionCommandsTest, ClipboardFailureAfterTheSaveStillTellsThePage) {
  const std::int64_t source = add_text("quiet");
  const std::int64_t count = item_count();
  // Only publishing is made to fail, which comes after the save, so the run stops between the two.
  fake_.desktop.refuse(pi::fake::Op::Publish, "the clipboard could not be taken over");
  shell_.clear_calls();

  EXPECT_EQ(error("action_run_text", run_args("text.upper", source)),
            "the clipboard could not be taken over");
  // The saved result stays; a clipboard failure does not undo it.
  EXPECT_EQ(item_count(), count + 1);
  EXPECT_EQ(shell_.calls(),
            (std::vector<std::string>{"emit history-changed null",
                                      R"(error "the clipboard could not be taken over")"}));
}

// Results are not held to the size limit of copies from other programs: a result larger than
// the largest text a capture keeps is saved and answered whole.
TEST_F(ActionCommandsTest, ResultsLargerThanTheCaptureLimitAreKeptWhole) {
  // Base64 writes 4 characters for every 3 bytes begun: 1,600,000 bytes make 533,334 groups, the
  // last holding a single byte, and so 2,133,336 characters.
  const std::int64_t source = add_text(std::string(1'600'000, 'a'));

  const json::Value answer =
      json::parse(ok("action_run_text", run_args("text.base64_encode", source)));
  const std::string& text = answer.find("text")->text;
  EXPECT_EQ(text.size(), 2'133'336u);
  EXPECT_EQ(item(json::as_i64(*answer.find("itemId"))).text->size(), text.size());
  EXPECT_EQ(clipboard_text().size(), text.size());
}

}  // namespace
}  // namespace vorlix
