#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>

#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "store_fixture.hpp"

namespace clipboard_core {
namespace {

using testing::StoreTest;
using V = std::vector<std::int64_t>;
using Paths = std::vector<std::string>;

class ItemsTest : public StoreTest {
 protected:
  std::int64_t add(const std::string& text) {
    clock_ += 1000;
    return store_.add_text(text, "Editor");
  }
  // An image entry whose files are named after `name`.
  std::int64_t add_image(const std::string& name, bool with_thumb = true) {
    Capture c;
    c.image = ClipImage{
        "/img/" + name + ".png", with_thumb ? "/img/" + name + ".webp" : "", 4, 3, 100, name};
    clock_ += 1000;
    std::int64_t id = store_.save_capture(c).id;
    if (!with_thumb) sql("UPDATE items SET thumb_path = NULL WHERE id = " + std::to_string(id));
    return id;
  }
  V ids() {
    V out;
    sqlite::Statement st =
        clipboard_core::test_connection(store_).prepare("SELECT id FROM items ORDER BY id");
    while (st.step()) out.push_back(st.column_int(0));
    return out;
  }
  std::string error_of(const std::function<void()>& f) {
    try {
      f();
    } catch (const StoreError& e) {
      return e.what();
    }
    return "(no error)";
  }
  // SQL that makes the next removal of `id` fail halfway, inside the transaction.
  void fail_on_delete_of(std::int64_t id) {
    sql("CREATE TEMP TRIGGER boom BEFORE DELETE ON items WHEN old.id = " + std::to_string(id) +
        " BEGIN SELECT RAISE(ABORT, 'boom'); END");
  }
};

TEST_F(ItemsTest, FlagsAndTitles) {
  std::int64_t id = add("entry");
  const std::int64_t used = store_.get(id).used_at;
  clock_ += 5000;
  store_.set_pinned(id, true);
  store_.set_pinned(id, true);  // again: no error
  store_.set_favorite(id, true);
  ClipItem item = store_.get(id);
  EXPECT_TRUE(item.pinned && item.favorite);
  EXPECT_EQ(item.used_at, used);
  store_.set_pinned(id, false);
  store_.set_favorite(id, false);
  item = store_.get(id);
  EXPECT_FALSE(item.pinned || item.favorite);

  const std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> titles = {
      {"  Plan \u3000", "Plan"},
      {" \t\n", std::nullopt},
      {"", std::nullopt},
      {"a  b", "a  b"},
      {std::nullopt, std::nullopt}};
  for (const auto& [given, stored] : titles) {
    store_.set_title(id, std::string("old"));
    store_.set_title(id, given);
    EXPECT_EQ(store_.get(id).title, stored) << given.value_or("(none)");
  }
  EXPECT_EQ(store_.get(id).used_at, used);

  for (auto f : {std::function<void()>([&] { store_.set_pinned(999, true); }),
                 std::function<void()>([&] { store_.set_favorite(999, false); }),
                 std::function<void()>([&] { store_.set_title(999, std::string("x")); })}) {
    EXPECT_EQ(error_of(f), "not found");
  }
}

TEST_F(ItemsTest, DeleteByIds) {
  std::int64_t text = add("text");
  std::int64_t image = add_image("a");
  std::int64_t no_thumb = add_image("b", false);
  std::int64_t c = store_.create_collection("c", "folder", "amber");
  store_.add_to_collection(c, {image});

  DeletedItems none = store_.delete_items({});
  EXPECT_EQ(none.count, 0u);
  EXPECT_TRUE(none.files.empty());

  DeletedItems out = store_.delete_items({no_thumb, 999, image, text, image});
  EXPECT_EQ(out.count, 3u);
  EXPECT_EQ(out.files, (Paths{"/img/b.png", "/img/a.png", "/img/a.webp"}));
  EXPECT_TRUE(ids().empty());
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM collection_items"), 0);
  EXPECT_EQ(store_.collections().size(), 1u);  // the collection stays, emptied
}

// Identical images share their files: a removal reports a file only when no entry is left that
// still uses it, however the entries went.
TEST_F(ItemsTest, SharedImageFilesAreReportedWithTheirLastEntry) {
  auto share = [&] {
    std::int64_t image = add_image("s");
    // A file list captured with the same image: another entry, the same files.
    Capture files;
    files.files = {"/home/u/s.png"};
    files.image = ClipImage{"/img/s.png", "/img/s.webp", 4, 3, 100, "s"};
    clock_ += 1000;
    std::int64_t other = store_.save_capture(files).id;
    EXPECT_NE(image, other);
    return std::pair{image, other};
  };
  const Paths both = {"/img/s.png", "/img/s.webp"};

  auto [a, b] = share();
  EXPECT_TRUE(store_.delete_items({a}).files.empty());
  EXPECT_EQ(store_.delete_items({b}).files, both);

  std::tie(a, b) = share();
  DeletedItems out = store_.delete_items({a, b});  // reported once
  EXPECT_EQ(out.count, 2u);
  EXPECT_EQ(out.files, both);

  std::tie(a, b) = share();
  store_.set_pinned(b, true);
  EXPECT_TRUE(store_.clear(true).files.empty());
  EXPECT_EQ(store_.clear(false).files, both);

  std::tie(a, b) = share();
  sql("UPDATE items SET used_at = 0 WHERE id = " + std::to_string(a));
  EXPECT_TRUE(store_.enforce_retention(0, 30).files.empty());
  EXPECT_EQ(store_.enforce_retention(0, 30).count, 0u);
  store_.set_favorite(b, true);
  EXPECT_EQ(store_.referenced_files(), both);
}

TEST_F(ItemsTest, ClearKeepsSavedEntriesOrEmptiesEverything) {
  std::int64_t plain = add("plain");
  std::int64_t pinned = add("pinned");
  std::int64_t fav = add("favourite");
  std::int64_t member = add("member");
  std::int64_t image = add_image("x");
  store_.set_pinned(pinned, true);
  store_.set_favorite(fav, true);
  std::int64_t c = store_.create_collection("c", "folder", "amber");
  store_.add_to_collection(c, {member});

  DeletedItems kept = store_.clear(true);
  EXPECT_EQ(kept.count, 2u);
  EXPECT_EQ(kept.files, (Paths{"/img/x.png", "/img/x.webp"}));
  EXPECT_EQ(ids(), (V{pinned, fav, member}));
  (void)plain;
  (void)image;

  EXPECT_EQ(store_.clear(false).count, 3u);
  EXPECT_TRUE(ids().empty());
  std::vector<Collection> cs = store_.collections();
  ASSERT_EQ(cs.size(), 1u);
  EXPECT_EQ(cs[0].item_count, 0);
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Cleared content must not stay readable in the database file, its write-ahead log or the
// search index.
TEST_F(ItemsTest, ClearLeavesNoTraceOfRemovedContent) {
  const std::string db_path = clipboard_core::test_connection(store_).file_name();
  const std::string fts_rows_when_empty =
      std::to_string(scalar("SELECT COUNT(*) FROM items_fts_data"));
  const std::string secret = "Hunter2-QXZWV-correct-horse";
  add("keep me");
  store_.set_pinned(1, true);
  {
    sqlite::Transaction tx(clipboard_core::test_connection(store_));
    for (int i = 0; i < 300; ++i) add(secret + " " + std::to_string(i) + std::string(400, 'z'));
    tx.commit();
  }
  store_.set_title(2, secret);
  EXPECT_NE(file_bytes(db_path + "-wal").find(secret), std::string::npos);  // there to remove

  store_.clear(true);
  store_.scrub();  // as the program has it done after every removal
  EXPECT_EQ(ids(), V{1});
  EXPECT_EQ(file_bytes(db_path).find(secret), std::string::npos);
  EXPECT_EQ(file_bytes(db_path + "-wal").find(secret), std::string::npos);
  ListQuery q;
  q.query = "QXZWV";
  EXPECT_TRUE(store_.list(q).empty());
  // Only the kept entry's trigrams are left: the index is as small as after one capture.
  store_.clear(false);
  EXPECT_EQ(std::to_string(scalar("SELECT COUNT(*) FROM items_fts_data")), fts_rows_when_empty);
}

TEST_F(ItemsTest, RetentionByCountAndAge) {
  // Ten unprotected entries and two pinned ones among them.
  V unprotected;
  for (int i = 0; i < 12; ++i) unprotected.push_back(add("entry " + std::to_string(i)));
  store_.set_pinned(unprotected[0], true);
  store_.set_pinned(unprotected[5], true);
  V pinned = {unprotected[0], unprotected[5]};
  unprotected.erase(unprotected.begin() + 5);
  unprotected.erase(unprotected.begin());

  DeletedItems none = store_.enforce_retention(0, 0);
  EXPECT_EQ(none.count, 0u);
  EXPECT_EQ(ids().size(), 12u);

  store_.touch(unprotected[0]);  // used again: back among the newest
  DeletedItems out = store_.enforce_retention(3, 0);
  EXPECT_EQ(out.count, 7u);
  EXPECT_EQ(ids(), (V{pinned[0], unprotected[0], pinned[1], unprotected[8], unprotected[9]}));
}

// A removal of most of the history rebuilds the search index instead of updating it per row;
// what remains must still be found, and nothing removed.
TEST_F(ItemsTest, LargeRemovalKeepsTheSearchIndexExact) {
  {
    sqlite::Transaction tx(clipboard_core::test_connection(store_));
    for (int i = 0; i < 1100; ++i) add("gadget " + std::to_string(i));
    tx.commit();
  }
  EXPECT_EQ(store_.enforce_retention(40, 0).count, 1060u);
  ListQuery q;
  q.query = "gadget";
  std::vector<ClipItem> found = store_.list(q);
  ASSERT_EQ(found.size(), 40u);
  EXPECT_EQ(found.front().id, 1100);
  q.query = "1059";  // removed
  EXPECT_TRUE(store_.list(q).empty());
  q.query = "1060";  // the oldest kept
  EXPECT_EQ(store_.list(q).size(), 1u);
  EXPECT_NO_THROW(sql("INSERT INTO items_fts(items_fts) VALUES ('integrity-check')"));
  add("gadget new");
  q.query = "new";
  EXPECT_EQ(store_.list(q).size(), 1u);  // the per-row trigger is back
}

TEST_F(ItemsTest, RetentionByAgeLooksAtLastUse) {
  const std::int64_t day = 86'400'000;
  std::int64_t old_unused = add("used 31 days ago");
  std::int64_t old_used = add("created 40 days ago, used yesterday");
  std::int64_t old_fav = add("favourite used a year ago");
  std::int64_t old_member = add("in a collection, used a year ago");
  std::int64_t fresh = add("fresh");
  auto set_times = [&](std::int64_t id, std::int64_t created, std::int64_t used) {
    sql("UPDATE items SET created_at = " + std::to_string(created) +
        ", used_at = " + std::to_string(used) + " WHERE id = " + std::to_string(id));
  };
  set_times(old_unused, clock_ - 31 * day, clock_ - 31 * day);
  set_times(old_used, clock_ - 40 * day, clock_ - day);
  set_times(old_fav, clock_ - 365 * day, clock_ - 365 * day);
  set_times(old_member, clock_ - 365 * day, clock_ - 365 * day);
  store_.set_favorite(old_fav, true);
  store_.add_to_collection(store_.create_collection("c", "", ""), {old_member});

  // The largest day limit reaches back before 1970; computed in 32 bits it would wrap around
  // into the future and delete every unprotected entry.
  const std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
  EXPECT_EQ(store_.enforce_retention(0, max).count, 0u);
  EXPECT_EQ(store_.enforce_retention(max, max).count, 0u);

  DeletedItems out = store_.enforce_retention(0, 30);
  EXPECT_EQ(out.count, 1u);
  EXPECT_EQ(ids(), (V{old_used, old_fav, old_member, fresh}));
  // Both rules together: age first, then count over what is left unprotected.
  EXPECT_EQ(store_.enforce_retention(1, 30).count, 1u);
  EXPECT_EQ(ids(), (V{old_fav, old_member, fresh}));
}

TEST_F(ItemsTest, FailedRemovalsChangeNothing) {
  std::int64_t a = add_image("a");
  std::int64_t b = add("b");
  std::int64_t c = add("c");
  sql("UPDATE items SET used_at = 0 WHERE id = " + std::to_string(c));
  fail_on_delete_of(b);

  EXPECT_EQ(error_of([&] { store_.delete_items({a, b}); }), "database error: boom");
  EXPECT_EQ(error_of([&] { store_.clear(false); }), "database error: boom");
  EXPECT_EQ(ids(), (V{a, b, c}));
  // Clearing rebuilds the search index around the removal; the failure undid that too.
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM sqlite_master WHERE name = 'items_fts_delete'"), 1);

  // The age rule (c) commits on its own; the count rule then fails on a and reports it.
  sql("DROP TRIGGER boom");
  fail_on_delete_of(a);
  EXPECT_EQ(error_of([&] { store_.enforce_retention(1, 1); }), "database error: boom");
  EXPECT_EQ(ids(), (V{a, b}));
  // Nothing was left open: the next call works.
  sql("DROP TRIGGER boom");
  EXPECT_EQ(store_.delete_items({a}).files, (Paths{"/img/a.png", "/img/a.webp"}));
  ListQuery q;
  q.query = "b";
  EXPECT_EQ(store_.list(q).size(), 1u);
}

TEST_F(ItemsTest, ReferencedFiles) {
  add("text");
  add_image("a");
  add_image("b", false);
  Paths files = store_.referenced_files();
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (Paths{"/img/a.png", "/img/a.webp", "/img/b.png"}));
}

}  // namespace
}  // namespace clipboard_core
