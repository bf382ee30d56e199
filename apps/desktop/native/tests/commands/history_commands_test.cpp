/*
 * Tests the commands behind the history page: listing and searching, editing, copying, deleting,
 * exporting, collections, pausing and a few window commands. Items are added straight to the store
 * with the fixture's helpers, a command is dispatched, and the test then looks at the answer, the
 * store, the files and the shell's recorded calls. Many checks compare those calls in full,
 * because an event has to be emitted before the answer. Two tests use real concurrency, with locks
 * held on purpose, to show that reads do not wait for a writer and that a newer search stops an
 * older one.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/test_access.hpp"
#include "commands_fixture.hpp"

namespace vorlix {
namespace {

namespace json = foundation::json;
namespace pi = platform_integration;
using test_support::CommandTest;
using test_support::exists;

// Keeps the order of the list, so comparing the result checks the sorting as well as the
// selection.
std::vector<std::int64_t> ids_of(const std::string& list_json) {
  std::vector<std::int64_t> ids;
  for (const json::Value& v : json::parse(list_json).items)
    ids.push_back(json::as_i64(*v.find("id")));
  return ids;
}

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The id as JSON text, ready to be spliced into a payload without quotes.
std::string id_text(std::int64_t id) {
  return json::write(json::Value::of_int(id));
}

// Adds nothing to the base fixture: the commands used here need no registration of their own,
// unlike those of a test class that registers further ones.
class HistoryCommandsTest : public CommandTest {};

TEST_F(HistoryCommandsTest, HistoryListDecodesItsQuery) {
  const std::int64_t a = add_text("alpha one");
  const std::int64_t b = add_text("beta two", std::nullopt, "<b>beta</b> two");
  const std::int64_t c = add_text("https://example.com/beta");

  // An empty query means no filter, with the newest item first.
  EXPECT_EQ(ids_of(ok("history_list", R"({"query":{}})")), (std::vector<std::int64_t>{c, b, a}));
  // The word alone would match both b and c; the kind leaves only the link.
  EXPECT_EQ(ids_of(ok("history_list", R"({"query":{"query":"beta","kind":"url"}})")),
            (std::vector<std::int64_t>{c}));
  // The query may also come as an array with its fields in order. The last two are the limit and
  // the offset, so one item is skipped and one returned: of c, b, a that is b.
  EXPECT_EQ(ids_of(ok("history_list", R"({"query":["", null, false, null, 1, 1]})")),
            (std::vector<std::int64_t>{b}));
  // Lists leave the large texts out but tell that HTML exists.
  const json::Value listed = json::parse(ok("history_list", R"({"query":{"limit":1,"offset":1}})"));
  EXPECT_TRUE(listed.items.at(0).find("text")->is_null());
  EXPECT_TRUE(listed.items.at(0).find("hasHtml")->boolean);

  const std::string prefix = "invalid args `query` for command `history_list`: ";
  EXPECT_EQ(error("history_list", "{}").substr(prefix.size()),
            "command history_list missing required key query");
  EXPECT_EQ(error("history_list", R"({"query":{"kind":"picture"}})")
                .rfind(prefix + "unknown variant `picture`", 0),
            0u);
  // A number of the right type but out of range is an "invalid value". A null offset is an
  // "invalid type", although leaving the offset out is allowed.
  EXPECT_EQ(error("history_list", R"({"query":{"limit":-1}})").rfind(prefix + "invalid value", 0),
            0u);
  EXPECT_EQ(error("history_list", R"({"query":{"offset":null}})").rfind(prefix + "invalid type", 0),
            0u);
  EXPECT_TRUE(events().empty());
}

// The reads of the main thread go through a read-only connection of their own, and searches
// through another: each answers what was last committed while a writer holds the store in the
// middle of a long write. The writer lets go after a minute at the latest, so a read that waits
// for it still gets its answer, but too late.
TEST_F(HistoryCommandsTest, ReadsAnswerWhileAWriterHoldsTheStore) {
  const std::int64_t id = add_text("committed text", "Editor");
  std::mutex mutex;
  std::condition_variable changed;
  bool holding = false;
  bool release = false;
  bool gave_up = false;
  // The thread holds both the store's lock and an open write transaction until it is released, so
  // a read that needed either would be stuck.
  std::thread writer([&] {
    auto store = state_->lock_store();
    clipboard_core::sqlite::Connection& db = clipboard_core::test_connection(*store);
    // BEGIN IMMEDIATE takes the database's write lock at once. The changed title and source app
    // are there to be noticed if a read saw uncommitted data.
    db.exec("BEGIN IMMEDIATE; UPDATE items SET title = 'uncommitted', source_app = 'Other'");
    std::unique_lock lock(mutex);
    holding = true;
    changed.notify_all();
    // wait_for gives the mutex up while it waits, which lets the main thread set release. It
    // returns the predicate's value, so false means that the minute passed without a release.
    gave_up = !changed.wait_for(lock, std::chrono::seconds(60), [&] { return release; });
    lock.unlock();
    db.exec("ROLLBACK");
  });
  {
    std::unique_lock lock(mutex);
    // The reads may start only once the transaction is open; otherwise they could finish before
    // there was anything to wait for.
    changed.wait(lock, [&] { return holding; });
  }

  const json::Value item = json::parse(ok("item_get", "{\"id\":" + id_text(id) + "}"));
  EXPECT_EQ(json::as_string(*item.find("text")), "committed text");
  // The uncommitted title must not show, and recent_source_apps below must likewise still say
  // "Editor".
  EXPECT_TRUE(item.find("title")->is_null());
  // With a search word this takes the search connection; the plain list after it takes the main
  // thread's.
  EXPECT_EQ(ids_of(ok("history_list", R"({"query":{"query":"committed"}})")),
            (std::vector<std::int64_t>{id}));
  EXPECT_EQ(ids_of(ok("history_list", R"({"query":{}})")), (std::vector<std::int64_t>{id}));
  EXPECT_EQ(ok("recent_source_apps"), R"(["Editor"])");
  EXPECT_EQ(ok("history_stats"), R"({"items":1,"images":0,"imageBytes":0})");
  EXPECT_EQ(ok("collections_list"), "[]");
  EXPECT_EQ(ok("snippets_list"), "[]");

  {
    std::lock_guard lock(mutex);
    release = true;
  }
  changed.notify_all();
  // Joining comes before reading gave_up, which the thread writes, and before the locals it refers
  // to go out of scope.
  writer.join();
  EXPECT_FALSE(gave_up);
}

// Each search asked for while typing supersedes the ones before it: an older search, even one
// that has yet to start, stops and answers on its own with an error the page drops (it keeps
// only the answer to what it asked last); the newest answers in full.
TEST_F(HistoryCommandsTest, ANewerSearchStopsAnOlderOne) {
  for (int i = 0; i < 50; ++i) add_text("entry " + std::to_string(i));
  std::optional<commands::Answer> older;
  std::optional<commands::Answer> newer;
  // Dispatches without waiting, since both searches have to be open at once. The responder stores
  // into the caller's variable, which therefore has to outlive the answer.
  auto search = [&](std::optional<commands::Answer>& out) {
    commands::Invocation inv;
    inv.name = "history_list";
    inv.payload = json::parse(R"({"query":{"query":"entry"}})");
    inv.window = "main";
    inv.responder = [&out](commands::Answer a) { out = std::move(a); };
    dispatcher_->dispatch(std::move(inv));
  };
  {
    // Both wait for the searches' store; the second, asked for second, holds the latest turn.
    auto held = state_->lock_search();
    search(older);
    search(newer);
    const std::uint64_t second = 2;  // the order of arrival the dispatcher gave it
    // The lock may go only after turn 2 has become the latest. Released sooner, the older search
    // could run to its end and answer in full.
    ASSERT_TRUE(shell_.run_until([&] { return !state_->search_turns()->superseded(second); }));
  }
  ASSERT_TRUE(shell_.run_until([&] { return older && newer; }));
  EXPECT_FALSE(older->ok);
  EXPECT_EQ(older->json, R"("database error: interrupted")");
  ASSERT_TRUE(newer->ok) << newer->json;
  // All 50 entries match, and being asked for second must not cost the newer search any of them.
  EXPECT_EQ(ids_of(newer->json).size(), 50u);
  // A plain list takes no turn and is never stopped by one.
  EXPECT_EQ(ids_of(ok("history_list", R"({"query":{"limit":3}})")).size(), 3u);
}

TEST_F(HistoryCommandsTest, ItemReadsAndEditsAnswerWithoutEvents) {
  const std::int64_t a = add_text("first", std::nullopt, "<i>first</i>");
  const std::int64_t b = add_text("second");
  const std::int64_t c = add_text("third");
  const std::string ida = id_text(a);

  const json::Value got = json::parse(ok("item_get", R"({"id":)" + ida + "}"));
  EXPECT_EQ(got.find("text")->text, "first");
  EXPECT_EQ(got.find("html")->text, "<i>first</i>");

  struct Case {
    std::string command;
    std::string payload;
    std::string failure;  // empty: answers null
  };
  // The order matters, as each case acts on what the ones before it left. Item b is edited first
  // and then given the text of c, which is refused with the id of the item already holding it. No
  // item has the id 999.
  const std::vector<Case> cases = {
      {"item_set_pinned", R"({"id":)" + ida + R"(,"on":true})", ""},
      {"item_set_favorite", R"({"id":)" + ida + R"(,"on":true})", ""},
      {"item_set_title", R"({"id":)" + ida + R"(,"title":"  Notes  "})", ""},
      {"item_update_text", R"({"id":)" + id_text(b) + R"(,"text":"second, edited"})", ""},
      {"item_update_text", R"({"id":)" + id_text(b) + R"(,"text":"third"})",
       "identical entry already exists (#" + id_text(c) + ")"},
      {"item_get", R"({"id":999})", "not found"},
      {"item_set_pinned", R"({"id":999,"on":true})", "not found"},
      {"item_set_favorite", R"({"id":999,"on":false})", "not found"},
      {"item_set_title", R"({"id":999})", "not found"},
      {"item_update_text", R"({"id":999,"text":"x"})", "not found"},
      {"item_set_pinned", R"({"id":1,"on":null})",
       "invalid args `on` for command `item_set_pinned`: invalid type: null, expected a boolean"},
  };
  for (const Case& c : cases) {
    if (c.failure.empty()) {
      EXPECT_EQ(ok(c.command, c.payload), "null") << c.command << c.payload;
    } else {
      EXPECT_EQ(error(c.command, c.payload), c.failure) << c.command << c.payload;
    }
  }
  const clipboard_core::ClipItem first = item(a);
  EXPECT_TRUE(first.pinned);
  EXPECT_TRUE(first.favorite);
  // The title was sent with spaces around it and is stored trimmed.
  EXPECT_EQ(first.title, "Notes");
  // The refused edit to "third" left the text of the earlier, successful one in place.
  EXPECT_EQ(item(b).text, "second, edited");
  // Pins, favourites, titles and text edits answer without telling the pages; a caller learns of
  // the change from the answer alone.
  EXPECT_TRUE(events().empty());

  // A missing or null title removes it.
  ok("item_set_title", R"({"id":)" + ida + R"(,"title":null})");
  EXPECT_EQ(item(a).title, std::nullopt);
}

TEST_F(HistoryCommandsTest, ItemCopyWritesMarksUsedAndTells) {
  const std::int64_t a = add_text("rich", std::nullopt, "<b>rich</b>");
  // A second, later item, so that the copied one is not already the most recent.
  add_text("newer");
  const std::int64_t used_before = item(a).used_at;

  EXPECT_EQ(ok("item_copy", R"({"id":)" + id_text(a) + "}"), "null");
  // Both forms are offered together, and the pasting application can pick the one it understands.
  EXPECT_EQ(fake_.desktop.offer(),
            pi::Offer{}.add(pi::kPlainText, "rich").add(pi::kHtml, "<b>rich</b>"));
  EXPECT_TRUE(fake_.desktop.clipboard().own_change(1));
  // Copying counts as use and moves the item's time forward.
  EXPECT_GT(item(a).used_at, used_before);
  EXPECT_EQ(shell_.calls(), (std::vector<std::string>{"emit history-changed null", "answer null"}));

  // Asking for plain text leaves the HTML out of the offer; a null flag below counts as not asked,
  // so both types are back.
  ok("item_copy", R"({"id":)" + id_text(a) + R"(,"plain":true})");
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{}.add(pi::kPlainText, "rich"));
  ok("item_copy", R"({"id":)" + id_text(a) + R"(,"plain":null})");
  EXPECT_EQ(fake_.desktop.offer().types().size(), 2u);
}

TEST_F(HistoryCommandsTest, ItemCopyThatCannotWriteLeavesTheItemAlone) {
  const std::int64_t a = add_text("text");
  const std::int64_t img = add_image("aa", "png bytes");
  add_text("newer");
  const std::int64_t used_before = item(a).used_at;
  fake_.desktop.refuse(pi::fake::Op::Publish, "the clipboard could not be taken");
  shell_.clear_calls();

  EXPECT_EQ(error("item_copy", R"({"id":)" + id_text(a) + "}"), "the clipboard could not be taken");
  // The time of use may change only after the clipboard has been written, so a refused write
  // leaves it as it was.
  EXPECT_EQ(item(a).used_at, used_before);
  fake_.desktop.allow(pi::fake::Op::Publish);
  // The item stays in the store while its picture is gone from the disk. The copy must then fail
  // with a message instead of offering an empty image.
  std::filesystem::remove(item(img).image->path);
  EXPECT_EQ(
      error("item_copy", R"({"id":)" + id_text(img) + "}").rfind("image file could not be read", 0),
      0u);
  EXPECT_EQ(error("item_copy", R"({"id":999})"), "not found");
  // None of the three failures tells the pages, as nothing changed.
  EXPECT_TRUE(events().empty());
  EXPECT_FALSE(clipboard_is_ours());
}

TEST_F(HistoryCommandsTest, ItemsDeleteRemovesFilesAndStackEntries) {
  const std::int64_t a = add_text("a");
  const std::int64_t img = add_image("ab", "image");
  const std::int64_t c = add_text("c");
  // The paths are copied now, because the item that holds them is gone after the deletion.
  const clipboard_core::ClipImage files = *item(img).image;
  {
    auto stack = state_->lock_stack();
    stack->ids = {a, img, c};
    // The cursor stands behind the last of three entries. Removing two entries in front of it has
    // to move it back by two, to 1, or it would point beyond the list.
    stack->cursor = 3;
  }
  // The unknown id is passed over without an error and is not counted, so the answer is 2.
  EXPECT_EQ(ok("items_delete", "{\"ids\":[" + id_text(img) + "," + id_text(c) + ",999]}"), "2");
  EXPECT_FALSE(exists(files.path));
  EXPECT_FALSE(exists(files.thumb));
  {
    auto stack = state_->lock_stack();
    EXPECT_EQ(stack->ids, (std::vector<std::int64_t>{a}));
    EXPECT_EQ(stack->cursor, 1u);
  }
  EXPECT_EQ(shell_.calls(), (std::vector<std::string>{"emit history-changed null",
                                                      "emit stack-changed null", "answer 2"}));
  // Nothing to delete still tells the pages.
  shell_.clear_calls();
  EXPECT_EQ(ok("items_delete", R"({"ids":[999]})"), "0");
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(HistoryCommandsTest, RemovalsAndEditsHaveTheSearchIndexScrubbedInTheBackground) {
  const std::int64_t a = add_text("first");
  const std::int64_t b = add_text("second");
  add_text("third");
  // The scrub runs on the worker pool after the answer; it clears the store's note when done.
  auto scrubbed = [&] {
    for (int i = 0; i < 1000; ++i) {
      if (!state_->lock_store()->scrub_pending()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  };
  ok("item_update_text", R"({"id":)" + id_text(a) + R"(,"text":"changed"})");
  EXPECT_TRUE(scrubbed());
  ok("items_delete", R"({"ids":[)" + id_text(b) + "]}");
  EXPECT_TRUE(scrubbed());
  Settings settings = state_->settings();
  // After the edit and the deletion two items are left, "changed" and "third"; a limit of 1 makes
  // the retention remove exactly one.
  settings.history_limit = 1;
  state_->replace_settings(settings);
  EXPECT_EQ(state_->enforce_retention(), 1u);
  EXPECT_TRUE(scrubbed());
}

TEST_F(HistoryCommandsTest, HistoryClearKeepsSavedItemsAndPrunesTheStack) {
  // Forty such texts come to roughly 240,000 characters, enough for their removal to free many
  // database pages for the freelist check below.
  const std::string big(6000, 'x');
  std::vector<std::int64_t> ids;
  // The appended number keeps the texts different; identical ones would not give forty separate
  // items.
  for (int i = 0; i < 40; ++i) ids.push_back(add_text(big + std::to_string(i)));
  const std::int64_t pinned = ids[0], favourite = ids[1], collected = ids[2];
  {
    // Each of the three ways to save an item is used once: a pin, a favourite and membership in a
    // collection.
    auto store = state_->lock_store();
    store->set_pinned(pinned, true);
    store->set_favorite(favourite, true);
    store->add_to_collection(store->create_collection("Keep", "folder", "blue"), {collected});
  }
  const std::int64_t img = add_image("cd", "image");
  const std::string png = item(img).image->path;
  {
    auto stack = state_->lock_stack();
    // Saved and unsaved entries alternate, so the clear has to take out the first and third and
    // keep the other two in order.
    stack->ids = {ids[5], pinned, img, collected};
    stack->cursor = 4;
  }
  // Counts the unused pages left in the database file. The statement is declared after the store
  // and so is destroyed before the lock is given back.
  auto freelist = [&] {
    auto store = state_->lock_store();
    auto st = clipboard_core::test_connection(*store).prepare("PRAGMA freelist_count");
    st.step();
    return st.column_int(0);
  };

  // Forty texts and one image make 41 items; the three saved ones stay, so 38 go.
  EXPECT_EQ(ok("history_clear", R"({"keepSaved":true})"), "38");
  EXPECT_EQ(item_count(), 3);
  EXPECT_FALSE(exists(png));
  {
    auto stack = state_->lock_stack();
    EXPECT_EQ(stack->ids, (std::vector<std::int64_t>{pinned, collected}));
    EXPECT_EQ(stack->cursor, 2u);
  }
  EXPECT_EQ(shell_.calls(), (std::vector<std::string>{"emit history-changed null",
                                                      "emit stack-changed null", "answer 38"}));

  EXPECT_EQ(ok("history_clear", R"({"keepSaved":false})"), "3");
  EXPECT_EQ(item_count(), 0);
  // No unused pages remain once everything is cleared, so the space has been given back and not
  // merely marked free.
  EXPECT_EQ(freelist(), 0);
  EXPECT_TRUE(state_->lock_stack()->ids.empty());
}

TEST_F(HistoryCommandsTest, HistoryStatsCountsItemsImagesAndBytes) {
  EXPECT_EQ(ok("history_stats"), R"({"items":0,"images":0,"imageBytes":0})");
  add_text("a");
  add_image("ee", "12345");
  add_image("ef", "1234567");
  // The bytes are the sum of the two pictures, 5 + 7 = 12; the text item adds to the item count
  // only.
  EXPECT_EQ(ok("history_stats"), R"({"items":3,"images":2,"imageBytes":12})");
}

TEST_F(HistoryCommandsTest, ItemsExportWritesFreeNamesAndNeverOverwrites) {
  const std::string out = dir_.file("out");
  const std::int64_t rich = add_text("rich text", std::nullopt, "<b>rich</b> text");
  const std::int64_t table = add_text("a\tb\n1\t2\n3\t4");
  const std::int64_t img = add_image("fa", "PNG DATA");
  clipboard_core::Capture files;
  files.files = {"/tmp/x.txt"};
  std::int64_t list = 0;
  {
    auto store = state_->lock_store();
    list = *store->save_capture(files).item_id();
    // Holds a colon and a slash, which become underscores in the file name: "Shot_ 1_2".
    store->set_title(img, "Shot: 1/2");
  }
  // Takes the first item's natural name in advance, so its text has to go to " 2.txt".
  test_support::write_file(out + "/VORLIX " + id_text(rich) + ".txt", "mine");

  const std::string payload = "{\"ids\":[" + id_text(rich) + "," + id_text(table) + "," +
                              id_text(list) + "," + id_text(img) + "],\"dir\":\"" + out + "\"}";
  const std::string r = "VORLIX " + id_text(rich);
  const std::string t = "VORLIX " + id_text(table);
  // The item with HTML gives two files and the tab-separated text becomes a .tsv, while the file
  // list gives none. Free names are looked for per extension, which is why the .html needs no
  // number although the .txt does.
  EXPECT_EQ(json::as_strings(json::parse(ok("items_export", payload))),
            (std::vector<std::string>{out + "/" + r + " 2.txt", out + "/" + r + ".html",
                                      out + "/" + t + ".tsv", out + "/Shot_ 1_2.png"}));
  EXPECT_EQ(read(out + "/" + r + ".txt"), "mine");
  EXPECT_EQ(read(out + "/" + r + " 2.txt"), "rich text");
  EXPECT_EQ(read(out + "/" + r + ".html"), "<b>rich</b> text");
  EXPECT_EQ(read(out + "/" + t + ".tsv"), "a\tb\n1\t2\n3\t4");
  EXPECT_EQ(read(out + "/Shot_ 1_2.png"), "PNG DATA");

  // A second export of the same item takes the next free names.
  EXPECT_EQ(json::as_strings(json::parse(
                ok("items_export", "{\"ids\":[" + id_text(rich) + "],\"dir\":\"" + out + "\"}"))),
            (std::vector<std::string>{out + "/" + r + " 3.txt", out + "/" + r + " 2.html"}));

  // An unknown item stops the export; what was written before it stays.
  const std::string out2 = dir_.file("out2");
  // The items are written in the order of the ids: the table before the unknown id is on disk, the
  // rich text after it is never reached.
  EXPECT_EQ(error("items_export", "{\"ids\":[" + id_text(table) + ",999," + id_text(rich) +
                                      "],\"dir\":\"" + out2 + "\"}"),
            "not found");
  EXPECT_TRUE(exists(out2 + "/" + t + ".tsv"));
  EXPECT_FALSE(exists(out2 + "/" + r + ".txt"));
  EXPECT_TRUE(events().empty());
}

TEST_F(HistoryCommandsTest, RecentSourceAppsInOrderOfFirstAppearanceWithinTheLatest500) {
  EXPECT_EQ(ok("recent_source_apps"), "[]");
  // With 501 items added after it, this one lies outside the latest 500, so "Old App" must not be
  // listed.
  add_text("old", "Old App");
  // From the newest down, i = 499 has no app, 498 is "Editor" and 497 is "Terminal". Items without
  // an app are passed over.
  for (int i = 0; i < 500; ++i) {
    add_text("item " + std::to_string(i), i % 3 == 0   ? std::optional<std::string>("Editor")
                                          : i % 3 == 1 ? std::optional<std::string>()
                                                       : "Terminal");
  }
  add_text("latest", "editor");
  // Names are compared with their case, so "editor" from the latest item and "Editor" both appear.
  EXPECT_EQ(ok("recent_source_apps"), R"(["editor","Editor","Terminal"])");
}

TEST_F(HistoryCommandsTest, CollectionAddPathsSavesDroppedFilesOnce) {
  std::int64_t collection = 0;
  {
    auto store = state_->lock_store();
    collection = store->create_collection("Drops", "folder", "blue");
  }
  // The same path twice is saved as one item, and the answer counts 1.
  EXPECT_EQ(ok("collection_add_paths",
               "{\"id\":" + id_text(collection) + R"(,"paths":["/home/u/a.pdf","/home/u/a.pdf"]})"),
            "1");
  const json::Value listed = json::parse(ok("history_list", R"({"query":{}})"));
  ASSERT_EQ(listed.items.size(), 1u);
  EXPECT_EQ(listed.items[0].find("kind")->text, "files");
  EXPECT_EQ(listed.items[0].find("sourceApp")->text, "Drag & Drop");
  EXPECT_EQ(events(), (std::vector<std::string>{"emit collections-changed null",
                                                "emit history-changed null"}));

  // An unknown collection fails; the saved item stays in the history and nobody is told.
  shell_.clear_calls();
  EXPECT_EQ(error("collection_add_paths", R"({"id":999,"paths":["/home/u/b.pdf"]})"),
            "database error: FOREIGN KEY constraint failed");
  EXPECT_EQ(item_count(), 2);
  EXPECT_TRUE(events().empty());
}

TEST_F(HistoryCommandsTest, MonitorPauseTellsTheTrayAndThePages) {
  // Pausing twice in a row checks that the tray and the pages are told again even when the state
  // does not change.
  for (const char* paused : {"true", "true", "false"}) {
    shell_.clear_calls();
    EXPECT_EQ(ok("monitor_set_paused", std::string(R"({"paused":)") + paused + "}"), "null");
    EXPECT_EQ(state_->paused.load(), std::string(paused) == "true");
    // The tray is updated first, then the pages are told, and the answer comes last.
    EXPECT_EQ(shell_.calls(),
              (std::vector<std::string>{
                  std::string(paused) == "true" ? "update_tray paused" : "update_tray running",
                  std::string("emit monitor-changed ") + paused, "answer null"}));
  }
}

TEST_F(HistoryCommandsTest, PastePermissionOnlyReportsWhetherKeysCanBeSynthesised) {
  EXPECT_EQ(ok("paste_permission"), R"("granted")");
  EXPECT_EQ(ok("request_paste_permission"), R"("granted")");
  // From here on the fake desktop denies permission to send keys; the request command gives the
  // same report as the plain query.
  fake_.desktop.set_trusted(false);
  EXPECT_EQ(ok("paste_permission"), R"("needsAccessibility")");
  EXPECT_EQ(ok("request_paste_permission"), R"("needsAccessibility")");
  EXPECT_TRUE(fake_.log.lines().empty());  // nothing was opened or asked
}

TEST_F(HistoryCommandsTest, WindowAndApplicationCommands) {
  shell_.set_visible("main", true);
  EXPECT_EQ(ok("hide_window"), "null");
  EXPECT_EQ(shell_.is_window_visible("main"), false);
  // Hiding the main window also tells the island to collapse, before the answer is sent.
  EXPECT_EQ(shell_.calls(),
            (std::vector<std::string>{"hide main", "emit_to island island-collapse null",
                                      "answer null"}));
  // Without a main window there is nothing to hide, but the command still succeeds and the island
  // still gets its event.
  shell_.remove_window("main");
  shell_.clear_calls();
  ok("hide_window");
  EXPECT_EQ(shell_.calls(),
            (std::vector<std::string>{"emit_to island island-collapse null", "answer null"}));

  // Null until a previous application has been recorded; after that the command answers its id and
  // name.
  EXPECT_EQ(ok("frontmost_before_open"), "null");
  state_->set_previous_app({"org.gnome.TextEditor", "Text Editor"});
  EXPECT_EQ(ok("frontmost_before_open"), R"({"id":"org.gnome.TextEditor","name":"Text Editor"})");

  // The command still answers null, and the shell is asked to exit with code 0.
  EXPECT_EQ(ok("quit_app"), "null");
  EXPECT_EQ(shell_.exit_code(), 0);
}

}  // namespace
}  // namespace vorlix
