#include "app/settings_table.hpp"

#include <charconv>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <utility>

#include "clipboard_core/sqlite.hpp"
#include "foundation/json.hpp"
#include "foundation/time.hpp"

namespace vorlix {

namespace json = foundation::json;
namespace sqlite = clipboard_core::sqlite;
using clipboard_core::Store;

std::optional<std::string> query_setting_value(Store& store, std::string_view key) {
  sqlite::Statement st = store.connection().prepare("SELECT value FROM settings WHERE key = ?1");
  st.bind_text(1, key);
  if (!st.step()) return std::nullopt;
  return std::string(st.column_text(0));
}

std::int64_t write_setting(Store& store, std::string_view key, std::string_view value) {
  sqlite::Statement st = store.connection().prepare(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) "
      "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  st.bind_text(1, key).bind_text(2, value);
  st.run();
  return store.connection().changes();
}

namespace {

std::string decimal(std::int64_t n) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, res.ptr);
}

bool readable(std::string_view text, const TextCheck& check) {
  try {
    check(text);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

// Copies an unreadable text aside under a key no other row holds.
std::string keep_unreadable(Store& store, std::string_view key, std::string_view text) {
  const std::string base = std::string(key) + ".unreadable-" + decimal(foundation::now_ms());
  sqlite::Statement st = store.connection().prepare(
      "INSERT INTO settings (key, value) VALUES (?1, ?2) ON CONFLICT(key) DO NOTHING");
  for (int n = 1;; ++n) {
    const std::string name = n == 1 ? base : base + "-" + decimal(n);
    st.reset();
    st.bind_text(1, name).bind_text(2, text);
    st.run();
    if (store.connection().changes() == 1) return name;
  }
}

}  // namespace

void save_value(Store& store, std::string_view key, std::string_view json_text,
                const TextCheck& check) {
  sqlite::Transaction tx(store.connection());
  std::optional<std::string> old = query_setting_value(store, key);
  std::string kept;
  if (old && !readable(*old, check)) kept = keep_unreadable(store, key, *old);
  write_setting(store, key, json_text);
  tx.commit();
  if (!kept.empty()) {
    std::cerr << "settings table: unreadable value of \"" << key << "\" kept as \"" << kept
              << "\"\n";
  }
}

namespace detail {

void report_unreadable(std::string_view key, std::string_view text, const std::exception& e) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::size_t>> reported;
  {
    std::lock_guard lock(mutex);
    if (!reported.emplace(std::string(key), std::hash<std::string_view>{}(text)).second) return;
  }
  // The reader's message may quote stored content, so only its position is written.
  std::string where;
  if (const auto* je = dynamic_cast<const json::Error*>(&e); je != nullptr && je->line() > 0) {
    where = " (at line " + decimal(je->line()) + " column " + decimal(je->column()) + ")";
  }
  std::cerr << "settings table: value of \"" << key << "\" cannot be read" << where
            << "; its fallback is used until it is saved again\n";
}

}  // namespace detail

namespace {

void check_settings(std::string_view text) {
  read_settings_text(text);
}
void check_string_list(std::string_view text) {
  read_string_list_text(text);
}

}  // namespace

void save_settings(Store& store, const Settings& settings) {
  save_value(store, kSettingsKey, to_json(settings), check_settings);
}

Settings load_settings(Store& store) {
  try {
    if (auto s = load_value(store, kSettingsKey, read_settings_text)) return std::move(*s);
  } catch (const std::exception&) {
    // A database that cannot be read leaves the defaults in effect.
  }
  return Settings{};
}

std::vector<std::string> read_string_list_text(std::string_view text) {
  return json::decode_text(text, [](const json::Value& v) { return json::as_strings(v); });
}

void save_string_list(Store& store, std::string_view key, const std::vector<std::string>& list) {
  json::Writer w;
  w.begin_array();
  for (const std::string& s : list) w.string(s);
  w.end_array();
  save_value(store, key, w.str(), check_string_list);
}

std::vector<std::string> load_string_list(Store& store, std::string_view key) {
  try {
    if (auto list = load_value(store, key, read_string_list_text)) return std::move(*list);
  } catch (const std::exception&) {
    // As for a missing row.
  }
  return {};
}

}  // namespace vorlix
