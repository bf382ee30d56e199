/*
 * Runs the snippet commands from JSON payload to JSON answer: saving, listing, deleting and using
 * a snippet. Use fills the placeholders in the body, publishes the result as plain text and then,
 * if asked, requests a paste. The writer here counts those requests and returns a preset outcome,
 * so the clipboard content and the paste can be checked apart from each other.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands_fixture.hpp"

namespace vorlix {
namespace {

namespace json = foundation::json;
namespace pi = platform_integration;
using test_support::CommandTest;

class SnippetCommandsTest : public CommandTest {
 protected:
  // The snippet is passed as JSON text and wrapped under its argument name; the command answers
  // with the bare id.
  std::int64_t save(const std::string& snippet) {
    return json::as_i64(json::parse(ok("snippet_save", R"({"snippet":)" + snippet + "}")));
  }
  // The values are inserted as they stand, so they must already be a JSON object, such as
  // {"name":"Ada"}.
  std::string use(std::int64_t id, const std::string& values, bool paste) {
    return R"({"id":)" + std::to_string(id) + R"(,"values":)" + values + R"(,"paste":)" +
           (paste ? "true" : "false") + "}";
  }
};

TEST_F(SnippetCommandsTest, SaveListAndDelete) {
  // Id 0 asks for a new snippet, as does a missing id. Saving again under the returned id updates
  // that row and answers the same id.
  const std::int64_t id = save(R"({"id":0,"title":" Greeting ","body":"Hi {{name}}"})");
  EXPECT_GT(id, 0);
  EXPECT_EQ(save(R"({"id":)" + std::to_string(id) + R"(,"title":"Hello","body":"Hello {{name}}"})"),
            id);
  const json::Value listed = json::parse(ok("snippets_list"));
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0].find("title")->text, "Hello");
  EXPECT_EQ(listed.items[0].find("body")->text, "Hello {{name}}");

  EXPECT_EQ(error("snippet_save", R"({"snippet":{"title":"  ","body":"x"}})"),
            "title must not be empty");
  // An unknown id other than 0 is refused; it does not create a snippet under that number.
  EXPECT_EQ(error("snippet_save", R"({"snippet":{"id":999,"title":"T","body":"x"}})"), "not found");
  EXPECT_EQ(error("snippet_save", R"({"snippet":{"title":"T","tags":"a"}})")
                .rfind("invalid args `snippet` for command `snippet_save`: invalid type", 0),
            0u);

  EXPECT_EQ(ok("snippet_delete", R"({"id":)" + std::to_string(id) + "}"), "null");
  // Deleting twice gives the same answer, so a caller need not know whether the snippet still
  // exists.
  EXPECT_EQ(ok("snippet_delete", R"({"id":)" + std::to_string(id) + "}"), "null");
  EXPECT_EQ(ok("snippets_list"), "[]");
  EXPECT_TRUE(events().empty());
}

TEST_F(SnippetCommandsTest, UseFillsCopiesAndPastesOnlyWhenAsked) {
  const std::int64_t id = save(R"({"title":"Sign-off","body":"Thanks, {{ name }} from {{team}}"})");
  const std::int64_t updated_at =
      json::as_i64(*json::parse(ok("snippets_list")).items[0].find("updatedAt"));

  // No value is given for team, so {{team}} stays in the text as written, while the spaces inside
  // {{ name }} do not prevent the match.
  EXPECT_EQ(ok("snippet_use", use(id, R"({"name":"Ada"})", false)),
            R"({"copied":true,"pasted":false,"needsPermission":false,"message":null})");
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{}.add(pi::kPlainText, "Thanks, Ada from {{team}}"));
  EXPECT_TRUE(fake_.desktop.clipboard().own_change(1));
  EXPECT_EQ(writer_.pastes.load(), 0);

  // The writer's outcome is passed through to the answer unchanged, message included. The text is
  // on the clipboard either way.
  writer_.outcome = {true, false, true,
                     "Copied. Allow Accessibility access so VORLIX can paste for you."};
  EXPECT_EQ(ok("snippet_use", use(id, R"({"name":"Bo","team":"Ops"})", true)),
            R"({"copied":true,"pasted":false,"needsPermission":true,"message":"Copied. Allow )"
            R"(Accessibility access so VORLIX can paste for you."})");
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{}.add(pi::kPlainText, "Thanks, Bo from Ops"));
  EXPECT_EQ(writer_.pastes.load(), 1);

  // Using changes nothing in the store and tells nobody.
  EXPECT_EQ(json::as_i64(*json::parse(ok("snippets_list")).items[0].find("updatedAt")), updated_at);
  EXPECT_EQ(item_count(), 0);
  EXPECT_TRUE(events().empty());
}

TEST_F(SnippetCommandsTest, UseFailuresLeaveTheClipboardAndPasteAlone) {
  const std::int64_t id = save(R"({"title":"S","body":"text"})");
  ok("snippet_delete", R"({"id":)" + std::to_string(id) + "}");
  EXPECT_EQ(error("snippet_use", use(id, "{}", true)), "snippet not found");

  // A snippet that exists gets past the lookup, so the failure now comes from the clipboard. It
  // ends the command before the paste request, although paste is true.
  const std::int64_t live = save(R"({"title":"S","body":"text"})");
  fake_.desktop.refuse(pi::fake::Op::Publish, "the clipboard could not be taken");
  EXPECT_EQ(error("snippet_use", use(live, "{}", true)), "the clipboard could not be taken");

  // Values must be strings: the number 1 is rejected, not converted to "1".
  EXPECT_EQ(error("snippet_use", use(live, R"({"a":1})", true)),
            "invalid args `values` for command `snippet_use`: invalid type: integer `1`, "
            "expected a string");
  // Still the empty offer, as none of the three failures published anything.
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{});
  EXPECT_EQ(writer_.pastes.load(), 0);
}

}  // namespace
}  // namespace vorlix
