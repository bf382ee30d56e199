/*
 * Wraps the SQLite C API in owning objects that throw StoreError where a call fails. A connection
 * prepares statements and lends out cached ones, which return to it, reset, when their holder is
 * destroyed. The usual path is to bind, step while rows come, and read columns before the next
 * step. A transaction begins when constructed and is rolled back on destruction unless it was
 * committed. Lent statements and transactions refer to their connection, so it must outlive them.
 */
#include "clipboard_core/sqlite.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <string>
#include <utility>

#include "clipboard_core/error.hpp"
#include "foundation/error.hpp"

namespace clipboard_core::sqlite {

// Extended result codes keep the primary code in their low byte, so the mask catches each variant
// of a full disk.
void throw_error(int code, std::string_view message) {
  if ((code & 0xff) == SQLITE_FULL) throw StoreError::disk_full(message);
  throw StoreError::db(message);
}

namespace {

// Call it straight after the failure: code and message are read from the connection, where a later
// call may replace them.
[[noreturn]] void fail(sqlite3* db) {
  if (db == nullptr) throw StoreError::db("out of memory");
  throw_error(sqlite3_errcode(db), sqlite3_errmsg(db));
}

void check_bind(sqlite3_stmt* stmt, int rc) {
  if (rc != SQLITE_OK) fail(sqlite3_db_handle(stmt));
}

bool only_space(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
  });
}

}  // namespace

// ---- Statement ----------------------------------------------------------------------------

Statement::~Statement() {
  // Finalising null does nothing, so a moved-from statement can be destroyed.
  sqlite3_finalize(stmt_);
}

Statement::Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}

Statement& Statement::operator=(Statement&& other) noexcept {
  // Without this test a self-move would finalise the statement and then keep the dead pointer.
  if (this != &other) {
    sqlite3_finalize(stmt_);
    stmt_ = std::exchange(other.stmt_, nullptr);
  }
  return *this;
}

Statement& Statement::bind_null(int index) {
  check_bind(stmt_, sqlite3_bind_null(stmt_, index));
  return *this;
}

Statement& Statement::bind_int(int index, std::int64_t value) {
  check_bind(stmt_, sqlite3_bind_int64(stmt_, index, value));
  return *this;
}

Statement& Statement::bind_bool(int index, bool value) {
  return bind_int(index, value ? 1 : 0);
}

Statement& Statement::bind_double(int index, double value) {
  check_bind(stmt_, sqlite3_bind_double(stmt_, index, value));
  return *this;
}

// SQLITE_TRANSIENT makes SQLite copy the bytes, so `value` may go away after the call.
Statement& Statement::bind_text(int index, std::string_view value) {
  // A null data pointer would bind NULL instead of the empty text.
  const char* data = value.data() != nullptr ? value.data() : "";
  check_bind(stmt_,
             sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_TRANSIENT, SQLITE_UTF8));
  return *this;
}

// SQLite keeps only the pointer here: the bytes must stay alive and unchanged until the parameter
// is bound again, reset() clears it or the statement is finalised.
Statement& Statement::bind_text_view(int index, std::string_view value) {
  const char* data = value.data() != nullptr ? value.data() : "";
  check_bind(stmt_,
             sqlite3_bind_text64(stmt_, index, data, value.size(), SQLITE_STATIC, SQLITE_UTF8));
  return *this;
}

// No value binds NULL, while an empty string binds empty text.
Statement& Statement::bind_text(int index, const std::optional<std::string>& value) {
  return value ? bind_text(index, std::string_view(*value)) : bind_null(index);
}

// True means a row is ready to read, false that the statement has finished; other codes,
// SQLITE_BUSY among them, throw.
bool Statement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  fail(sqlite3_db_handle(stmt_));
}

// Rows are discarded, but stepping goes on to the end so that the statement completes.
void Statement::run() {
  while (step()) {
  }
}

int Statement::column_count() const {
  return sqlite3_column_count(stmt_);
}

// The cast needs Type to have SQLite's own type codes as values. Ask before reading the column in
// another type, since a conversion leaves its reported type undefined.
Type Statement::type(int column) const {
  return static_cast<Type>(sqlite3_column_type(stmt_, column));
}

std::int64_t Statement::column_int(int column) const {
  return sqlite3_column_int64(stmt_, column);
}

double Statement::column_double(int column) const {
  return sqlite3_column_double(stmt_, column);
}

// NULL and empty text both give an empty view; type() tells them apart. The view is valid only
// until the next step, reset or conversion of that column.
std::string_view Statement::column_text(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  if (p == nullptr) return {};
  // Asked after the text, because fetching it may convert the value and change its length.
  int n = sqlite3_column_bytes(stmt_, column);
  return {reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)};
}

void Statement::reset() {
  if (stmt_ == nullptr) return;
  // The error of the last step was already reported by step(); reset repeats it.
  sqlite3_reset(stmt_);
  // A reset alone keeps bound values, which the next user of a cached statement would inherit,
  // along with pointers from bind_text_view.
  sqlite3_clear_bindings(stmt_);
}

