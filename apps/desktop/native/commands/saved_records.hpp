// The records of one kind the user saves beside built-ins of that kind (droplets, workflows):
// the saved list and the hidden built-in ids in the settings table, and the merged list shown.
#pragma once

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/settings_table.hpp"
#include "app/state.hpp"
#include "base/error.hpp"
#include "clipboard_core/store.hpp"
#include "foundation/time.hpp"
#include "foundation/utf8.hpp"

namespace vorlix::commands {

// The ids under a hidden-list key; empty when absent, unreadable or the database fails.
std::vector<std::string> load_hidden_ids(AppState& state, std::string_view key);
// Adds `id` to a hidden-list key, under the caller's lock of the store. Throws
// clipboard_core::StoreError, also when the list cannot be read.
void hide_id(clipboard_core::Store& store, std::string_view key, const std::string& id);
// Replaces the ids under a hidden-list key. Throws clipboard_core::StoreError.
void save_hidden_ids(AppState& state, std::string_view key, const std::vector<std::string>& ids);

namespace detail {

// Built-ins not hidden, each replaced by the first saved record of its id (flagged built-in),
// then the saved records not flagged built-in.
template <class Record>
std::vector<Record> merge_builtins(std::vector<Record> builtins, const std::vector<Record>& saved,
                                   const std::vector<std::string>& hidden) {
  std::vector<Record> out;
  for (Record& b : builtins) {
    bool is_hidden = false;
    for (const std::string& id : hidden) is_hidden = is_hidden || id == b.id;
    if (is_hidden) continue;
    const Record* override_record = nullptr;
    for (const Record& s : saved) {
      if (s.id == b.id) {
        override_record = &s;
        break;
      }
    }
    if (override_record != nullptr) {
      out.push_back(*override_record);
      out.back().builtin = true;
    } else {
      out.push_back(std::move(b));
    }
  }
  for (const Record& s : saved) {
    if (!s.builtin) out.push_back(s);
  }
  return out;
}

template <class Record>
bool has_id(const std::vector<Record>& records, std::string_view id) {
  for (const Record& r : records) {
    if (r.id == id) return true;
  }
  return false;
}

// Gives a record about to be saved its identity: a blank id becomes "{prefix}{ms}", moved on to
// the next millisecond while a saved record has it, with builtin false. A record flagged built-in
// whose id no built-in has would never be listed, so it is kept as the user's own.
template <class Record>
void give_identity(Record& r, std::string_view prefix, std::int64_t now_ms,
                   const std::vector<Record>& saved, const std::vector<Record>& builtins) {
  if (foundation::utf8::is_blank(r.id)) {
    for (std::int64_t ms = now_ms;; ++ms) {
      char buf[24];
      std::string id(prefix);
      id.append(buf, std::to_chars(buf, buf + sizeof buf, ms).ptr);
      if (!has_id(saved, id) && !has_id(builtins, id)) {
        r.id = std::move(id);
        break;
      }
    }
    r.builtin = false;
  } else if (r.builtin && !has_id(builtins, r.id)) {
    r.builtin = false;
  }
}

// The records of one kind the user saves beside its built-ins: the list under `key` in the
// settings table, the hidden built-in ids under `hidden_key`, "{id_prefix}{ms}" for new ids.
template <class Record>
struct SavedRecords {
  std::string_view key;
  std::string_view hidden_key;
  std::string_view id_prefix;
  std::vector<Record> (*builtins)();
  std::vector<Record> (*parse)(std::string_view text);

  // Throws the store's error: a list written back after a failed read would erase the others.
  std::vector<Record> read(clipboard_core::Store& store) const {
    if (auto list = load_value(store, key, parse)) return std::move(*list);
    return {};
  }

  void write(clipboard_core::Store& store, const std::vector<Record>& list) const {
    save_value(store, key, to_json(list), [read = parse](std::string_view text) { read(text); });
  }

  // The merged list. Never fails: unreadable or unavailable settings count as none saved.
  std::vector<Record> merged(AppState& state) const {
    std::vector<Record> saved;
    try {
      auto store = state.lock_store();
      saved = read(*store);
    } catch (const std::exception&) {
      // A database that cannot be read has nothing to show.
    }
    return merge_builtins(builtins(), saved, load_hidden_ids(state, hidden_key));
  }

  // The record of `id` in the merged list; CommandError(`not_found`) when there is none.
  Record find(AppState& state, std::string_view id, const char* not_found) const {
    std::vector<Record> all = merged(state);
    auto it = std::find_if(all.begin(), all.end(), [&](const Record& r) { return r.id == id; });
    if (it == all.end()) throw base::CommandError(not_found);
    return std::move(*it);
  }

  // Saves `r` (given its identity) at the end of the saved list, in place of the saved records
  // of its id; answers it as stored.
  Record save(AppState& state, Record r) const {
    auto store = state.lock_store();
    std::vector<Record> saved = read(*store);
    give_identity(r, id_prefix, foundation::now_ms(), saved, builtins());
    std::erase_if(saved, [&](const Record& s) { return s.id == r.id; });
    saved.push_back(r);
    write(*store, saved);
    return r;
  }

  // Removes the saved records of `id`; with `hide` also hides the built-in of that id.
  void remove(AppState& state, const std::string& id, bool hide) const {
    auto store = state.lock_store();
    std::vector<Record> saved = read(*store);
    std::erase_if(saved, [&](const Record& s) { return s.id == id; });
    write(*store, saved);
    if (hide && has_id(builtins(), id)) hide_id(*store, hidden_key, id);
  }
};

}  // namespace detail

}  // namespace vorlix::commands
