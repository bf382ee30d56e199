/*
 * Exercises how captures become entries: the hash that decides identity, the insert or the update
 * of an existing row, edits of text, and the refusals along the way. Most tests save through the
 * store, move the fixture's clock by hand, and read back with get() or plain SQL to see which
 * columns changed. Identity rests on the hash of kind and content, so a repeated capture returns
 * the id of the earlier entry. The last tests cover storage limits: how far the write-ahead log
 * grows, and a save refused for lack of room.
 */
#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "foundation/json.hpp"
#include "store_fixture.hpp"

namespace clipboard_core {
namespace {

using testing::StoreTest;

// Gives the message for comparison and checks the kind on the way. A call that does not throw
// yields "(no error)", which then shows up in the failed comparison.
std::string error_of(const std::function<void()>& f, StoreError::Kind kind) {
  try {
    f();
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), kind) << e.what();
    return e.what();
  }
  return "(no error)";
}

TEST(CaptureHash, KnownVectorAndWhatEntersIt) {
  Capture abc;
  abc.text = "abc";
  // The fixed digest guards files already written: if the hash were computed differently, new
  // captures would no longer match the hashes stored with old entries.
  EXPECT_EQ(capture_hash(ClipKind::Text, abc), "913e2cec540f72fbae8c1ce3c2e39321");

  // Only the kind name tells "text" from "rich"; HTML and source do not enter.
  Capture rich = abc;
  rich.html = "<b>abc</b>";
  rich.source_app = "Browser";
  EXPECT_EQ(capture_hash(ClipKind::Text, rich), capture_hash(ClipKind::Text, abc));
  EXPECT_NE(capture_hash(ClipKind::Rich, abc), capture_hash(ClipKind::Text, abc));

  // Every path is terminated, so the same bytes split differently are another list.
  Capture ab, a_b, b_a;
  // Joined without terminators, {"ab"} and {"a", "b"} would both be the bytes ab. The third list
  // shows that order counts as well.
  ab.files = {"ab"};
  a_b.files = {"a", "b"};
  b_a.files = {"b", "a"};
  EXPECT_NE(capture_hash(ClipKind::Files, ab), capture_hash(ClipKind::Files, a_b));
  EXPECT_NE(capture_hash(ClipKind::Files, a_b), capture_hash(ClipKind::Files, b_a));

  // Images hash by their image hash only.
  Capture i1, i2;
  i1.image = ClipImage{"/1.png", "/1.webp", 1, 1, 1, "same"};
  i2.image = ClipImage{"/2.png", "", 2, 2, 2, "same"};
  EXPECT_EQ(capture_hash(ClipKind::Image, i1), capture_hash(ClipKind::Image, i2));
}

TEST_F(StoreTest, IdenticalCaptureOnlyMovesUseTimeAndSource) {
  SaveOutcome first = store_.save_capture(text_capture("hello", "Editor"));
  ASSERT_EQ(first.kind, SaveOutcome::Kind::Inserted);
  // Title and pin are set behind the store's back, so that a repeat which rewrote the whole row
  // would lose them.
  sql("UPDATE items SET title = 'T', pinned = 1");

  clock_ += 1000;
  EXPECT_EQ(store_.save_capture(text_capture("hello", "Terminal")),
            SaveOutcome::existing(first.id));
  clock_ += 1000;
  // A capture without a source moves the use time but leaves "Terminal" in place.
  EXPECT_EQ(store_.save_capture(text_capture("hello")), SaveOutcome::existing(first.id));

  ClipItem item = store_.get(first.id);
  // The clock moved twice by 1000 since the insert, so the creation time lies 2000 back.
  EXPECT_EQ(item.created_at, clock_ - 2000);
  EXPECT_EQ(item.used_at, clock_);
  EXPECT_EQ(item.source_app, "Terminal");
  EXPECT_EQ(item.title, "T");
  EXPECT_TRUE(item.pinned);
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1);
}

