/*
 * Exercises collections through the store: creating, changing, deleting and listing them, the
 * positions of their members, and the undoing of calls that fail partway. Positions are read
 * straight from the collection_items table over the store's own connection. The helpers move the
 * clock forward before each new entry, so entries get distinct, rising times. Temporary triggers
 * make a chosen row fail in the middle of a call.
 */
#include <algorithm>
#include <functional>

#include "clipboard_core/collection.hpp"
#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "store_fixture.hpp"

namespace clipboard_core {
namespace {

using testing::StoreTest;
using V = std::vector<std::int64_t>;

class CollectionsTest : public StoreTest {
 protected:
  std::int64_t add(const std::string& text) {
    clock_ += 1000;
    return store_.add_text(text, "Editor");
  }
  // The number goes into both paths and the hash, so different numbers give different images and a
  // thumbnail path tells which entry it came from.
  std::int64_t add_image(int n) {
    Capture c;
    c.image = ClipImage{"/img/" + std::to_string(n) + ".png",
                        "/img/" + std::to_string(n) + ".webp",
                        1,
                        1,
                        1,
                        "hash" + std::to_string(n)};
    clock_ += 1000;
    return store_.save_capture(c).id;
  }
  // item id → position, in item order
  std::vector<std::pair<std::int64_t, std::int64_t>> positions(std::int64_t collection) {
    std::vector<std::pair<std::int64_t, std::int64_t>> out;
    // Sorting by item id and not by position keeps the expected lists stable when members share a
    // position.
    sqlite::Statement st = clipboard_core::test_connection(store_).prepare(
        "SELECT item_id, position FROM collection_items WHERE collection_id = ?1 ORDER BY item_id");
    st.bind_int(1, collection);
    while (st.step()) out.emplace_back(st.column_int(0), st.column_int(1));
    return out;
  }
  // Checks the kind of the StoreError and returns its text for the caller to compare. If nothing
  // is thrown, the marker text makes that comparison fail; other exception types pass through.
  std::string error_of(const std::function<void()>& f, StoreError::Kind kind) {
    try {
      f();
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), kind) << e.what();
      return e.what();
    }
    return "(no error)";
  }
  using P = std::vector<std::pair<std::int64_t, std::int64_t>>;
};

TEST_F(CollectionsTest, CreateUpdateDeleteAndListingOrder) {
  EXPECT_TRUE(store_.collections().empty());
  // The ideographic space U+3000 counts as blank along with the ASCII space and tab, so nothing is
  // left of this name.
  EXPECT_EQ(error_of([&] { store_.create_collection(" \u3000\t", "folder", "amber"); },
                     StoreError::Kind::Invalid),
            "name must not be empty");
  std::int64_t work = store_.create_collection("  Work  ", "", " red ");
  clock_ += 10;
  std::int64_t home = store_.create_collection("Home", "house", "blue");
  // The refused call above used up no position: the second collection actually stored is at 2.
  EXPECT_EQ(scalar("SELECT position FROM collections WHERE id = " + std::to_string(home)), 2);

  std::vector<Collection> cs = store_.collections();
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].id, work);
  EXPECT_EQ(cs[0].name, "Work");
  EXPECT_EQ(cs[0].icon, "");  // any text, stored as given
  EXPECT_EQ(cs[0].color, " red ");
  EXPECT_EQ(cs[0].created_at, clock_ - 10);
  EXPECT_EQ(cs[0].item_count, 0);
  EXPECT_TRUE(cs[0].thumbs.empty() && cs[0].kinds.empty());
  // The literal is split to insert the creation time, which equals the current clock because
  // `home` was created after the last step.
  EXPECT_EQ(to_json(std::vector<Collection>{cs[1]}),
            R"([{"id":2,"name":"Home","icon":"house","color":"blue","createdAt":)" +
                std::to_string(clock_) + R"(,"itemCount":0,"thumbs":[],"kinds":[]}])");

  // Order is by position, ties by creation time; renaming keeps both.
  sql("UPDATE collections SET position = 1");
  store_.update_collection(home, " Haus ", "house", "green");
  cs = store_.collections();
  EXPECT_EQ(cs[0].id, work);
  EXPECT_EQ(cs[1].name, "Haus");
  EXPECT_EQ(cs[1].color, "green");
  EXPECT_EQ(cs[1].created_at, clock_);
  EXPECT_EQ(
      error_of([&] { store_.update_collection(home, " ", "", ""); }, StoreError::Kind::Invalid),
      "name must not be empty");

  std::int64_t item = add("member");
  store_.add_to_collection(work, {item});
  store_.add_to_collection(home, {item});
  store_.delete_collection(work);
  store_.delete_collection(work);                    // again: no effect, no error
  EXPECT_EQ(store_.get(item).collections, V{home});  // the entry stays, in its other collection
  // Updating a collection that is gone is an error, unlike deleting it again.
  EXPECT_EQ(
      error_of([&] { store_.update_collection(work, "x", "", ""); }, StoreError::Kind::NotFound),
      "not found");
}

