/*
 * Runs the SQLite wrapper against a real in-memory database: reuse of cached statements,
 * transaction scope, error texts and text binding. Each test gets its own connection with one
 * small table, whose UNIQUE column provides a constraint failure when one is wanted. The inner
 * blocks matter, because leaving them is what hands a cached statement back or ends a transaction.
 */
#include "clipboard_core/sqlite.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "clipboard_core/error.hpp"

namespace clipboard_core::sqlite {
namespace {

class SqliteTest : public ::testing::Test {
 protected:
  // A `:memory:` database lives only as long as its connection, so no rows carry over between
  // tests.
  SqliteTest() : db_(":memory:", SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    db_.exec("CREATE TABLE t (k INTEGER PRIMARY KEY, v TEXT UNIQUE)");
  }
  std::int64_t count() {
    Statement st = db_.prepare("SELECT COUNT(*) FROM t");
    st.step();
    return st.column_int(0);
  }
  // Statements of the connection that are part-way through a run.
  int busy_statements() {
    int n = 0;
    // A null statement asks for the connection's first one, and the walk ends at null. It covers
    // cached statements that nobody holds at the moment.
    for (sqlite3_stmt* s = sqlite3_next_stmt(db_.handle(), nullptr); s != nullptr;
         s = sqlite3_next_stmt(db_.handle(), s)) {
      n += sqlite3_stmt_busy(s) != 0;
    }
    return n;
  }
  Connection db_;
};

TEST_F(SqliteTest, CachedStatementsAreResetAndUnboundAfterUse) {
  for (int i = 0; i < 3; ++i) {
    auto st = db_.cached("INSERT INTO t (v) VALUES (?1)");
    st->bind_text(1, std::to_string(i));
    st->run();
  }
  {
    auto st = db_.cached("SELECT v FROM t ORDER BY k");
    ASSERT_TRUE(st->step());  // left part-way through
    EXPECT_EQ(st->column_text(0), "0");
  }
  // A SELECT left on a row would keep its read transaction open, so giving the handle back has to
  // reset it.
  EXPECT_EQ(busy_statements(), 0);
  {
    auto st = db_.cached("SELECT v FROM t ORDER BY k");  // starts again from the first row
    ASSERT_TRUE(st->step());
    EXPECT_EQ(st->column_text(0), "0");
  }
  {
    // The parameter of the earlier use is gone: NULL is inserted, not "2" again.
    auto st = db_.cached("INSERT INTO t (v) VALUES (?1)");
    // With "2" still bound, this insert would break the UNIQUE rule; NULL values do not collide
    // with each other.
    st->run();
  }
  Statement nulls = db_.prepare("SELECT COUNT(*) FROM t WHERE v IS NULL");
  nulls.step();
  EXPECT_EQ(nulls.column_int(0), 1);
}

TEST_F(SqliteTest, CacheOverflowAndNestedUseOfOneText) {
  // More distinct texts than the cache holds; each still works when used again.
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 40; ++i) {
      auto st = db_.cached("SELECT " + std::to_string(i));
      ASSERT_TRUE(st->step());
      EXPECT_EQ(st->column_int(0), i);
    }
  }
  // `outer` is still in use when the same text is requested again, so `inner` has to be a separate
  // statement. If they shared one, binding 2 would replace the 1 expected at the end.
  auto outer = db_.cached("SELECT ?1");
  outer->bind_int(1, 1);
  {
    auto inner = db_.cached("SELECT ?1");
    inner->bind_int(1, 2);
    ASSERT_TRUE(inner->step());
    EXPECT_EQ(inner->column_int(0), 2);
  }
  ASSERT_TRUE(outer->step());
  EXPECT_EQ(outer->column_int(0), 1);
}

TEST_F(SqliteTest, TransactionRollsBackUnlessCommitted) {
  {
    Transaction tx(db_);
    db_.exec("INSERT INTO t (v) VALUES ('a')");
  }
  EXPECT_EQ(count(), 0);
  try {
    Transaction tx(db_);
    db_.exec("INSERT INTO t (v) VALUES ('a')");
    // The throw skips the commit, and unwinding destroys `tx` before the handler runs, so the
    // first insert is undone too.
    db_.exec("INSERT INTO t (v) VALUES ('a')");  // breaks UNIQUE
    tx.commit();
    FAIL();
  } catch (const StoreError& e) {
    EXPECT_EQ(std::string(e.what()), "database error: UNIQUE constraint failed: t.v");
  }
  EXPECT_EQ(count(), 0);
  {
    Transaction tx(db_);
    db_.exec("INSERT INTO t (v) VALUES ('b')");
    tx.commit();
  }
  EXPECT_EQ(count(), 1);
  // Nonzero means autocommit is back on, so the commit left no transaction open.
  EXPECT_NE(sqlite3_get_autocommit(db_.handle()), 0);
}

TEST_F(SqliteTest, ErrorsCarrySqlitesText) {
  try {
    db_.prepare("SELEC 1");
    FAIL();
  } catch (const StoreError& e) {
    EXPECT_EQ(e.kind(), StoreError::Kind::Db);
    EXPECT_EQ(std::string(e.what()), "database error: near \"SELEC\": syntax error");
  }
  Statement st = db_.prepare("SELECT ?1");
  EXPECT_THROW(st.bind_int(2, 1), StoreError);  // no such parameter
}

TEST_F(SqliteTest, TextBinding) {
  Statement st = db_.prepare("SELECT ?1, ?2, typeof(?2), ?3, ?4");
  // The explicit length keeps all three bytes; without it the string would end at the embedded
  // NUL.
  std::string with_nul("a\0b", 3);
  // Parameters count from 1 and columns from 0. A default string_view has a null data pointer,
  // which SQLite would bind as NULL if it were passed on unchanged.
  st.bind_text(1, with_nul).bind_text(2, std::string_view()).bind_text(3, std::nullopt);
  st.bind_text(4, std::optional<std::string>("x"));
  ASSERT_TRUE(st.step());
  EXPECT_EQ(st.column_text(0), with_nul);
  EXPECT_EQ(st.column_text(2), "text");  // an empty view is the empty text, not NULL
  EXPECT_EQ(st.type(3), Type::Null);
  EXPECT_EQ(st.column_text(4), "x");
}

}  // namespace
}  // namespace clipboard_core::sqlite
