#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <set>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "clipboard_core/test_access.hpp"
#include "foundation/json.hpp"
#include "store_fixture.hpp"

namespace clipboard_core {
namespace {

using testing::StoreTest;
using testing::TempDir;

// Leaves out names that begin with sqlite_, which SQLite keeps for its own objects such as the
// automatic indexes behind PRIMARY KEY and UNIQUE.
std::set<std::string> schema_names(sqlite::Connection& db) {
  sqlite::Statement st = db.prepare(
      "SELECT name FROM sqlite_master WHERE type IN ('table', 'index') AND name NOT LIKE "
      "'sqlite_%'");
  std::set<std::string> names;
  while (st.step()) names.emplace(st.column_text(0));
  return names;
}

// std::includes needs both ranges sorted by the same order, which std::set gives. Extra names do
// not matter, so an added index breaks no test.
bool holds_all(const std::set<std::string>& names, const std::set<std::string>& wanted) {
  return std::includes(names.begin(), names.end(), wanted.begin(), wanted.end());
}

std::int64_t user_version(sqlite::Connection& db) {
  sqlite::Statement st = db.prepare("PRAGMA user_version");
  st.step();
  return st.column_int(0);
}

// Gives the message of a failed open, or a marker that matches no expected message, so callers
// compare one string. The kind check is not fatal, so the message still comes back when the kind
// differs. Other exception types pass through and fail the test.
std::string error_of(const std::string& path) {
  try {
    Store::open(path);
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::Db);
    return e.what();
  }
  return "(opened)";
}

mode_t mode_of(const std::string& path) {
  struct stat st {};
  // Zero for a file that cannot be examined makes a missing -wal or -shm fail the comparison with
  // 0600 instead of passing unnoticed.
  if (::stat(path.c_str(), &st) != 0) return 0;
  return st.st_mode & 0777;
}

// The tables and indexes of schema version 1. Other indexes may sit beside them.
const std::set<std::string> kSchema = {"items",         "idx_items_used", "idx_items_kind",
                                       "idx_items_fav", "collections",    "collection_items",
                                       "idx_ci_item",   "snippets",       "settings"};

TEST(StoreOpen, NewFileGetsSchemaAndPragmas) {
  TempDir dir;
  Store store = Store::open(dir.file("h.db"));
  // foreign_keys, synchronous and secure_delete are settings of a connection. A second connection
  // would show its own values, not those the store chose.
  sqlite::Connection& db = clipboard_core::test_connection(store);
  EXPECT_TRUE(holds_all(schema_names(db), kSchema));
  EXPECT_EQ(user_version(db), 1);
  // The journal mode comes back as text, so it cannot go through the integer helper below.
  sqlite::Statement mode = db.prepare("PRAGMA journal_mode");
  ASSERT_TRUE(mode.step());
  EXPECT_EQ(mode.column_text(0), "wal");
  auto pragma = [&](const char* sql) {
    sqlite::Statement st = db.prepare(sql);
    EXPECT_TRUE(st.step()) << sql;
    return st.column_int(0);
  };
  EXPECT_EQ(pragma("PRAGMA foreign_keys"), 1);
  EXPECT_EQ(pragma("PRAGMA synchronous"), 1);  // NORMAL
  // Freed pages are given up by the scrub's incremental vacuum rather than zeroed in the removal.
  EXPECT_EQ(pragma("PRAGMA auto_vacuum"), 2);    // INCREMENTAL
  EXPECT_EQ(pragma("PRAGMA secure_delete"), 2);  // FAST
}

// A file made before the store chose incremental auto-vacuum keeps its mode, and so zeroes freed
// pages in each removal, until a VACUUM (clearing the history runs one) brings it over.
TEST(StoreOpen, AnOlderFileZeroesFreedPagesUntilAVacuum) {
  TempDir dir;
  const std::string path = dir.file("h.db");
  {
    // The block closes this connection before the store opens the same file.
    sqlite::Connection old(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    // SQLite fixes the auto-vacuum mode once the first table is created. Making and dropping one
    // leaves a file that has its mode settled but holds no table.
    old.exec("PRAGMA auto_vacuum = NONE; CREATE TABLE made_before (x); DROP TABLE made_before");
  }
  Store store = Store::open(path);
  sqlite::Connection& db = clipboard_core::test_connection(store);
  auto pragma = [&](const char* sql) {
    sqlite::Statement st = db.prepare(sql);
    EXPECT_TRUE(st.step()) << sql;
    return st.column_int(0);
  };
  // 0 is NONE, so the open did not convert the file; secure_delete is then fully on (1) rather
  // than FAST (2).
  EXPECT_EQ(pragma("PRAGMA auto_vacuum"), 0);
  EXPECT_EQ(pragma("PRAGMA secure_delete"), 1);
  store.add_text("kept", "App");
  store.vacuum();
  EXPECT_EQ(pragma("PRAGMA auto_vacuum"), 2);
  EXPECT_EQ(pragma("PRAGMA secure_delete"), 2);
  // The entry added before the VACUUM has to survive the rewrite of the file.
  EXPECT_EQ(store.list(ListQuery{}).size(), 1u);
}

TEST(StoreOpen, FilesAreOwnerOnlyWhateverTheUmask) {
  TempDir dir;
  std::string path = dir.file("h.db");
  // With a mask of 0 nothing is taken away from the mode a file is created with, so 0600 has to
  // come from the store itself. The mask belongs to the whole process and is put back at the end.
  mode_t old = ::umask(0);
  {
    // The modes are read while the store is open, since SQLite normally removes -wal and -shm when
    // the last connection closes.
    Store store = Store::open(path);
    store.add_text("written", "test");  // makes SQLite create its -wal and -shm files
    EXPECT_EQ(mode_of(path), 0600u);
    EXPECT_EQ(mode_of(path + "-wal"), 0600u);
    EXPECT_EQ(mode_of(path + "-shm"), 0600u);
  }
  ::umask(old);
}

TEST(StoreOpen, AnExistingDatabaseThatOthersCanReadIsTightened) {
  for (mode_t mask : {mode_t{000}, mode_t{022}}) {
    TempDir dir;
    std::string path = dir.file("h.db");
    mode_t old = ::umask(mask);
    // This store stays open so that -wal and -shm still exist when the second one opens the path.
    Store first = Store::open(path);
    first.add_text("written", "test");
    // As an earlier version left them: all three readable by everyone, -wal and -shm open.
    for (const char* suffix : {"", "-wal", "-shm"}) {
      // chmod is not subject to the umask, so both rounds start from 0644. It fails on a missing
      // file, which also proves that all three are there.
      ASSERT_EQ(::chmod((path + suffix).c_str(), 0644), 0) << suffix;
    }
    Store second = Store::open(path);
    for (const char* suffix : {"", "-wal", "-shm"}) {
      EXPECT_EQ(mode_of(path + suffix), 0600u) << suffix << " umask " << mask;
    }
    ::umask(old);
  }
}

TEST(StoreOpen, ALinkAtTheDatabaseOrItsCompanionsIsRefusedAndItsTargetLeftAlone) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    // Together with the suffixes this makes six cases. A dangling link matters on its own because
    // creating a file through it would make the target.
    for (bool dangling : {true, false}) {
      TempDir dir;
      const std::string path = dir.file("h.db");
      const std::string target = dir.file("elsewhere");
      // Opening the stream is what creates the file; writing the empty string leaves its size at
      // 0.
      if (!dangling) std::ofstream(target) << "";
      ASSERT_EQ(::symlink(target.c_str(), (path + suffix).c_str()), 0);
      const std::string context =
          std::string("link at h.db") + suffix + (dangling ? " to nothing" : " to an empty file");
      // The message names the link itself, for example h.db-wal, and not the database path that
      // was passed in.
      EXPECT_EQ(error_of(path), "database error: " + path + suffix +
                                    " is a symbolic link; the history is only opened from a file")
          << context;
      struct stat st {};
      if (dangling) {
        // The target must still be absent, as opening the database through the link could have
        // created it.
        EXPECT_NE(::lstat(target.c_str(), &st), 0) << context;
      } else {
        ASSERT_EQ(::stat(target.c_str(), &st), 0) << context;
        EXPECT_EQ(st.st_size, 0) << context;
      }
      // SQLite may follow a link and put the companions beside the real file, so their absence
      // next to the target is checked too.
      for (const char* other : {"-wal", "-shm"}) {
        EXPECT_NE(::lstat((target + other).c_str(), &st), 0) << context << " made " << other;
      }
    }
  }
}