// ---- CachedStatement ----------------------------------------------------------------------

CachedStatement::CachedStatement(Connection& owner, std::string sql, Statement stmt)
    : owner_(owner), sql_(std::move(sql)), stmt_(std::move(stmt)) {}

CachedStatement::~CachedStatement() {
  owner_.give_back(std::move(sql_), std::move(stmt_));
}

// ---- Connection ---------------------------------------------------------------------------

Connection::Connection(const std::string& path, int flags) {
  // c_str() would end at the NUL and open a file with a shorter name.
  if (path.find('\0') != std::string::npos) {
    throw StoreError::db("file name contains a NUL byte");
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // A failed open usually still yields a handle, which holds the message and must be closed; the
    // text is copied first because closing frees it.
    std::string msg = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    sqlite3_close_v2(db);
    throw StoreError::db(msg);
  }
  db_ = db;
}

Connection::~Connection() {
  cache_.clear();  // statements are finalised before the connection closes
  sqlite3_close_v2(db_);
}

void Connection::exec(std::string_view sql) {
  // sqlite3_exec needs a terminating NUL, which a view may lack. Of several statements, those
  // before a failing one keep their effect unless a transaction is rolled back.
  std::string text(sql);
  char* err = nullptr;
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &err);
  if (rc != SQLITE_OK) {
    std::string msg = err != nullptr ? err : sqlite3_errmsg(db_);
    sqlite3_free(err);
    throw_error(rc, msg);
  }
}

Statement Connection::prepare_flags(std::string_view sql, unsigned flags) {
  if (sql.size() > static_cast<std::size_t>(INT_MAX)) foundation::fatal("SQL text too long");
  sqlite3_stmt* stmt = nullptr;
  const char* tail = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &stmt, &tail);
  if (rc != SQLITE_OK) fail(db_);
  Statement result(stmt);
  // For "SELECT 1; " the rest is one space and passes; for "SELECT 1; SELECT 2" it is " SELECT 2",
  // which is fatal.
  std::string_view rest(tail, static_cast<std::size_t>(sql.data() + sql.size() - tail));
  // Statement texts are fixed in the program, so these are programming errors.
  if (stmt == nullptr) foundation::fatal("empty SQL statement");
  if (!only_space(rest)) foundation::fatal("text after the SQL statement: " + std::string(sql));
  return result;
}

Statement Connection::prepare(std::string_view sql) {
  return prepare_flags(sql, 0);
}

CachedStatement Connection::cached(std::string_view sql) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->sql == sql) {
      // The entry leaves the cache while lent, so a nested use of the same text cannot reset a
      // statement that is still being stepped.
      Statement stmt = std::move(it->stmt);
      std::string key = std::move(it->sql);
      cache_.erase(it);
      return CachedStatement(*this, std::move(key), std::move(stmt));
    }
  }
  // Not in the cache, or lent out already (a nested use of the same text): prepare one.
  return CachedStatement(*this, std::string(sql), prepare_flags(sql, SQLITE_PREPARE_PERSISTENT));
}

void Connection::give_back(std::string sql, Statement stmt) noexcept {
  // Reset even if it is dropped or cached next: a statement left half-stepped would hold its read
  // transaction open.
  stmt.reset();
  for (const Entry& e : cache_) {
    if (e.sql == sql) return;  // a second copy from a nested use is dropped
  }
  try {
    // Returned statements go to the back, so the front one is the least recently used.
    if (cache_.size() >= kCacheCapacity) cache_.erase(cache_.begin());
    cache_.push_back(Entry{std::move(sql), std::move(stmt)});
  } catch (...) {
    // Out of memory: the statement is finalised and prepared again next time.
  }
}

std::int64_t Connection::last_insert_rowid() const {
  return sqlite3_last_insert_rowid(db_);
}

// Counts the rows of the latest INSERT, UPDATE or DELETE, without those changed by triggers or
// foreign key cascades.
std::int64_t Connection::changes() const {
  return sqlite3_changes64(db_);
}

// Empty for in-memory and temporary databases, for which Store opens no second connection.
std::string Connection::file_name() const {
  const char* name = sqlite3_db_filename(db_, "main");
  return name != nullptr ? name : "";
}

// ---- Transaction --------------------------------------------------------------------------

Transaction::Transaction(Connection& db) : db_(db) {
  // DEFERRED takes no lock yet; the first read or write does, so a busy error can surface there.
  db_.exec("BEGIN DEFERRED");
}

Transaction::~Transaction() {
  // Some errors, a full disk for one, can make SQLite roll back by itself; autocommit is then on
  // again and there is nothing left to undo.
  if (open_ && sqlite3_get_autocommit(db_.handle()) == 0) {
    sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
  }
}

void Transaction::commit() {
  db_.exec("COMMIT");
  // Reached only if COMMIT succeeded; after a failed one the destructor still rolls back.
  open_ = false;
}

}  // namespace clipboard_core::sqlite
