#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/time.hpp"
#include "foundation/utf8.hpp"
#include "store_fixture.hpp"

namespace clipboard_core {
namespace {

using testing::TempDir;

// Thirty distinct CJK characters: no other text holds any two of them side by side, so a pair
// found on disk can only come from the canary, be it its text or a trigram of the search index.
std::string canary() {
  std::string s;
  for (char32_t k = 0; k < 30; ++k) foundation::utf8::append(s, U'\u4E00' + k * 37);
  return s;
}

std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

const char* const kFiles[] = {"", "-wal", "-shm"};

// Where the whole canary text is found: the files among main, -wal, -shm that hold it.
std::string holding_text(const std::string& db) {
  std::string found;
  for (const char* suffix : kFiles) {
    if (file_bytes(db + suffix).find(canary()) != std::string::npos) {
      found += "[db" + std::string(suffix) + "]";
    }
  }
  return found;
}

// Files holding any two neighbouring characters of the canary.
std::string holding_pieces(const std::string& db) {
  const std::string c = canary();  // three bytes per character
  std::string found;
  for (const char* suffix : kFiles) {
    const std::string bytes = file_bytes(db + suffix);
    for (std::size_t i = 0; i + 6 <= c.size(); i += 3) {
      if (bytes.find(c.substr(i, 6)) != std::string::npos) {
        found += "[db" + std::string(suffix) + "]";
        break;
      }
    }
  }
  return found;
}

// A history whose canary entry lies in an older index segment and in the write-ahead log, used
// before the 40 "later" entries; "later entry number 7" is pinned. A long canary entry fills
// pages of its own, which its removal frees whole.
std::int64_t fill(Store& store, bool long_text = false) {
  std::int64_t now = 1'700'000'000'000;
  foundation::set_clock_for_testing([&now] { return now += 1000; });
  for (int i = 0; i < 40; ++i) store.add_text("filler entry number " + std::to_string(i), "App");
  const std::int64_t id = store.add_text(
      "password " + canary() + (long_text ? std::string(400'000, '.') + canary() : ""), "App");
  for (int i = 0; i < 40; ++i) {
    std::int64_t later = store.add_text("later entry number " + std::to_string(i), "App");
    if (i == 7) store.set_pinned(later, true);
  }
  foundation::set_clock_for_testing({});
  return id;
}

// A file as SQLite made it before the store chose incremental auto-vacuum.
void make_older_file(const std::string& path) {
  sqlite::Connection old(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  old.exec("PRAGMA auto_vacuum = NONE; CREATE TABLE made_before (x); DROP TABLE made_before");
}

TEST(StoreScrub, RemovedTextLeavesEveryDatabaseFile) {
  struct Case {
    const char* what;
    std::function<void(Store&, std::int64_t)> remove;
  };
  const std::vector<Case> cases = {
      {"delete", [](Store& s, std::int64_t id) { s.delete_items({id}); }},
      {"update", [](Store& s, std::int64_t id) { s.update_text(id, "harmless"); }},
      {"retention", [](Store& s, std::int64_t) { s.enforce_retention(10, 0); }},
      {"clear", [](Store& s, std::int64_t) { s.clear(true); }},
  };
  // At once, or in steps with the log copied by another connection, as the program does it so
  // that captures go on meanwhile.
  const std::vector<std::pair<const char*, std::function<void(Store&)>>> scrubs = {
      {"whole", [](Store& s) { s.scrub(); }},
      {"steps",
       [](Store& s) {
         int steps = 0;
         while (s.scrub_step()) ASSERT_LT(++steps, 100000);
         s.open_peer()->checkpoint();
         s.reset_log();
       }},
      // A capture commits after the copy, so the reset has frames of its own to copy first.
      {"steps, a write between copy and reset",
       [](Store& s) {
         int steps = 0;
         while (s.scrub_step()) ASSERT_LT(++steps, 100000);
         s.open_peer()->checkpoint();
         s.add_text("a capture meanwhile " + std::string(100'000, '-'), "App");
         s.reset_log();
       }},
  };
  for (const Case& c : cases) {
    for (const auto& [way, scrub] : scrubs) {
      for (const bool long_text : {false, true}) {
        for (const bool older_file : {false, true}) {
          SCOPED_TRACE(std::string(long_text ? "long text" : "short text") +
                       (older_file ? ", older file" : ", new file"));
          TempDir dir;
          const std::string path = dir.file("vorlix.db");
          if (older_file) make_older_file(path);
          Store store = Store::open(path);
          const std::int64_t id = fill(store, long_text);
          ASSERT_NE(holding_pieces(path), "") << c.what;  // the check can see the canary
          c.remove(store, id);
          EXPECT_TRUE(store.scrub_pending()) << c.what;
          scrub(store);
          EXPECT_FALSE(store.scrub_pending()) << c.what << " " << way;
          EXPECT_EQ(holding_text(path), "") << c.what << " " << way;
          EXPECT_EQ(holding_pieces(path), "") << c.what << " " << way;
          EXPECT_EQ(file_bytes(path + "-wal"), "") << c.what << " " << way;
          // The rewritten index still finds what remains.
          ListQuery q;
          q.query = "later entry number 7";
          EXPECT_FALSE(store.list(q).empty()) << c.what << " " << way;
        }
      }
    }
  }
}

// A removal during a stepwise rewrite makes it start again, so that the newer removal's trigrams
// go too.
TEST(StoreScrub, ARemovalDuringTheStepsIsScrubbedToo) {
  TempDir dir;
  const std::string path = dir.file("vorlix.db");
  Store store = Store::open(path);
  std::int64_t now = 1'700'000'000'000;
  foundation::set_clock_for_testing([&now] { return now += 1000; });
  std::vector<std::int64_t> fillers;
  for (int i = 0; i < 300; ++i) {
    fillers.push_back(store.add_text("filler entry number " + std::to_string(i), "App"));
  }
  store.delete_items({fillers[0]});
  ASSERT_TRUE(store.scrub_step());
  const std::int64_t id = store.add_text("password " + canary(), "App");
  for (int i = 0; i < 20; ++i) store.add_text("later entry number " + std::to_string(i), "App");
  foundation::set_clock_for_testing({});
  store.delete_items({id});
  int steps = 0;
  while (store.scrub_step()) ASSERT_LT(++steps, 100000);
  store.reset_log();
  EXPECT_FALSE(store.scrub_pending());
  EXPECT_EQ(holding_pieces(path), "");
}

// Killed before the scrub, or in its steps once the index is rewritten and the freed pages are
// being given up: the next open finishes the work.
TEST(StoreScrub, AKillBeforeOrDuringTheScrubIsFinishedByTheNextOpen) {
  for (const bool during_steps : {false, true}) {
    SCOPED_TRACE(during_steps ? "killed during the steps" : "killed before the scrub");
    TempDir dir;
    const std::string path = dir.file("vorlix.db");
    int answered[2];
    ASSERT_EQ(::pipe(answered), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::close(answered[0]);
      Store store = Store::open(path);
      const std::int64_t id = fill(store, true);
      store.delete_items({id});
      if (during_steps) {
        while (store.scrub_pending()) store.scrub_step();
        store.scrub_step();  // one share of the freed pages; more are left
      }
      const char done = 'd';
      if (::write(answered[1], &done, 1) != 1) ::_exit(1);
      ::pause();  // killed here
      ::_exit(0);
    }
    ::close(answered[1]);
    char done = 0;
    ASSERT_EQ(::read(answered[0], &done, 1), 1);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ::close(answered[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    ASSERT_NE(holding_pieces(path), "");  // work was still to come
    Store store = Store::open(path);
    EXPECT_FALSE(store.scrub_pending());
    EXPECT_EQ(holding_text(path), "");
    EXPECT_EQ(holding_pieces(path), "");
  }
}

TEST(StoreScrub, OnlyRemovalsLeaveWorkForTheScrub) {
  TempDir dir;
  Store store = Store::open(dir.file("vorlix.db"));
  const std::int64_t id = store.add_text("one", "App");
  store.set_pinned(id, true);
  store.delete_items({999});
  store.enforce_retention(10, 0);
  EXPECT_FALSE(store.scrub_pending());
  store.delete_items({id});
  EXPECT_TRUE(store.scrub_pending());
}

}  // namespace
}  // namespace clipboard_core
