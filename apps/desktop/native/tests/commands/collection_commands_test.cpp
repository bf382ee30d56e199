/*
 * Runs the collection commands as one script against a single store, checking after each step the
 * answer or message and whether the pages were told. The steps build on each other: the collection
 * made first is renamed, filled, reordered and thinned out by the later ones, and the lists read
 * at the end show the sum of it. Moving or removing a step therefore changes what later steps must
 * answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_fixture.hpp"

namespace vorlix {
namespace {

namespace json = foundation::json;
using test_support::CommandTest;

class CollectionCommandsTest : public CommandTest {};

// One script over one store: each step's answer (or message) and whether it tells the pages.
TEST_F(CollectionCommandsTest, AnswersMessagesAndEvents) {
  const std::int64_t a = add_text("a"), b = add_text("b"), c = add_text("c");
  const std::string items =
      "[" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c) + "]";
  struct Step {
    std::string command;
    std::string payload;
    std::string answer;  // JSON answer, or the message when `fails`
    bool fails;
    bool event;
  };
  // Ids are literal here: the first collection gets 1, and 9, 42 and 999 do not exist. Adding
  // answers how many entries were new, so the same three give 3 and then 0. The event follows
  // success, not change: adding nothing new, removing an entry that is no member and deleting an
  // unknown collection all send it, while a reorder succeeds without one.
  const std::vector<Step> steps = {
      {"collection_create", R"({"name":"  Work ","icon":"folder","color":"blue"})", "1", false,
       true},
      {"collection_create", R"({"name":"   ","icon":"folder","color":"blue"})",
       "name must not be empty", true, false},
      {"collection_create", R"({"name":"Work","icon":"folder"})",
       "invalid args `color` for command `collection_create`: command collection_create missing "
       "required key color",
       true, false},
      {"collection_update", R"({"id":1,"name":"Projects","icon":"star","color":"red"})", "null",
       false, true},
      {"collection_update", R"({"id":9,"name":"X","icon":"star","color":"red"})", "not found", true,
       false},
      {"collection_update", R"({"id":1,"name":"","icon":"star","color":"red"})",
       "name must not be empty", true, false},
      {"collection_add", R"({"id":1,"items":)" + items + "}", "3", false, true},
      {"collection_add", R"({"id":1,"items":)" + items + "}", "0", false, true},
      {"collection_add", R"({"id":1,"items":[999]})",
       "database error: FOREIGN KEY constraint failed", true, false},
      {"collection_add", R"({"id":1,"items":[1,"2"]})",
       "invalid args `items` for command `collection_add`: invalid type: string \"2\", expected "
       "i64",
       true, false},
      {"collection_reorder",
       R"({"id":1,"items":[)" + std::to_string(c) + "," + std::to_string(a) + "]}", "null", false,
       false},
      {"collection_remove", R"({"id":1,"items":[)" + std::to_string(b) + "]}", "null", false, true},
      {"collection_remove", R"({"id":1,"items":[999]})", "null", false, true},
      {"collection_delete", R"({"id":42})", "null", false, true},
  };
  for (const Step& s : steps) {
    // Cleared at each step, so an event is counted for the step that sent it.
    shell_.clear_calls();
    if (s.fails) {
      EXPECT_EQ(error(s.command, s.payload), s.answer) << s.command << " " << s.payload;
    } else {
      EXPECT_EQ(ok(s.command, s.payload), s.answer) << s.command << " " << s.payload;
    }
    // Compares the whole list, so a second event, or one sent by a failing step, is caught too.
    EXPECT_EQ(events(), s.event ? std::vector<std::string>{"emit collections-changed null"}
                                : std::vector<std::string>{})
        << s.command << " " << s.payload;
  }

  const json::Value listed = json::parse(ok("collections_list"));
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0].find("name")->text, "Projects");
  EXPECT_EQ(listed.items[0].find("icon")->text, "star");
  // Three entries were added and one removed. The failed and repeated adds left no trace.
  EXPECT_EQ(json::as_i64(*listed.items[0].find("itemCount")), 2);
  // The collection's own order, as reordered.
  const json::Value members = json::parse(ok("history_list", R"({"query":{"collection":1}})"));
  ASSERT_EQ(members.items.size(), 2u);
  // The entry added last comes first, which the order of adding would not give; it shows that the
  // reorder was stored and outlived the removal of b.
  EXPECT_EQ(json::as_i64(*members.items[0].find("id")), c);
  EXPECT_EQ(json::as_i64(*members.items[1].find("id")), a);

  // Deleting the collection keeps its entries.
  EXPECT_EQ(ok("collection_delete", R"({"id":1})"), "null");
  EXPECT_EQ(ok("collections_list"), "[]");
  EXPECT_EQ(item_count(), 3);
}

}  // namespace
}  // namespace vorlix
