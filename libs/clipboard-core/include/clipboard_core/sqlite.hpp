// A thin RAII layer over one SQLite connection: statements, a small cache of prepared
// statements and a transaction guard. Every failure is thrown as StoreError::db with SQLite's
// own message.
//
// The store's methods use it; the schema is the store's alone, so nothing outside the library
// runs SQL on the store's connection (tests and benchmarks reach it through
// clipboard_core/test_access.hpp). A connection is used by one thread at a time; it is opened
// without SQLite's own mutex.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace clipboard_core::sqlite {

// Throws StoreError::db with `message`, or StoreError::disk_full when SQLite's result `code`
// says the file system is full.
[[noreturn]] void throw_error(int code, std::string_view message);

// Storage class of a column value (SQLite's fundamental types).
enum class Type { Integer = 1, Float = 2, Text = 3, Blob = 4, Null = 5 };

// One prepared statement; finalised when destroyed. Parameters are numbered from 1 (?1, ?2 …),
// result columns from 0. Text is bound by copy, so temporaries are safe to bind.
class Statement {
 public:
  Statement() = default;
  explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~Statement();
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&& other) noexcept;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& bind_null(int index);
  Statement& bind_int(int index, std::int64_t value);
  Statement& bind_bool(int index, bool value);  // 1 or 0
  Statement& bind_double(int index, double value);
  Statement& bind_text(int index, std::string_view value);
  Statement& bind_text(int index, const std::string& value) {
    return bind_text(index, std::string_view(value));
  }
  // NULL when absent.
  Statement& bind_text(int index, const std::optional<std::string>& value);
  // Binds without a copy, for texts of megabytes: the bytes must stay in place and unchanged
  // until the statement is reset.
  Statement& bind_text_view(int index, std::string_view value);

  // Runs to the next row: true when a row is ready, false when the statement is done.
  bool step();
  // Runs a statement that returns no rows (or whose rows are not wanted) to the end.
  void run();

  int column_count() const;
  Type type(int column) const;
  bool is_null(int column) const { return type(column) == Type::Null; }
  std::int64_t column_int(int column) const;
  double column_double(int column) const;
  // The bytes as stored, valid until the next step or reset. Not checked for UTF-8.
  std::string_view column_text(int column) const;

  // Back to the start with every parameter unbound.
  void reset();

  sqlite3_stmt* handle() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class Connection;

// A statement lent by the connection's cache. It is reset and handed back when the lease ends,
// so a cached statement never stays half-run between two uses.
class CachedStatement {
 public:
  CachedStatement(Connection& owner, std::string sql, Statement stmt);
  ~CachedStatement();
  CachedStatement(CachedStatement&&) = delete;
  CachedStatement& operator=(CachedStatement&&) = delete;

  Statement& operator*() { return stmt_; }
  Statement* operator->() { return &stmt_; }

 private:
  Connection& owner_;
  std::string sql_;
  Statement stmt_;
};

// One open database connection. Closing happens in the destructor.
class Connection {
 public:
  // Statements kept prepared by cached(), the least recently used one dropped first.
  static constexpr std::size_t kCacheCapacity = 16;

  // Opens `path` with sqlite3_open_v2 `flags` (SQLITE_OPEN_*). A path holding a NUL byte is
  // refused rather than opened under a shortened name.
  Connection(const std::string& path, int flags);
  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  // Runs one or more statements separated by ";"; any rows they return are dropped.
  void exec(std::string_view sql);
  // A fresh statement that is not kept after use. Refuses text after the first statement.
  Statement prepare(std::string_view sql);
  // A statement from the cache, keyed by its exact SQL text; prepared on first use.
  CachedStatement cached(std::string_view sql);

  std::int64_t last_insert_rowid() const;
  // Rows changed by the most recent INSERT, UPDATE or DELETE.
  std::int64_t changes() const;
  // The file name SQLite resolved for the main database ("" for in-memory databases).
  std::string file_name() const;

  sqlite3* handle() const { return db_; }

 private:
  friend class CachedStatement;
  Statement prepare_flags(std::string_view sql, unsigned flags);
  void give_back(std::string sql, Statement stmt) noexcept;

  struct Entry {
    std::string sql;
    Statement stmt;
  };
  sqlite3* db_ = nullptr;
  std::vector<Entry> cache_;  // most recently used last
};

// BEGIN DEFERRED on construction; ROLLBACK on destruction unless commit() succeeded.
class Transaction {
 public:
  explicit Transaction(Connection& db);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  void commit();

 private:
  Connection& db_;
  bool open_ = true;
};

}  // namespace clipboard_core::sqlite
