/*
 * Loads, extends and replaces the hidden-id lists in the settings table; hide_id works under the
 * caller's store lock, while the other two take the lock themselves.
 */
#include "commands/saved_records.hpp"

namespace vorlix::commands {

std::vector<std::string> load_hidden_ids(AppState& state, std::string_view key) {
  auto store = state.lock_store();
  return load_string_list(*store, key);
}

void hide_id(clipboard_core::Store& store, std::string_view key, const std::string& id) {
  std::vector<std::string> hidden;
  // A failed read throws here, so the save below cannot replace the stored ids with this one
  // alone.
  if (auto list = load_value(store, key, read_string_list_text)) hidden = std::move(*list);
  if (std::find(hidden.begin(), hidden.end(), id) == hidden.end()) hidden.push_back(id);
  save_string_list(store, key, hidden);
}

void save_hidden_ids(AppState& state, std::string_view key, const std::vector<std::string>& ids) {
  auto store = state.lock_store();
  save_string_list(*store, key, ids);
}

}  // namespace vorlix::commands