TEST_F(StoreTest, NewTextEntryRow) {
  SaveOutcome out = store_.save_capture(text_capture("  caf\u00e9 \U0001F600\n", "Editor"));
  ClipItem item = store_.get(out.id);
  EXPECT_EQ(item.kind, ClipKind::Text);
  EXPECT_EQ(item.created_at, clock_);
  EXPECT_EQ(item.used_at, clock_);
  EXPECT_EQ(item.text, "  caf\u00e9 \U0001F600\n");  // stored as captured
  EXPECT_EQ(item.preview, "caf\u00e9 \U0001F600");
  // Two spaces, four letters, a space, the emoji and the line feed make 9; in UTF-8 the same text
  // takes 13 bytes.
  EXPECT_EQ(item.char_count, 9);  // code points, not bytes
  EXPECT_FALSE(item.html.has_value());
  EXPECT_FALSE(item.has_html);
  EXPECT_FALSE(item.title.has_value());
  EXPECT_TRUE(item.files.empty());
  EXPECT_FALSE(item.image.has_value());
  EXPECT_EQ(item.source_app, "Editor");
  EXPECT_FALSE(item.pinned || item.favorite);
  EXPECT_TRUE(item.collections.empty());
}

TEST_F(StoreTest, KindTakesPartInIdentity) {
  Capture rich = text_capture("hello");
  rich.html = "<b>hello</b>";
  std::int64_t plain = store_.save_capture(text_capture("hello")).id;
  SaveOutcome r1 = store_.save_capture(rich);
  ASSERT_EQ(r1.kind, SaveOutcome::Kind::Inserted);
  EXPECT_NE(r1.id, plain);

  // HTML is not part of the hash, so different markup over the same text is the same rich entry.
  rich.html = "<i>hello</i>";
  EXPECT_EQ(store_.save_capture(rich), SaveOutcome::existing(r1.id));
  ClipItem item = store_.get(r1.id);
  EXPECT_EQ(item.kind, ClipKind::Rich);
  EXPECT_EQ(item.html, "<b>hello</b>");  // the first HTML stays
  EXPECT_TRUE(item.has_html);

  // Trailing white space makes another entry with the same preview.
  std::int64_t spaced = store_.save_capture(text_capture("hello  ")).id;
  EXPECT_NE(spaced, plain);
  // Since two entries can share a preview, it cannot be used to tell them apart.
  EXPECT_EQ(store_.get(spaced).preview, store_.get(plain).preview);
}

TEST_F(StoreTest, NothingToSave) {
  Capture html_only;
  html_only.html = "<p>x</p>";
  // U+3000, the ideographic space, counts as white space too. HTML alone does not make an entry
  // when there is no text, file or image.
  for (const Capture& c : {Capture{}, text_capture(""), text_capture(" \n\u3000"), html_only}) {
    EXPECT_EQ(store_.save_capture(c), SaveOutcome::empty());
  }
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 0);
  // add_text has to return an id, so it throws where save_capture reports an empty outcome.
  EXPECT_EQ(error_of([&] { store_.add_text("  ", "VORLIX"); }, StoreError::Kind::Invalid),
            "empty text");
}

TEST_F(StoreTest, FileCaptures) {
  // Blank text would not be saved alone, but the files make the capture worth keeping, and the two
  // spaces are then stored and counted.
  Capture two = text_capture("  ");
  two.files = {"/tmp/a.txt", "/tmp/sub dir/\"b\".txt"};
  two.html = "  ";
  SaveOutcome out = store_.save_capture(two);
  ASSERT_EQ(out.kind, SaveOutcome::Kind::Inserted);
  ClipItem item = store_.get(out.id);
  EXPECT_EQ(item.kind, ClipKind::Files);
  EXPECT_EQ(item.text, "  ");
  EXPECT_EQ(item.char_count, 2);
  EXPECT_FALSE(item.html.has_value());  // blank HTML is not stored
  EXPECT_EQ(item.files, two.files);
  // The preview shows only the last part of each path.
  EXPECT_EQ(item.preview, "2 files: a.txt, \"b\".txt");
  // The column holds compact JSON that a text search sees as the paths themselves.
  sqlite::Statement st = clipboard_core::test_connection(store_).prepare("SELECT files FROM items");
  ASSERT_TRUE(st.step());
  // Slashes stay as they are and there is no space after the comma; only the quotes inside a name
  // are escaped.
  EXPECT_EQ(st.column_text(0), R"(["/tmp/a.txt","/tmp/sub dir/\"b\".txt"])");

  // The same paths in another order hash differently and so become a second entry.
  Capture reversed = two;
  std::swap(reversed.files[0], reversed.files[1]);
  EXPECT_EQ(store_.save_capture(reversed).kind, SaveOutcome::Kind::Inserted);
}

