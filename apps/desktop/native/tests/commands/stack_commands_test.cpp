/*
 * Exercises the paste stack, a queue of item ids with a cursor and two options, through its
 * commands and through the global queue shortcut. Taking the next entry copies it to the clipboard
 * and then pastes it, after which the cursor moves on or the entry leaves the queue, depending on
 * the options. The commands paste through the writer into the previous application; the shortcut
 * handler presses the keys itself and reports by event, as it has no caller to answer. Tests read
 * the stack both directly from the state and through the view that stack_get returns, which can
 * differ when an item no longer exists.
 */
#include "commands/stack_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_fixture.hpp"

namespace vorlix {
namespace {

namespace json = foundation::json;
namespace pi = platform_integration;
using ::testing::ElementsAre;

// An empty stack is a successful answer with copied false, not an error, so the tests read it with
// ok().
constexpr std::string_view kEmpty =
    R"({"copied":false,"pasted":false,"needsPermission":false,"message":"The paste stack is empty."})";
constexpr std::string_view kPasted =
    R"({"copied":true,"pasted":true,"needsPermission":false,"message":null})";

class StackCommandsTest : public test_support::CommandTest {
 protected:
  StackCommandsTest() { commands::register_stack_commands(*dispatcher_, writer_); }
  // The comma goes before each id except the first: {3, 5} gives {"ids":[3,5]} and no ids give
  // {"ids":[]}.
  std::string ids_json(const std::vector<std::int64_t>& ids) {
    std::string s = R"({"ids":[)";
    for (std::size_t i = 0; i < ids.size(); ++i) s += (i ? "," : "") + std::to_string(ids[i]);
    return s + "]}";
  }
  // The lock lives until the end of the return expression, so the ids are copied while it is held.
  std::vector<std::int64_t> stack_ids() { return state_->lock_stack()->ids; }
  // Gives an empty string both for empty text and for an offer without plain text.
  std::string clipboard_text() {
    const pi::Offer offer = fake_.desktop.offer();
    const std::string* text = offer.find(pi::kPlainText);
    return text ? *text : std::string();
  }
  // The view without its items, and the ids of its items.
  std::pair<std::string, std::vector<std::int64_t>> view() {
    json::Value v = json::parse(ok("stack_get"));
    std::vector<std::int64_t> ids;
    for (const json::Value& item : v.find("items")->items)
      ids.push_back(json::as_i64(*item.find("id")));
    // The order is cursor, next id, remove-after-paste, loop. A fresh stack whose first item is 7
    // reads "0 7 false false"; the next id is null when there is nothing left to paste.
    std::string rest = json::write(*v.find("cursor")) + " " + json::write(*v.find("nextId")) + " " +
                       json::write(*v.find("removeAfterPaste")) + " " +
                       json::write(*v.find("loopQueue"));
    return {rest, ids};
  }
};

TEST_F(StackCommandsTest, EditingCommandsChangeTheStackAndAnnounceIt) {
  const std::int64_t a = add_text("alpha");
  const std::int64_t b = add_text("beta");
  const std::int64_t c = add_text("gamma");
  shell_.clear_calls();

  // The answer is the number of ids added. The repeated a is dropped but 999 counts, since ids are
  // not checked against the store: 3. Adding a again gives 0.
  EXPECT_EQ(ok("stack_add", ids_json({a, a, b, 999})), "3");
  EXPECT_EQ(ok("stack_add", ids_json({a})), "0");
  EXPECT_EQ(ok("stack_add", ids_json({c})), "1");
  EXPECT_EQ(stack_ids(), (std::vector<std::int64_t>{a, b, 999, c}));
  // An id whose item is gone stays queued but is not shown.
  EXPECT_EQ(view(), std::make_pair(std::string("0 ") + std::to_string(a) + " false false",
                                   std::vector<std::int64_t>{a, b, c}));

  // The named ids come first, then the rest in their old order. 12345 is not in the stack and is
  // ignored; c is named twice and so appears twice.
  EXPECT_EQ(ok("stack_set_order", ids_json({c, 12345, c})), "null");
  EXPECT_EQ(stack_ids(), (std::vector<std::int64_t>{c, c, a, b, 999}));
  EXPECT_EQ(ok("stack_remove", R"({"id":999})"), "null");
  EXPECT_EQ(ok("stack_set_options", R"({"removeAfterPaste":true,"loopQueue":true})"), "null");
  EXPECT_EQ(view().first, "0 " + std::to_string(c) + " true true");
  EXPECT_EQ(ok("stack_clear"), "null");
  // Clearing empties the queue but keeps the options.
  EXPECT_EQ(view().first, "0 null true true");
  // Three adds, one reorder, one remove, one options change and one clear make seven. The add that
  // changed nothing is announced too, while reading the view is not.
  EXPECT_EQ(events(), std::vector<std::string>(7, "emit stack-changed null"));

  EXPECT_EQ(error("stack_set_options", R"({"removeAfterPaste":true})"),
            "invalid args `loopQueue` for command `stack_set_options`: command stack_set_options "
            "missing required key loopQueue");
  EXPECT_EQ(error("stack_add", R"({"ids":["1"]})").rfind("invalid args `ids`", 0), 0u);
}

TEST_F(StackCommandsTest, PasteNextWalksTheQueueIntoThePreviousApplication) {
  EXPECT_EQ(ok("stack_paste_next"), kEmpty);
  // The change is announced even though there was nothing to take.
  EXPECT_THAT(events(), ElementsAre("emit stack-changed null"));

  const std::int64_t a = add_text("alpha", std::nullopt, "<b>alpha</b>");
  const std::int64_t b = add_text("beta");
  ok("stack_add", ids_json({a, b}));
  EXPECT_EQ(ok("stack_paste_next"), kPasted);
  EXPECT_EQ(clipboard_text(), "alpha");
  EXPECT_NE(fake_.desktop.offer().find(pi::kHtml), nullptr);  // the HTML goes with it
  EXPECT_EQ(ok("stack_paste_next"), kPasted);
  EXPECT_EQ(clipboard_text(), "beta");
  EXPECT_EQ(ok("stack_paste_next"), kEmpty);
  EXPECT_EQ(writer_.pastes.load(), 2);
  // With both options off the entries stay and the cursor rests at 2, one past the last of two, so
  // there is no next id.
  EXPECT_EQ(view().first, "2 null false false");

  // Moves back to the first entry, so the queue can be pasted again without adding the items anew.
  ok("stack_reset_cursor");
  writer_.outcome = {true, false, true, "no keys"};
  EXPECT_EQ(ok("stack_paste_next"),
            R"({"copied":true,"pasted":false,"needsPermission":true,"message":"no keys"})");
  EXPECT_EQ(clipboard_text(), "alpha");

  // The loop wraps a pasted-through queue, and the view and the paste agree on it.
  ok("stack_set_options", R"({"removeAfterPaste":false,"loopQueue":true})");
  ok("stack_paste_next");
  EXPECT_EQ(view().first, "0 " + std::to_string(a) + " false true");
  EXPECT_EQ(ok("stack_paste_next"),
            R"({"copied":true,"pasted":false,"needsPermission":true,"message":"no keys"})");
  // Two pastes before the reset and three after it. The empty answers did not reach the writer.
  EXPECT_EQ(writer_.pastes.load(), 5);
  EXPECT_EQ(clipboard_text(), "alpha");
}

TEST_F(StackCommandsTest, FailedTakesKeepWhatStillExists) {
  const std::int64_t a = add_text("alpha");
  const std::int64_t b = add_text("beta");
  ok("stack_add", ids_json({999, a, b}));
  // With removal on, a take shortens the queue, so the ids left show whether an entry was used up
  // or handed back.
  ok("stack_set_options", R"({"removeAfterPaste":true,"loopQueue":false})");

  // A vanished entry is taken and reported.
  EXPECT_EQ(error("stack_paste_next"), "not found");
  EXPECT_EQ(stack_ids(), (std::vector<std::int64_t>{a, b}));
  // A failed clipboard write hands the entry back.
  fake_.desktop.refuse(pi::fake::Op::Publish, "clipboard busy", 1);
  // The refusal was set for one publish. Were alpha not put back here, the user would lose an
  // entry that was never pasted; the next call pastes it.
  EXPECT_FALSE(call("stack_paste_next").ok);
  EXPECT_EQ(stack_ids(), (std::vector<std::int64_t>{a, b}));
  EXPECT_EQ(writer_.pastes.load(), 0);
  EXPECT_EQ(ok("stack_paste_next"), kPasted);
  EXPECT_EQ(stack_ids(), (std::vector<std::int64_t>{b}));
}

TEST_F(StackCommandsTest, QueueShortcutPastesIntoTheFrontApplication) {
  const std::int64_t a = add_text("alpha");
  ok("stack_add", ids_json({a}));
  // Looping keeps the single entry available, so the later shortcut presses in this test find it
  // again.
  ok("stack_set_options", R"({"removeAfterPaste":false,"loopQueue":true})");
  fake_.log.clear();
  shell_.clear_calls();

  // The handler is called directly, without the dispatcher, and its result goes out as the payload
  // of queue-pasted.
  commands::on_queue_shortcut_released(*state_, shell_, writer_);
  // The pause lies between publishing and pressing the keys; a change of that order or its removal
  // fails here.
  EXPECT_THAT(fake_.log.lines({pi::fake::Event::Kind::Publish, pi::fake::Event::Kind::Sleep,
                               pi::fake::Event::Kind::Keys}),
              ElementsAre(::testing::StartsWith("publish"), "sleep 60", "keys Control+V"));
  EXPECT_THAT(shell_.calls(),
              ElementsAre("emit stack-changed null", "emit queue-pasted " + std::string(kPasted)));
  EXPECT_EQ(writer_.pastes.load(), 0);  // no window is hidden, no application activated

  // One way for the key press to fail after the copy. The prefix is the start of the expected
  // JSON, which leaves the rest of the message open.
  struct Case {
    std::string name;
    bool trusted;
    bool keys_fail;
    std::string prefix;
  };
  const std::vector<Case> cases = {
      {"untrusted", false, false,
       R"({"copied":true,"pasted":false,"needsPermission":true,"message":"Copied. This desktop)"},
      {"keys fail", true, true,
       R"({"copied":true,"pasted":false,"needsPermission":false,"message":")"},
  };
  // In both cases copied stays true. Missing permission sets needsPermission, while keys that fail
  // despite permission leave it false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake_.desktop.set_trusted(c.trusted);
    if (c.keys_fail) fake_.desktop.refuse(pi::fake::Op::Keys);
    shell_.clear_calls();
    commands::on_queue_shortcut_released(*state_, shell_, writer_);
    // Asserted rather than expected, because the next line indexes the second call.
    ASSERT_EQ(shell_.calls().size(), 2u);
    EXPECT_EQ(shell_.calls()[1].rfind("emit queue-pasted " + c.prefix, 0), 0u) << shell_.calls()[1];
    // Lifts the refusal so that it does not carry over into later presses; in the first case there
    // is nothing to lift.
    fake_.desktop.allow(pi::fake::Op::Keys);
  }

