/*
 * Checks how the store saves, refuses, lists and deletes snippets. Each test writes through
 * save_snippet and reads back through snippets(), dropping to raw SQL where the stored form
 * matters or where damaged rows have to be planted. The fixture's clock_ supplies the expected
 * timestamps, so a test moves it forward to tell creation from update. Refusals are compared by
 * error kind and exact message.
 */
#include <functional>

#include "clipboard_core/snippet.hpp"
#include "clipboard_core/store.hpp"
#include "store_fixture.hpp"

namespace clipboard_core {
namespace {

using testing::StoreTest;

class SnippetsTest : public StoreTest {
 protected:
  // Runs `f` and returns the message of the StoreError it throws. A wrong kind fails the test but
  // still returns the message; other exception types pass through. With no throw, the placeholder
  // text makes the caller's comparison fail.
  std::string error_of(const std::function<void()>& f, StoreError::Kind kind) {
    try {
      f();
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), kind) << e.what();
      return e.what();
    }
    return "(no error)";
  }
  // The id keeps its default, which save_snippet takes as a request to insert.
  static Snippet snippet(std::string title, std::string category = "", bool favorite = false) {
    Snippet s;
    s.title = std::move(title);
    s.body = "Hello {{ name }}";
    s.category = std::move(category);
    s.favorite = favorite;
    return s;
  }
};

TEST_F(SnippetsTest, InsertThenUpdate) {
  Snippet s = snippet("  Greeting \n", " Mail ");
  s.body = "  Dear {{name}},\n";
  s.tags = {"with space", "a \"quote\"", "\u00e4"};
  s.created_at = 5;  // the clock decides, not the argument
  s.updated_at = 6;
  std::int64_t id = store_.save_snippet(s);
  std::vector<Snippet> all = store_.snippets();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].id, id);
  EXPECT_EQ(all[0].title, "Greeting");
  EXPECT_EQ(all[0].category, "Mail");
  EXPECT_EQ(all[0].body, "  Dear {{name}},\n");  // unchanged
  EXPECT_EQ(all[0].tags, s.tags);
  EXPECT_EQ(all[0].created_at, clock_);
  EXPECT_EQ(all[0].updated_at, clock_);
  EXPECT_FALSE(all[0].favorite);

  clock_ += 500;
  // The copy carries the stored id, which turns the next save into an update of that row.
  Snippet edit = all[0];
  edit.body = "changed";
  edit.tags = {};
  edit.favorite = true;
  EXPECT_EQ(store_.save_snippet(edit), id);
  all = store_.snippets();
  EXPECT_EQ(all[0].body, "changed");
  EXPECT_TRUE(all[0].tags.empty());
  EXPECT_TRUE(all[0].favorite);
  // An update keeps the creation time: the clock has moved on by 500 since the insert.
  EXPECT_EQ(all[0].created_at, clock_ - 500);
  EXPECT_EQ(all[0].updated_at, clock_);
  // An empty tag list is stored as the JSON text [], not as NULL or an empty string.
  EXPECT_EQ(scalar("SELECT tags = '[]' FROM snippets"), 1);

  store_.delete_snippet(id);
  store_.delete_snippet(id);  // again: no error
  EXPECT_TRUE(store_.snippets().empty());
}

TEST_F(SnippetsTest, Refusals) {
  // U+3000 is the ideographic space, so the blank check has to cover more than ASCII white space.
  EXPECT_EQ(error_of([&] { store_.save_snippet(snippet(" \u3000 ")); }, StoreError::Kind::Invalid),
            "title must not be empty");
  // An id without a row is refused, not inserted under that id.
  for (std::int64_t id : {std::int64_t{42}, std::int64_t{-1}}) {
    Snippet s = snippet("t");
    s.id = id;
    EXPECT_EQ(error_of([&] { store_.save_snippet(s); }, StoreError::Kind::NotFound), "not found");
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM snippets"), 0);
}

TEST_F(SnippetsTest, ListingOrderAndDamagedTags) {
  // Saved in a different order from the expected listing, so insertion order cannot pass.
  for (const Snippet& s :
       {snippet("Banana"), snippet("apple"), snippet("x", "work"), snippet("y", "Work"),
        snippet("fav b", "z", true), snippet("fav a", "", true)}) {
    store_.save_snippet(s);
  }
  // Plants text that is not JSON at all, then below valid JSON that is not an array. Both rows
  // must still be listed, with no tags.
  sql("UPDATE snippets SET tags = '' WHERE title = 'apple'");
  sql("UPDATE snippets SET tags = '{\"a\":1}' WHERE title = 'Banana'");
  std::vector<std::string> titles;
  for (const Snippet& s : store_.snippets()) {
    titles.push_back(s.title);
    EXPECT_TRUE(s.tags.empty()) << s.title;
  }
  // Favourites first; then by category byte order (empty first, capitals before small
  // letters); then by title ignoring ASCII case.
  EXPECT_EQ(titles, (std::vector<std::string>{"fav a", "fav b", "apple", "Banana", "y", "x"}));
}

}  // namespace
}  // namespace clipboard_core
