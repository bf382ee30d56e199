/*
 * Serves the stored snippets as JSON and turns a chosen one into clipboard text. Listing goes
 * through read_store, the other handlers through lock_store. The store is released before JSON is
 * built, the clipboard written or a paste awaited, so a slow paste does not hold up other users of
 * the store.
 */
#include "commands/snippet_commands.hpp"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "clipboard_core/snippet.hpp"
#include "foundation/json.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;
using clipboard_core::Snippet;

std::string list(Call& call) {
  std::vector<Snippet> snippets;
  {
    auto store = call.state().read_store();
    snippets = store->snippets();
  }
  return clipboard_core::to_json(snippets);
}

std::string save(Call& call) {
  const Snippet snippet = call.args().record("snippet", clipboard_core::read_snippet);
  // Declared outside the block so that the answer, the id as a bare JSON number, is built after
  // the lock is gone.
  std::int64_t id = 0;
  {
    auto store = call.state().lock_store();
    id = store->save_snippet(snippet);
  }
  json::Writer w;
  w.integer(id);
  return w.take();
}

std::string remove(Call& call) {
  const std::int64_t id = call.args().id("id");
  auto store = call.state().lock_store();
  store->delete_snippet(id);
  return "null";
}

// Finds the snippet by walking the list up to the first matching id. An unknown id throws before
// the writer is called, so the clipboard keeps what it had.
std::string use(Call& call, base::ClipboardWriter& writer) {
  const std::int64_t id = call.args().id("id");
  const std::map<std::string, std::string> values = call.args().text_map("values");
  const bool paste = call.args().flag("paste");
  std::optional<Snippet> snippet;
  {
    auto store = call.state().lock_store();
    for (Snippet& s : store->snippets()) {
      if (s.id == id) {
        snippet = std::move(s);
        break;
      }
    }
  }
  if (!snippet) throw base::CommandError("snippet not found");
  writer.write_text(clipboard_core::snippet::render(snippet->body, values));
  // Copy only: the outcome has `copied` set and its other fields at their defaults.
  if (!paste) {
    base::PasteOutcome copied;
    copied.copied = true;
    return to_json(copied);
  }
  // Already on a pool thread, where waiting for the paste holds up nobody.
  return to_json(writer.paste_into_previous());
}

}  // namespace

void register_snippet_commands(Dispatcher& d, base::ClipboardWriter* writer) {
  d.add("snippets_list", list);
  d.add("snippet_save", save);
  d.add("snippet_delete", remove);
  if (writer != nullptr) {
    d.add("snippet_use", [writer](Call& call) { return use(call, *writer); });
  }
}

}  // namespace vorlix::commands