TEST_F(CollectionsTest, Positions) {
  // History entries 3, 4, 5 and 7.
  for (int i = 1; i <= 7; ++i) add("entry " + std::to_string(i));
  // Leaves ids that differ from the positions given out below, so mixing up the two would show.
  store_.delete_items({1, 2, 6});
  std::int64_t c = store_.create_collection("c", "folder", "amber");

  EXPECT_EQ(store_.add_to_collection(c, {3, 4}), 2u);
  EXPECT_EQ(positions(c), (P{{3, 1}, {4, 2}}));
  // The highest position is 2, so the list's slots start at 3. Entry 4 is already a member and
  // uses up slot 3 without moving, and 5 gets 4. The result counts only the rows added.
  EXPECT_EQ(store_.add_to_collection(c, {4, 5}), 1u);  // 4 stays, 5 after the skipped slot
  EXPECT_EQ(positions(c), (P{{3, 1}, {4, 2}, {5, 4}}));
  // The highest position is now 4, so the first 7 gets 5; the second finds it already a member and
  // is not counted.
  EXPECT_EQ(store_.add_to_collection(c, {7, 7}), 1u);
  EXPECT_EQ(positions(c), (P{{3, 1}, {4, 2}, {5, 4}, {7, 5}}));

  // Listed members take their index in the list, so 5 gets 0 and 3 gets 1. Members 4 and 7 are not
  // listed and keep 2 and 5.
  store_.reorder_collection(c, {5, 3, 99});  // 99 is no member: ignored
  EXPECT_EQ(positions(c), (P{{3, 1}, {4, 2}, {5, 0}, {7, 5}}));
  // Entry 7 ends at index 2 and 4 at index 1, while 3 and 5 keep theirs. Positions are therefore
  // not unique: 3 and 4 now share 1.
  store_.reorder_collection(c, {7, 4, 7});  // named twice: its last index
  EXPECT_EQ(positions(c), (P{{3, 1}, {4, 1}, {5, 0}, {7, 2}}));

  // Removal does not renumber the members that stay.
  store_.remove_from_collection(c, {4, 99});
  EXPECT_EQ(positions(c), (P{{3, 1}, {5, 0}, {7, 2}}));
  EXPECT_NO_THROW(store_.get(4));  // still in the history

  // Deleting an entry takes it out of every collection.
  store_.delete_items({5});
  EXPECT_EQ(store_.collections()[0].item_count, 2);
}