  // Empty: the answer is still announced; an error is not.
  ok("stack_clear");
  shell_.clear_calls();
  commands::on_queue_shortcut_released(*state_, shell_, writer_);
  EXPECT_THAT(shell_.calls(),
              ElementsAre("emit stack-changed null", "emit queue-pasted " + std::string(kEmpty)));
  // The id has no item behind it, so the take fails: the stack change is still announced, but no
  // queue-pasted follows.
  ok("stack_add", ids_json({999}));
  shell_.clear_calls();
  commands::on_queue_shortcut_released(*state_, shell_, writer_);
  EXPECT_THAT(shell_.calls(), ElementsAre("emit stack-changed null"));
}

TEST_F(StackCommandsTest, CombineJoinsTheTextsIntoANewEntry) {
  const std::int64_t text = add_text("first");
  const std::int64_t image = add_image("a1", "png bytes");
  clipboard_core::Capture files;
  files.files = {"/home/u/a.txt", "/home/u/b.txt"};
  std::int64_t files_id = 0;
  {
    // The inner block gives the store lock back before the commands below, which need the store
    // themselves.
    auto store = state_->lock_store();
    files_id = *store->save_capture(files).item_id();
  }
  // A mix on purpose: text and files can be joined, while the missing item and the image have no
  // text to give.
  ok("stack_add", ids_json({text, 999, image, files_id}));
  shell_.clear_calls();

  // JSON decoding leaves the separator with literal backslashes, \n--\t\x. The command then turns
  // \n and \t into a newline and a tab and keeps the unknown \x as it is.
  const std::int64_t id =
      json::as_i64(json::parse(ok("stack_combine", R"({"separator":"\\n--\\t\\x"})")));
  const clipboard_core::ClipItem combined = item(id);
  // The file entry contributes its paths, one on each line. The skipped entries leave no extra
  // separator behind.
  EXPECT_EQ(combined.text, "first\n--\t\\x/home/u/a.txt\n/home/u/b.txt");
  EXPECT_EQ(combined.source_app, "VORLIX");
  EXPECT_EQ(clipboard_text(), *combined.text);
  EXPECT_EQ(fake_.desktop.offer().find(pi::kHtml), nullptr);
  EXPECT_THAT(events(), ElementsAre("emit history-changed null"));
  // Combining reads the stack without using it up, and the new entry is not queued.
  EXPECT_EQ(stack_ids().size(), 4u);

  // An empty separator is accepted and joins the texts directly. The second call makes another
  // entry, with the next id.
  EXPECT_EQ(ok("stack_combine", R"({"separator":""})"), std::to_string(id + 1));
  EXPECT_EQ(item(id + 1).text, "first/home/u/a.txt\n/home/u/b.txt");

  // After the two removals just the image and 999 are left: the stack is not empty, yet nothing in
  // it can be combined.
  ok("stack_set_order", ids_json({image}));
  ok("stack_remove", R"({"id":)" + std::to_string(text) + "}");
  ok("stack_remove", R"({"id":)" + std::to_string(files_id) + "}");
  EXPECT_EQ(error("stack_combine", R"({"separator":","})"),
            "The stack has no text entries to combine.");
}

TEST_F(StackCommandsTest, SaveCollectionKeepsStackOrder) {
  EXPECT_EQ(error("stack_save_collection", R"({"name":"Queue"})"), "The stack is empty.");
  const std::int64_t a = add_text("alpha");
  const std::int64_t b = add_text("beta");
  ok("stack_add", ids_json({b, a}));
  // A name of spaces is blank after trimming; the same trimming turns " Queue " into "Queue"
  // below.
  EXPECT_EQ(error("stack_save_collection", R"({"name":"  "})"), "name must not be empty");
  shell_.clear_calls();

  const std::int64_t id =
      json::as_i64(json::parse(ok("stack_save_collection", R"({"name":" Queue "})")));
  EXPECT_THAT(events(), ElementsAre("emit collections-changed null"));
  // Taken after the last command, as it stays locked to the end of the test.
  auto store = state_->lock_store();
  const auto collections = store->collections();
  ASSERT_EQ(collections.size(), 1u);
  EXPECT_EQ(collections[0].id, id);
  EXPECT_EQ(collections[0].name, "Queue");
  // Icon and color are supplied by the command, since the payload carries just a name.
  EXPECT_EQ(collections[0].icon, "layers");
  EXPECT_EQ(collections[0].color, "amber");
  EXPECT_EQ(collections[0].item_count, 2);
}

}  // namespace
}  // namespace vorlix
