// The settings table, the statistics of the history, and VACUUM: the few statements the
// application needs beside the history's own operations.
#include <charconv>

#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/store.hpp"
#include "scrub.hpp"

namespace clipboard_core {

namespace {

std::string numbered(std::string_view base, int n) {
  if (n == 1) return std::string(base);
  char buf[16];
  const auto res = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(base) + "-" + std::string(buf, res.ptr);
}

}  // namespace

std::optional<std::string> Store::setting(std::string_view key) const {
  sqlite::Statement st = db_->prepare("SELECT value FROM settings WHERE key = ?1");
  st.bind_text(1, key);
  if (!st.step()) return std::nullopt;
  return std::string(st.column_text(0));
}

std::int64_t Store::set_setting(std::string_view key, std::string_view value) {
  sqlite::Statement st = db_->prepare(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  st.bind_text(1, key).bind_text(2, value);
  st.run();
  return db_->changes();
}

std::optional<std::string> Store::replace_setting(
    std::string_view key, std::string_view value,
    const std::function<bool(std::string_view old)>& keep_old, std::string_view aside) {
  sqlite::Transaction tx(*db_);
  std::optional<std::string> kept;
  if (std::optional<std::string> old = setting(key); old && keep_old(*old)) {
    sqlite::Statement st = db_->prepare(
        "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO NOTHING");
    for (int n = 1; !kept; ++n) {
      const std::string name = numbered(aside, n);
      st.reset();
      st.bind_text(1, name).bind_text(2, *old);
      st.run();
      if (db_->changes() == 1) kept = name;
    }
  }
  set_setting(key, value);
  tx.commit();
  return kept;
}

StoreStatistics Store::statistics() const {
  sqlite::Statement st = db_->prepare(
      "SELECT COUNT(*), COALESCE(SUM(kind = 'image'), 0), COALESCE(SUM(bytes), 0) FROM items");
  StoreStatistics out;
  if (st.step()) {
    out.items = st.column_int(0);
    out.images = st.column_int(1);
    out.image_bytes = st.column_int(2);
  }
  return out;
}

void Store::vacuum() {
  db_->exec("VACUUM");
  scrub::set_delete_mode(*db_);  // the VACUUM may have turned on incremental auto-vacuum
}

}  // namespace clipboard_core