TEST_F(CollectionsTest, FailedAddsLeaveNothingBehind) {
  std::int64_t a = add("a");
  std::int64_t b = add("b");
  std::int64_t c = store_.create_collection("c", "folder", "amber");
  // An id that is not in the history breaks the foreign key: nothing of the call stays.
  EXPECT_EQ(error_of(
                [&] {
                  store_.add_to_collection(c, {a, 999});
                },
                StoreError::Kind::Db),
            "database error: FOREIGN KEY constraint failed");
  // This time the entry exists and the collection does not; a membership row needs both.
  EXPECT_EQ(error_of([&] { store_.add_to_collection(12345, {a}); }, StoreError::Kind::Db),
            "database error: FOREIGN KEY constraint failed");
  EXPECT_TRUE(positions(c).empty());

  // A failure inside the transaction after the first row, too.
  sql("CREATE TEMP TRIGGER boom BEFORE INSERT ON collection_items WHEN new.item_id = " +
      std::to_string(b) + " BEGIN SELECT RAISE(ABORT, 'boom'); END");
  // RAISE(ABORT) undoes only the statement it stops, not earlier ones of the same transaction. A
  // row already written for `a` disappears only through a rollback.
  EXPECT_EQ(error_of(
                [&] {
                  store_.add_to_collection(c, {a, b});
                },
                StoreError::Kind::Db),
            "database error: boom");
  EXPECT_TRUE(positions(c).empty());
  // The trigger has to go before the next add can succeed, and its name is used again below.
  sql("DROP TRIGGER boom");
  store_.add_to_collection(c, {a, b});
  sql("CREATE TEMP TRIGGER boom BEFORE UPDATE ON collection_items WHEN new.item_id = " +
      std::to_string(a) + " BEGIN SELECT RAISE(ABORT, 'boom'); END");
  EXPECT_EQ(error_of(
                [&] {
                  // `b` comes first in the list and would move to 0, while the trigger refuses the
                  // change to `a`. The unchanged positions 1 and 2 show that no half-finished
                  // order remains.
                  store_.reorder_collection(c, {b, a});
                },
                StoreError::Kind::Db),
            "database error: boom");
  EXPECT_EQ(positions(c), (P{{a, 1}, {b, 2}}));
}

TEST_F(CollectionsTest, ThumbsAndKinds) {
  std::int64_t images = store_.create_collection("images", "folder", "amber");
  std::int64_t texts = store_.create_collection("texts", "folder", "amber");
  V ids;
  // Six images are more than the four thumbnails a listing returns, so the cut-off is tested too.
  for (int i = 0; i < 6; ++i) ids.push_back(add_image(i));
  std::int64_t url = add("https://example.com/x");
  std::int64_t text = add("plain words");
  // Added in reverse, then put in order: the thumbnails follow the positions.
  store_.add_to_collection(images, {ids[5], ids[4], ids[3], url, ids[2], ids[1], ids[0]});
  // The URL sits at index 1, between the first two images, to show that an entry without a
  // thumbnail does not use up one of the four places.
  store_.reorder_collection(images, {ids[0], url, ids[1], ids[2], ids[3], ids[4], ids[5]});
  store_.add_to_collection(texts, {text, url});
  sql("UPDATE items SET kind = 'BOGUS' WHERE id = " + std::to_string(text));

  std::vector<Collection> cs = store_.collections();
  ASSERT_EQ(cs.size(), 2u);
  EXPECT_EQ(cs[0].item_count, 7);
  // Images 4 and 5 are left out here, although the count above includes all seven members.
  EXPECT_EQ(cs[0].thumbs,
            (std::vector<std::string>{"/img/0.webp", "/img/1.webp", "/img/2.webp", "/img/3.webp"}));
  std::vector<ClipKind> kinds = cs[0].kinds;
  // The order of the kinds is not what is tested, so they are sorted by enum value before the
  // comparison.
  std::sort(kinds.begin(), kinds.end());
  EXPECT_EQ(kinds, (std::vector<ClipKind>{ClipKind::Url, ClipKind::Image}));
  EXPECT_TRUE(cs[1].thumbs.empty());
  EXPECT_EQ(cs[1].kinds, std::vector<ClipKind>{ClipKind::Url});  // an unknown kind is skipped
}

}  // namespace
}  // namespace clipboard_core