TEST(StoreOpen, ReopenRunsNoSchemaStatement) {
  TempDir dir;
  std::string path = dir.file("h.db");
  {
    Store store = Store::open(path);
    store.add_text("kept", "test");
    // The dropped table serves as a marker: running the schema statements again would bring it
    // back.
    clipboard_core::test_connection(store).exec("DROP TABLE snippets");
  }
  Store store = Store::open(path);
  // user_version is already 1, so the missing table is not created again.
  std::set<std::string> names = schema_names(clipboard_core::test_connection(store));
  EXPECT_EQ(names.count("snippets"), 0u);
  std::set<std::string> others = kSchema;
  others.erase("snippets");
  EXPECT_TRUE(holds_all(names, others));
  // The first entry of a new file has id 1.
  EXPECT_EQ(store.get(1).text, "kept");
}

TEST(StoreOpen, VersionZeroFileGetsMissingTablesAndKeepsExistingOnes) {
  TempDir dir;
  std::string path = dir.file("h.db");
  {
    // A raw file keeps user_version 0, so the open takes it for one whose schema is still to be
    // made, although settings already exists.
    sqlite::Connection raw(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    raw.exec(
        "CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL);"
        "INSERT INTO settings VALUES ('settings', '{}');");
  }
  Store store = Store::open(path);
  EXPECT_TRUE(holds_all(schema_names(clipboard_core::test_connection(store)), kSchema));
  EXPECT_EQ(user_version(clipboard_core::test_connection(store)), 1);
  sqlite::Statement st =
      clipboard_core::test_connection(store).prepare("SELECT value FROM settings");
  ASSERT_TRUE(st.step());
  // The old row proves that the table was kept, not dropped and made anew.
  EXPECT_EQ(st.column_text(0), "{}");
}

TEST(StoreOpen, Failures) {
  TempDir dir;
  std::string junk = dir.file("junk.db");
  {
    std::ofstream out(junk);
    // 4096 bytes of x lack the header string that begins an SQLite file.
    out << std::string(4096, 'x');
  }
  EXPECT_EQ(error_of(junk), "database error: file is not a database");

  // SQLite creates a missing file but not a missing directory.
  EXPECT_EQ(error_of(dir.file("missing/h.db")), "database error: unable to open database file");

  std::string with_nul = dir.file("a.db");
  // The explicit length 2 keeps the NUL; without it the literal would end there and add nothing. A
  // C interface would read the whole name as a.db, so the next check makes sure that no such file
  // was made.
  with_nul += std::string("\0b", 2);
  EXPECT_EQ(error_of(with_nul), "database error: file name contains a NUL byte");
  EXPECT_FALSE(std::filesystem::exists(dir.file("a.db")));
}

// ---- reading rows --------------------------------------------------------------------------

class ItemRowTest : public StoreTest {
 protected:
  // Inserts a row with the given columns (SQL literals, comma-separated) over sensible defaults.
  std::int64_t insert_row(const std::string& columns, const std::string& values) {
    // The counter in the hash gives each row its own value: 'h0', 'h1' and so on.
    std::vector<std::pair<std::string, std::string>> row = {
        {"kind", "'text'"},  {"created_at", "1"},
        {"used_at", "2"},    {"preview", "'p'"},
        {"char_count", "0"}, {"hash", "'h" + std::to_string(next_hash_++) + "'"}};
    // Both lists must have the same length, since literals is read at the index of each name.
    std::vector<std::string> names = split(columns), literals = split(values);
    for (std::size_t i = 0; i < names.size(); ++i) {
      // A named column replaces its default or is appended, so no default is listed twice. With
      // "kind, files" the first takes over the 'text' entry and the second becomes a seventh
      // column.
      auto it = std::find_if(row.begin(), row.end(), [&](auto& p) { return p.first == names[i]; });
      if (it != row.end()) {
        it->second = literals[i];
      } else {
        row.emplace_back(names[i], literals[i]);
      }
    }
    std::string cols, vals;
    for (const auto& [c, v] : row) {
      cols += (cols.empty() ? "" : ", ") + c;
      vals += (vals.empty() ? "" : ", ") + v;
    }
    // The values go into the statement as SQL source, which lets a test choose the storage type:
    // 1.5 is a real, x'41' a blob.
    sql("INSERT INTO items (" + cols + ") VALUES (" + vals + ")");
    return clipboard_core::test_connection(store_).last_insert_rowid();
  }
  // Splits at ", " (the literals used here hold no such sequence).
  static std::vector<std::string> split(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // An empty string gives an empty list, so insert_row("", "") inserts the defaults alone. For
    // "a, b" the first round finds the separator at 1 and takes "a", then the second starts at 3
    // and takes "b".
    while (!s.empty()) {
      std::size_t at = s.find(", ", start);
      out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
      if (at == std::string::npos) break;
      start = at + 2;
    }
    return out;
  }
  std::string get_error(std::int64_t id) {
    try {
      store_.get(id);
    } catch (const StoreError& e) {
      EXPECT_EQ(e.kind(), StoreError::Kind::Db);
      return e.what();
    }
    return "(read)";
  }
  int next_hash_ = 0;
};

TEST_F(ItemRowTest, LenientKindAndFiles) {
  struct Case {
    std::string columns, values;
    ClipKind kind;
    std::vector<std::string> files;
  } cases[] = {
      {"", "", ClipKind::Text, {}},
      {"kind", "'TEXT'", ClipKind::Text, {}},
      {"kind", "'url'", ClipKind::Url, {}},
      {"kind, files", "'files', '[\"/a\",\"/b\"]'", ClipKind::Files, {"/a", "/b"}},
      {"files", "'not json'", ClipKind::Text, {}},
      {"files", "'[\"/a\",1]'", ClipKind::Text, {}},
      {"files", "'{}'", ClipKind::Text, {}},
  };
  // A files value that is not a JSON array of strings reads as no files at all: '["/a",1]' does
  // not even keep "/a".
  for (const Case& c : cases) {
    ClipItem item = store_.get(insert_row(c.columns, c.values));
    EXPECT_EQ(item.kind, c.kind) << c.values;
    EXPECT_EQ(item.files, c.files) << c.values;
  }
}

TEST_F(ItemRowTest, ImageNeedsAPath) {
  // Without image_path there is no image, even if other image columns are filled.
  ClipItem none = store_.get(insert_row("width, image_hash", "5, 'abc'"));
  EXPECT_FALSE(none.image.has_value());

  ClipItem bare = store_.get(insert_row("image_path", "'/i.png'"));
  ASSERT_TRUE(bare.image.has_value());
  EXPECT_EQ(*bare.image, (ClipImage{"/i.png", "", 0, 0, 0, ""}));

  // 4294967295 is the largest value of 32 bits and has to pass; the byte count needs more than 32
  // bits.
  ClipItem full = store_.get(insert_row("image_path, thumb_path, width, height, bytes, image_hash",
                                        "'/i.png', '/t.webp', 4294967295, 2, 9000000000, 'ff'"));
  EXPECT_EQ(*full.image, (ClipImage{"/i.png", "/t.webp", 4294967295u, 2, 9000000000ull, "ff"}));
}

TEST_F(ItemRowTest, WrongStorageTypesFailTheRead) {
  // Each row has a value of the wrong storage type or out of range. x'5b5d' holds the bytes of a
  // valid [], yet fails because it is a blob; 4294967296 is one above the largest width accepted.
  const std::pair<std::string, std::string> bad[] = {
      {"created_at", "'yesterday'"},
      {"char_count", "1.5"},
      {"title", "x'41'"},
      {"source_app", "x'00'"},
      {"files", "x'5b5d'"},
      {"image_path, width", "'/i.png', 4294967296"},
      {"image_path, height", "'/i.png', -1"},
      {"image_path, bytes", "'/i.png', -1"},
      {"image_path, thumb_path", "'/i.png', x'41'"},
  };
  for (const auto& [columns, values] : bad) {
    std::string msg = get_error(insert_row(columns, values));
    EXPECT_TRUE(msg.starts_with("database error: ")) << columns << ": " << msg;
  }
  EXPECT_EQ(get_error(insert_row("created_at", "'yesterday'")),
            "database error: invalid column type Text at index 2, name created_at");
}

TEST_F(ItemRowTest, InvalidUtf8IsRepairedOnTheWayOut) {
  // CAST turns a blob into text without checking its bytes, which is how invalid UTF-8 gets into a
  // column of the right storage type.
  std::int64_t id = insert_row("title, text, html, source_app, files",
                               "CAST(x'41ff' AS TEXT), CAST(x'c328' AS TEXT), "
                               "CAST(x'3cff3e' AS TEXT), CAST(x'80' AS TEXT), "
                               "CAST(x'5b222fff225d' AS TEXT)");
  ClipItem item = store_.get(id);
  EXPECT_EQ(item.title, "A\uFFFD");
  // 0xC3 opens a two-byte sequence but 0x28 cannot continue it, so only the first byte is replaced
  // and the "(" stays.
  EXPECT_EQ(item.text, "\uFFFD(");
  EXPECT_EQ(item.html, "<\uFFFD>");
  EXPECT_EQ(item.source_app, "\uFFFD");
  // The stored bytes are ["/ followed by 0xFF and "], so the list survives with the bad byte
  // replaced inside the path.
  EXPECT_EQ(item.files, std::vector<std::string>{"/\uFFFD"});
  EXPECT_NO_THROW(foundation::json::parse(to_json(item)));
}

}  // namespace
}  // namespace clipboard_core
