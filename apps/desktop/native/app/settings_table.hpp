// Named values kept in the history database's `settings` table: one compact JSON text per key,
// always read whole and written whole.
//
// Keys in use and what their readers fall back to when the row is missing or unreadable:
//   "settings"           the Settings record        -> the default record
//   "droplets"           saved droplets              -> none saved
//   "workflows"          saved workflows             -> none saved
//   "droplets.hidden"    hidden built-in droplet ids -> empty (also on a database error)
//   "workflows.hidden"   hidden built-in workflow ids-> empty (also on a database error)
//   "terminal_commands"  saved terminal commands     -> the built-in examples
//
// A row that exists but does not read is never silently lost: the first time it is met it is
// reported on standard error (once per key and text), and a save under its key first copies it
// to "{key}.unreadable-{ms}". Readers never repair a row; only the key's owner rewrites it.
//
// Callers hold the store's mutex for the duration of one call.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/settings.hpp"
#include "clipboard_core/store.hpp"

namespace vorlix {

inline constexpr std::string_view kSettingsKey = "settings";
inline constexpr std::string_view kDropletsKey = "droplets";
inline constexpr std::string_view kWorkflowsKey = "workflows";
inline constexpr std::string_view kHiddenDropletsKey = "droplets.hidden";
inline constexpr std::string_view kHiddenWorkflowsKey = "workflows.hidden";
inline constexpr std::string_view kTerminalCommandsKey = "terminal_commands";

// ---- the two primitives ---------------------------------------------------------------------

// The stored text under `key` (exact, case-sensitive), or nothing when there is no row.
// Database failures throw clipboard_core::StoreError (Db).
std::optional<std::string> query_setting_value(clipboard_core::Store& store, std::string_view key);

// Inserts the row or replaces its value; answers the rows changed (1).
std::int64_t write_setting(clipboard_core::Store& store, std::string_view key,
                           std::string_view value);

// ---- typed values -------------------------------------------------------------------------

// Reads a stored text as the key's value type; throws (any std::exception) when it does not read.
using TextCheck = std::function<void(std::string_view text)>;

// Writes `json_text` under `key` in one transaction. When the row holds a text that `check`
// refuses, that text is first copied to "{key}.unreadable-{ms}". Database failures throw
// StoreError (Db); nothing is written then.
void save_value(clipboard_core::Store& store, std::string_view key, std::string_view json_text,
                const TextCheck& check);

namespace detail {
void report_unreadable(std::string_view key, std::string_view text, const std::exception& e);
}  // namespace detail

// The value under `key` read by `read` (a text reader that throws on unreadable text), or nothing
// when the row is missing or does not read (reported once). Database failures throw StoreError.
template <class Read>
auto load_value(clipboard_core::Store& store, std::string_view key, Read&& read)
    -> std::optional<std::decay_t<decltype(read(std::string_view{}))>> {
  std::optional<std::string> text = query_setting_value(store, key);
  if (!text) return std::nullopt;
  try {
    return read(std::string_view(*text));
  } catch (const std::exception& e) {
    detail::report_unreadable(key, *text, e);
    return std::nullopt;
  }
}

// "settings". Saving throws StoreError; loading never fails and gives the default record for a
// missing or unreadable row and for a database error.
void save_settings(clipboard_core::Store& store, const Settings& settings);
Settings load_settings(clipboard_core::Store& store);

// Lists of texts, such as the hidden built-in ids. Loading never fails: empty on a missing or
// unreadable row and on a database error.
std::vector<std::string> read_string_list_text(std::string_view text);
void save_string_list(clipboard_core::Store& store, std::string_view key,
                      const std::vector<std::string>& list);
std::vector<std::string> load_string_list(clipboard_core::Store& store, std::string_view key);

}  // namespace vorlix