TEST_F(StoreTest, ImageCaptures) {
  Capture image;
  image.image = ClipImage{"/img/ab.png", "/img/ab.webp", 1920, 1080, 12345, "abababab"};
  SaveOutcome out = store_.save_capture(image);
  ClipItem item = store_.get(out.id);
  EXPECT_EQ(item.kind, ClipKind::Image);
  EXPECT_FALSE(item.text.has_value());
  EXPECT_EQ(item.image, image.image);
  EXPECT_EQ(item.preview, "Image 1920\u00D71080");
  EXPECT_EQ(item.char_count, 0);

  // Only the image hash matches here. The first paths and sizes stay, so the entry does not point
  // to /img/other.png afterwards.
  Capture again;
  again.image = ClipImage{"/img/other.png", "", 1, 1, 1, "abababab"};
  EXPECT_EQ(store_.save_capture(again), SaveOutcome::existing(out.id));
  EXPECT_EQ(store_.get(out.id).image, image.image);
}

TEST_F(StoreTest, AddTextGivesTheEntryThatHoldsTheText) {
  std::int64_t id = store_.add_text("result", "UPPERCASE");
  EXPECT_EQ(store_.get(id).source_app, "UPPERCASE");
  // The repeat returns the old id, and its source replaces the earlier one.
  EXPECT_EQ(store_.add_text("result", "VORLIX"), id);
  EXPECT_EQ(store_.get(id).source_app, "VORLIX");
}

TEST_F(StoreTest, UpdateTextReclassifiesAndDropsHtml) {
  Capture code = text_capture("fn main() {\n  run(x);\n}");
  code.html = "<pre>...</pre>";
  std::int64_t id = store_.save_capture(code).id;
  sql("UPDATE items SET title = 'T', favorite = 1");
  ASSERT_EQ(store_.get(id).kind, ClipKind::Code);
  // Moving the clock makes an unwanted change of the use time visible below.
  clock_ += 5000;

  store_.update_text(id, "plain   words");
  ClipItem item = store_.get(id);
  EXPECT_EQ(item.kind, ClipKind::Text);
  EXPECT_EQ(item.text, "plain   words");
  EXPECT_FALSE(item.html.has_value());
  EXPECT_FALSE(item.has_html);
  EXPECT_EQ(item.preview, "plain words");
  // Five letters, three spaces and five letters: the count follows the stored text, while the
  // preview folds the run of spaces into one.
  EXPECT_EQ(item.char_count, 13);
  EXPECT_EQ(item.used_at, clock_ - 5000);  // editing is not a use
  EXPECT_EQ(item.title, "T");
  EXPECT_TRUE(item.favorite);
  // The new hash is the one a capture of the text would get.
  EXPECT_EQ(store_.save_capture(text_capture("plain   words")), SaveOutcome::existing(id));

  store_.update_text(id, "plain   words");  // its own text is no duplicate
  store_.update_text(id, "https://example.org/");
  EXPECT_EQ(store_.get(id).kind, ClipKind::Url);

  // An edit may empty an entry, though add_text refuses blank text.
  store_.update_text(id, "");
  item = store_.get(id);
  EXPECT_EQ(item.preview, "");
  EXPECT_EQ(item.char_count, 0);
  EXPECT_EQ(item.text, "");
}

