/*
 * Saves and loads JSON values in the store, keeping a copy of any old text that no longer reads
 * before it is overwritten. Each save hands save_value its new text and a check built on the
 * reader that the matching load uses, so what a load refuses is what a save sets aside. Loads go
 * through load_value, which reports an unreadable row and answers nothing, and the functions here
 * then supply the fallback.
 */
#include "app/settings_table.hpp"

#include <charconv>
#include <functional>
#include <iostream>
#include <mutex>
#include <set>
#include <utility>

#include "foundation/json.hpp"
#include "foundation/time.hpp"

namespace vorlix {

namespace json = foundation::json;
using clipboard_core::Store;

std::optional<std::string> query_setting_value(Store& store, std::string_view key) {
  return store.setting(key);
}

std::int64_t write_setting(Store& store, std::string_view key, std::string_view value) {
  return store.set_setting(key, value);
}

namespace {

std::string decimal(std::int64_t n) {
  char buf[24];
  // to_chars writes no terminating zero, so the string ends at res.ptr; the longest 64-bit value
  // takes 20 characters with its sign.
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

}  // namespace

void save_value(Store& store, std::string_view key, std::string_view json_text,
                const TextCheck& check) {
  // An unreadable old value is copied aside under a key no other row holds. The caller holds
  // the store, so the value read here is the one the store replaces.
  const std::optional<std::string> old = store.setting(key);
  // The check runs once, here, and the callback below only repeats its answer. With no row, or one
  // that reads, no copy is made and the backup key stays empty. For "droplets" at millisecond 1234
  // the key asked for is "droplets.unreadable-1234".
  const bool keep = old && !readable(*old, check);
  const std::optional<std::string> kept = store.replace_setting(
      key, json_text, [keep](std::string_view) { return keep; },
      keep ? std::string(key) + ".unreadable-" + decimal(foundation::now_ms()) : std::string());
  if (kept) {
    std::cerr << "settings table: unreadable value of \"" << key << "\" kept as \"" << *kept
              << "\"\n";
  }
}

namespace detail {

void report_unreadable(std::string_view key, std::string_view text, const std::exception& e) {
  static std::mutex mutex;
  static std::set<std::pair<std::string, std::size_t>> reported;
  {
    std::lock_guard lock(mutex);
    // Loads may meet the same bad row again and again, so a key and text pair is reported once per
    // process. A different bad text under that key has another hash and is reported anew.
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

// Only whether the reader throws matters here; the record it builds is discarded.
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
    // An unreadable row comes back as nothing and falls through to the defaults; the catch is for
    // the store's own failures.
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
