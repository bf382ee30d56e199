// Opening the history database, its schema, and reading an item row.
#include "clipboard_core/store.hpp"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <limits>
#include <utility>

#include "clipboard_core/sqlite.hpp"
#include "contains.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"
#include "scrub.hpp"
#include "search_index.hpp"

namespace clipboard_core {

namespace utf8 = foundation::utf8;
using sqlite::Type;

namespace {

constexpr int kOpenFlags =
    SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;

constexpr std::string_view kPragmas =
    // Takes effect on a new database only (or at the next VACUUM): see scrub.hpp.
    "PRAGMA auto_vacuum = INCREMENTAL;"
    "PRAGMA journal_mode = WAL;"
    "PRAGMA synchronous = NORMAL;"
    "PRAGMA foreign_keys = ON;"
    // A history of a hundred thousand entries is a file of a hundred megabytes or more: a
    // search reads it through the memory map instead of a 2 MB page cache it overflows, and a
    // capture of megabytes keeps its pages in a cache that holds them.
    "PRAGMA cache_size = -32768;"
    "PRAGMA mmap_size = 1073741824;";

// A log reset waits for readers to leave the log, and a reader for the instant the reset
// takes; a moment's patience either way.
constexpr std::string_view kWaitPragma = "PRAGMA busy_timeout = 5000;";

// A reader's connection: its page cache and memory map as the writer's.
constexpr std::string_view kReaderPragmas =
    "PRAGMA cache_size = -32768;"
    "PRAGMA mmap_size = 1073741824;";

constexpr std::string_view kSchema = R"sql(
CREATE TABLE IF NOT EXISTS items (
  id INTEGER PRIMARY KEY,
  kind TEXT NOT NULL,
  created_at INTEGER NOT NULL,
  used_at INTEGER NOT NULL,
  title TEXT,
  preview TEXT NOT NULL,
  text TEXT,
  html TEXT,
  files TEXT,
  image_path TEXT,
  thumb_path TEXT,
  width INTEGER,
  height INTEGER,
  bytes INTEGER,
  image_hash TEXT,
  source_app TEXT,
  char_count INTEGER NOT NULL DEFAULT 0,
  hash TEXT NOT NULL UNIQUE,
  pinned INTEGER NOT NULL DEFAULT 0,
  favorite INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX IF NOT EXISTS idx_items_used ON items(used_at DESC);
CREATE INDEX IF NOT EXISTS idx_items_kind ON items(kind, used_at DESC);
CREATE INDEX IF NOT EXISTS idx_items_fav ON items(favorite, pinned);
CREATE TABLE IF NOT EXISTS collections (
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL,
  icon TEXT NOT NULL DEFAULT 'folder',
  color TEXT NOT NULL DEFAULT 'amber',
  created_at INTEGER NOT NULL,
  position INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS collection_items (
  collection_id INTEGER NOT NULL REFERENCES collections(id) ON DELETE CASCADE,
  item_id INTEGER NOT NULL REFERENCES items(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  added_at INTEGER NOT NULL,
  PRIMARY KEY (collection_id, item_id)
);
CREATE INDEX IF NOT EXISTS idx_ci_item ON collection_items(item_id);
CREATE TABLE IF NOT EXISTS snippets (
  id INTEGER PRIMARY KEY,
  title TEXT NOT NULL,
  body TEXT NOT NULL,
  category TEXT NOT NULL DEFAULT '',
  tags TEXT NOT NULL DEFAULT '[]',
  favorite INTEGER NOT NULL DEFAULT 0,
  created_at INTEGER NOT NULL,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS settings (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
PRAGMA user_version = 1;
)sql";

// SQLite creates database files with mode 0644 less the umask, and gives its -wal and -shm files
// the mode of the database file. Creating the file first, owner-only, keeps all three private.
// Returns true when this call created the file.
bool create_private(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return false;  // exists already, or SQLite reports why it cannot be opened
  ::fchmod(fd, 0600);        // independent of the umask
  ::close(fd);
  return true;
}

// A file of ours that others may read or write loses those rights; links are not followed.
void tighten(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (fd < 0) return;
  struct stat st {};
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
      (st.st_mode & 077) != 0) {
    ::fchmod(fd, st.st_mode & 0700);
  }
  ::close(fd);
}

// SQLite follows a link at the database's name, or at its -wal or -shm, and would write the
// history wherever it points, with its own modes. Links elsewhere in the path stay allowed.
void refuse_links(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm"}) {
    const std::string name = path + suffix;
    struct stat st {};
    if (::lstat(name.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
      throw StoreError::db(name + " is a symbolic link; the history is only opened from a file");
    }
  }
}

// Makes the database at `path` and its companions owner-only; true when the file was created.
bool make_private(const std::string& path) {
  // A "file:" URI is resolved by SQLite; in-memory and temporary databases have no file.
  if (path.empty() || path == ":memory:" || path.starts_with("file:")) return false;
  refuse_links(path);
  if (create_private(path)) return true;
  for (const char* suffix : {"", "-wal", "-shm"}) tighten(path + suffix);
  return false;
}

std::string type_name(Type t) {
  switch (t) {
    case Type::Integer:
      return "Integer";
    case Type::Float:
      return "Real";
    case Type::Text:
      return "Text";
    case Type::Blob:
      return "Blob";
    case Type::Null:
      return "Null";
  }
  return "Unknown";
}

std::string decimal(std::int64_t n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

[[noreturn]] void wrong_type(const sqlite::Statement& row, int col) {
  const char* name = sqlite3_column_name(row.handle(), col);
  throw StoreError::db("invalid column type " + type_name(row.type(col)) + " at index " +
                       decimal(col) + ", name " + (name != nullptr ? name : "?"));
}

[[noreturn]] void out_of_range(std::int64_t value, int col) {
  throw StoreError::db("integer " + decimal(value) + " out of range at index " + decimal(col));
}

std::int64_t required_int(const sqlite::Statement& row, int col) {
  if (row.type(col) != Type::Integer) wrong_type(row, col);
  return row.column_int(col);
}

std::int64_t int_or_zero(const sqlite::Statement& row, int col) {
  Type t = row.type(col);
  if (t == Type::Null) return 0;
  if (t != Type::Integer) wrong_type(row, col);
  return row.column_int(col);
}

std::uint32_t u32_or_zero(const sqlite::Statement& row, int col) {
  std::int64_t v = int_or_zero(row, col);
  if (v < 0 || v > std::numeric_limits<std::uint32_t>::max()) out_of_range(v, col);
  return static_cast<std::uint32_t>(v);
}

// Bytes of a text column exactly as stored; refuses other storage types.
std::optional<std::string_view> raw_text(const sqlite::Statement& row, int col) {
  Type t = row.type(col);
  if (t == Type::Null) return std::nullopt;
  if (t != Type::Text) wrong_type(row, col);
  return row.column_text(col);
}

std::string repaired(std::string_view s) {
  return utf8::valid(s) ? std::string(s) : utf8::lossy(s);
}

std::optional<std::string> optional_text(const sqlite::Statement& row, int col) {
  auto raw = raw_text(row, col);
  if (!raw) return std::nullopt;
  return repaired(*raw);
}

std::string required_text(const sqlite::Statement& row, int col) {
  auto raw = raw_text(row, col);
  if (!raw) wrong_type(row, col);
  return repaired(*raw);
}

std::vector<std::string> files_from_text(std::string_view text) {
  try {
    return foundation::json::as_strings(foundation::json::parse(repaired(text)));
  } catch (const foundation::json::Error&) {
    return {};
  }
}

// Replaces SQLite's own checkpoint after commits (which copies the log inside the commit that
// takes it past 1000 pages) by a count, and by a copy only far beyond that.
int after_commit(void* pages, sqlite3* db, const char* name, int log_pages) {
  *static_cast<int*>(pages) = log_pages;
  if (log_pages >= Store::kForcedCheckpointPages) {
    sqlite3_wal_checkpoint_v2(db, name, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
  return SQLITE_OK;
}

}  // namespace

Store::Store(std::unique_ptr<sqlite::Connection> db)
    : wal_pages_(std::make_unique<int>(0)),
      db_(std::move(db)),
      window_rows_(std::make_unique<search_index::WindowRows>()) {
  sqlite3_wal_hook(db_->handle(), after_commit, wal_pages_.get());
}
Store::Store(Store&&) noexcept = default;
Store& Store::operator=(Store&&) noexcept = default;
Store::~Store() = default;

Store Store::open(const std::string& path) {
  if (path.find('\0') != std::string::npos) {
    throw StoreError::db("file name contains a NUL byte");
  }
  bool created = make_private(path);
  try {
    auto db = std::make_unique<sqlite::Connection>(path, kOpenFlags);
    db->exec(kPragmas);
    db->exec(kWaitPragma);
    if (!contains::register_function(db->handle())) {
      throw StoreError::db("the search function could not be registered");
    }
    std::int64_t version = 0;
    {
      sqlite::Statement st = db->prepare("PRAGMA user_version");
      if (st.step()) version = st.column_int(0);
    }
    if (version <= 0) db->exec(kSchema);
    scrub::set_delete_mode(*db);
    search_index::ensure(*db);
    scrub::ensure(*db);
    scrub::run(*db);  // finishes a rewrite that a crash left undone
    search_index::attach_terms(*db);
    return Store(std::move(db));
  } catch (...) {
    // The connection is closed by now; a file this call made is not left behind.
    if (created) ::unlink(path.c_str());
    throw;
  }
}

std::optional<Store> Store::open_reader() const {
  const std::string path = db_->file_name();
  if (path.empty()) return std::nullopt;
  auto db = std::make_unique<sqlite::Connection>(
      path, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  db->exec(kReaderPragmas);
  db->exec(kWaitPragma);
  if (!contains::register_function(db->handle())) {
    throw StoreError::db("the search function could not be registered");
  }
  search_index::attach_terms(*db);  // in the connection's own temporary schema
  return Store(std::move(db));
}

std::optional<Store> Store::open_peer() const {
  const std::string path = db_->file_name();
  if (path.empty()) return std::nullopt;
  auto db = std::make_unique<sqlite::Connection>(
      path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
  db->exec(kPragmas);
  db->exec(kWaitPragma);
  scrub::set_delete_mode(*db);
  return Store(std::move(db));
}

bool Store::scrub_pending() const {
  return scrub::pending(*db_);
}

void Store::scrub() {
  scrub_started_.reset();
  scrub::run(*db_);
}

bool Store::scrub_step() {
  return scrub::step(*db_, scrub_started_);
}

void Store::reset_log() {
  scrub::reset_log(*db_, "write-ahead log reset");
}

bool Store::checkpoint_due() const {
  return *wal_pages_ >= kCheckpointPages;
}

void Store::checkpoint() {
  int log_pages = 0;
  int copied = 0;
  int rc = sqlite3_wal_checkpoint_v2(db_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, &log_pages,
                                     &copied);
  if (rc != SQLITE_OK && rc != SQLITE_BUSY) {
    sqlite::throw_error(rc, sqlite3_errmsg(db_->handle()));
  }
  // What a reader still holds stays due; a log copied whole starts again at the next commit.
  *wal_pages_ = log_pages > copied ? log_pages - copied : 0;
}

std::vector<std::int64_t> Store::collection_ids(std::int64_t item_id) const {
  auto st = db_->cached("SELECT collection_id FROM collection_items WHERE item_id = ?1");
  st->bind_int(1, item_id);
  std::vector<std::int64_t> ids;
  while (st->step()) ids.push_back(required_int(*st, 0));
  return ids;
}

ClipItem item_from_row(const sqlite::Statement& row) {
  ClipItem item;
  item.id = required_int(row, 0);
  {
    auto kind = raw_text(row, 1);
    if (!kind) wrong_type(row, 1);
    item.kind = parse_clip_kind(*kind).value_or(ClipKind::Text);
  }
  item.created_at = required_int(row, 2);
  item.used_at = required_int(row, 3);
  item.title = optional_text(row, 4);
  item.preview = required_text(row, 5);
  item.text = optional_text(row, 6);
  item.html = optional_text(row, 7);
  item.has_html = required_int(row, 8) != 0;
  if (auto files = raw_text(row, 9)) item.files = files_from_text(*files);
  if (auto path = raw_text(row, 10)) {
    // Paths are kept byte for byte so the files can be found again; JSON output repairs them.
    ClipImage image;
    image.path = std::string(*path);
    image.thumb = std::string(raw_text(row, 11).value_or(""));
    image.width = u32_or_zero(row, 12);
    image.height = u32_or_zero(row, 13);
    std::int64_t bytes = int_or_zero(row, 14);
    if (bytes < 0) out_of_range(bytes, 14);
    image.bytes = static_cast<std::uint64_t>(bytes);
    image.hash = repaired(raw_text(row, 15).value_or(""));
    item.image = std::move(image);
  }
  item.source_app = optional_text(row, 16);
  item.char_count = required_int(row, 17);
  item.pinned = required_int(row, 18) != 0;
  item.favorite = required_int(row, 19) != 0;
  return item;
}

}  // namespace clipboard_core