TEST_F(StoreTest, UpdateTextRefusals) {
  std::int64_t a = store_.add_text("first", "t");
  std::int64_t b = store_.add_text("second", "t");
  // The message carries the id of the entry that already holds the text, here the first one.
  EXPECT_EQ(error_of([&] { store_.update_text(b, "first"); }, StoreError::Kind::Invalid),
            "identical entry already exists (#" + std::to_string(a) + ")");
  // The refusal comes without any change to the edited entry.
  EXPECT_EQ(store_.get(b).text, "second");

  Capture files;
  files.files = {"/a"};
  std::int64_t f = store_.save_capture(files).id;
  Capture image;
  image.image = ClipImage{"/i.png", "", 1, 1, 1, "h"};
  std::int64_t i = store_.save_capture(image).id;
  for (std::int64_t id : {f, i}) {
    EXPECT_EQ(error_of([&] { store_.update_text(id, "x"); }, StoreError::Kind::Invalid),
              "only text entries can be edited");
  }
  // An unknown id has a kind of its own, apart from the edits refused as invalid.
  EXPECT_EQ(error_of([&] { store_.update_text(999, "x"); }, StoreError::Kind::NotFound),
            "not found");
}

TEST_F(StoreTest, GetAndTouch) {
  EXPECT_EQ(error_of([&] { store_.get(42); }, StoreError::Kind::NotFound), "not found");

  std::int64_t id = store_.add_text("member", "t");
  // Both memberships are written directly, collection 8 before 3, to show that get() gathers more
  // than one.
  sql("INSERT INTO collections (id, name, created_at) VALUES (3, 'a', 0), (8, 'b', 0);"
      "INSERT INTO collection_items VALUES (8, " +
      std::to_string(id) +
      ", 1, 0);"
      "INSERT INTO collection_items VALUES (3, " +
      std::to_string(id) + ", 1, 0);");
  std::vector<std::int64_t> ids = store_.get(id).collections;
  // Sorted because the test does not rely on the order in which get() gives the collections.
  std::sort(ids.begin(), ids.end());
  EXPECT_EQ(ids, (std::vector<std::int64_t>{3, 8}));

  clock_ += 777;
  store_.touch(id);
  EXPECT_EQ(store_.get(id).used_at, clock_);
  EXPECT_EQ(store_.get(id).created_at, clock_ - 777);
  // Touching an unknown id does nothing, whereas get() and update_text() throw; the count below
  // shows that no row was made either.
  EXPECT_NO_THROW(store_.touch(999));
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1);
}

TEST_F(StoreTest, InvalidUtf8CapturesStillReadAndWriteJson) {
  // 0xC3 wants a continuation byte but a space follows, so it is replaced alone and the space
  // stays. 0xFF is not valid anywhere in UTF-8.
  std::string bad = "caf\xc3 \xff";
  SaveOutcome out = store_.save_capture(text_capture(bad, std::string("App\xfe")));
  ClipItem item = store_.get(out.id);
  EXPECT_EQ(item.text, "caf\uFFFD \uFFFD");
  EXPECT_EQ(item.preview, "caf\uFFFD \uFFFD");
  EXPECT_EQ(item.source_app, "App\uFFFD");
  EXPECT_NO_THROW(foundation::json::parse(to_json(item)));
  // The raw capture still finds its entry.
  EXPECT_EQ(store_.save_capture(text_capture(bad)), SaveOutcome::existing(out.id));
}

}  // namespace
}  // namespace clipboard_core

namespace clipboard_core {
namespace {

using testing::StoreTest;

std::uintmax_t wal_bytes(const testing::TempDir& dir) {
  std::error_code ec;
  // The overload with an error code does not throw, so a log that is not there simply counts as 0
  // bytes.
  std::uintmax_t n = std::filesystem::file_size(dir.file("vorlix.db-wal"), ec);
  return ec ? 0 : n;
}

// Large captures leave their pages in the write-ahead log until an idle moment copies them;
// a log nobody copies is still copied far beyond that, so it stays bounded.
TEST_F(StoreTest, WriteAheadLogIsCopiedWhenIdleOrWhenFarTooLarge) {
  std::string big(1'000'000, 'x');
  int saved = 0;
  auto save = [&] {
    // The number has eight digits and replaces eight characters, so each text is new but equally
    // long. Identical texts would only touch the first entry and hardly grow the log.
    big.replace(0, 8, std::to_string(10'000'000 + saved++));
    store_.save_capture(text_capture(big));
  };
  while (!store_.checkpoint_due()) save();
  const std::uintmax_t grown = wal_bytes(dir_);
  // Each page in the log also has a frame header, so pages times 4096 is a lower bound for the
  // file size.
  EXPECT_GE(grown, std::uintmax_t{Store::kCheckpointPages} * 4096);
  EXPECT_GE(saved, 3);  // no commit on the way copied the log

  store_.checkpoint();
  EXPECT_FALSE(store_.checkpoint_due());
  save();  // the copied log is written again from its start
  // SQLite does not shrink the log when it starts again from the beginning. One save fits into the
  // old length, so the size stays the same.
  EXPECT_EQ(wal_bytes(dir_), grown);
  EXPECT_FALSE(store_.checkpoint_due());
  // The newest entry is read back whole while its pages may still lie in the log.
  EXPECT_EQ(store_.get(store_.list({}).front().id).text, big);

  // Without checkpoints: the log is reused once it passes the forced size.
  const std::uintmax_t forced = std::uintmax_t{Store::kForcedCheckpointPages} * (4096 + 24);
  // About 100 MB of text goes through the log with no explicit checkpoint.
  for (int i = 0; i < 100; ++i) save();
  // The limit counts frames of 4096 bytes plus a 24-byte header. The extra room allows for the log
  // running past it before it is used again.
  EXPECT_LT(wal_bytes(dir_), forced + 2 * grown);
  // Each save made its own row, so the numbered texts never collided and none was lost.
  EXPECT_EQ(scalar("SELECT count(*) FROM items"), saved);
}

// A file system without room: SQLite's own page limit stands in for it, with the same result
// code. The refused save is told apart from other database errors and harms nothing stored.
TEST_F(StoreTest, AFullDiskIsToldApartAndLeavesTheHistoryAsItWas) {
  const std::int64_t kept = store_.add_text("kept", "test");
  const std::int64_t pages = scalar("PRAGMA page_count");
  // With the limit at the present size the file cannot grow by a single page, while the text below
  // needs about 49 pages of 4096 bytes.
  sql("PRAGMA max_page_count = " + std::to_string(pages));
  try {
    store_.add_text(std::string(200'000, 'x'), "test");
    // This does not throw, so the checks after the catch still run.
    ADD_FAILURE() << "saved beyond the limit";
  } catch (const StoreError& e) {
    EXPECT_TRUE(e.is_disk_full()) << e.what();
    EXPECT_EQ(std::string(e.what()), "database error: database or disk is full");
  }
  // The failed insert must be rolled back in full, leaving the earlier entry readable and the
  // count at 1.
  EXPECT_EQ(store_.get(kept).text, "kept");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 1);

  // Other database errors are not taken for a full disk.
  try {
    clipboard_core::test_connection(store_).exec("SELECT * FROM nowhere");
  } catch (const StoreError& e) {
    EXPECT_FALSE(e.is_disk_full()) << e.what();
  }

  // Room again: the same save goes through, and the file is sound.
  sql("PRAGMA max_page_count = 1073741823");
  store_.add_text(std::string(200'000, 'x'), "test");
  EXPECT_EQ(scalar("SELECT COUNT(*) FROM items"), 2);
  // For a sound file integrity_check gives a single row with "ok"; otherwise its rows describe the
  // damage.
  sqlite::Statement check =
      clipboard_core::test_connection(store_).prepare("PRAGMA integrity_check");
  ASSERT_TRUE(check.step());
  EXPECT_EQ(check.column_text(0), "ok");
}

}  // namespace
}  // namespace clipboard_core
