/*
 * Serves the history, pause, permission and window commands on top of the clipboard store. Bodies
 * follow one pattern: read the arguments, hold a store lock in a short scope, then do file work,
 * send events and build the answer after releasing it. Changes that remove entries also bring the
 * paste stack into line, since it refers to entries by id. Copying is split so that copy_entry can
 * serve callers that already have an id and want the entry back.
 */
#include "commands/history_commands.hpp"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "base/answers.hpp"
#include "file_tools/files.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"
#include "image_tools/files.hpp"
#include "paste/keystrokes.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;
using clipboard_core::ClipItem;
using clipboard_core::ClipKind;
using clipboard_core::StoreError;

// Limits the scan for source applications: one that appears only beyond the first 500 entries
// listed is not reported.
constexpr std::size_t kRecentAppsScan = 500;
constexpr std::string_view kDropSource = "Drag & Drop";

// On X11 there is nothing to ask the user for: keys can be synthesised or they cannot.
// The same answer as monitor_status's pastePermission: the page shows its hint on
// "needsAccessibility".
std::string permission_answer(platform_integration::Permission& permission) {
  return json::quote(paste::permission_name(paste::paste_permission(permission)));
}

std::string list(Call& call) {
  const clipboard_core::ListQuery query =
      call.args().record("query", clipboard_core::read_list_query);
  AppState& state = call.state();
  std::vector<ClipItem> items;
  // A plain listing takes no turn, so it does not stop a search that is under way.
  if (foundation::utf8::is_blank(query.query)) {
    auto store = state.lock_search();
    items = store->list(query);
  } else {
    // Typing asks again every few characters: a search asked for later, even one still
    // waiting here, stops this one. Its answer is an error the page drops, as it drops every
    // answer to a search it has asked for again since.
    state.search_turns()->take(call.order());
    // Locked only after the turn is taken. The other way round, a newer search would wait for the
    // older one to finish before it could tell it to stop.
    auto store = state.lock_search();
    items = store->list(query, call.order());
  }
  return clipboard_core::to_json(items);
}

std::string get(Call& call) {
  const std::int64_t id = call.args().id("id");
  ClipItem item;
  {
    // The scope ends the lock before the entry is turned into JSON, which can be long for a large
    // text.
    auto store = call.state().read_store();
    item = store->get(id);
  }
  return clipboard_core::to_json(item);
}

std::string copy(Call& call, base::ClipboardWriter& writer) {
  copy_item(call, writer);
  return base::null_answer();
}

// Shared by the pinned and favourite commands, which differ only in the Store member function they
// pass as set.
std::string set_flag(Call& call, void (clipboard_core::Store::*set)(std::int64_t, bool)) {
  const std::int64_t id = call.args().id("id");
  const bool on = call.args().flag("on");
  {
    auto store = call.state().lock_store();
    ((*store).*set)(id, on);
  }
  return base::null_answer();
}

std::string set_title(Call& call) {
  const std::int64_t id = call.args().id("id");
  const std::optional<std::string> title = call.args().optional_text("title");
  {
    auto store = call.state().lock_store();
    store->set_title(id, title);
  }
  return base::null_answer();
}

std::string update_text(Call& call) {
  const std::int64_t id = call.args().id("id");
  const std::string text = call.args().text("text");
  {
    auto store = call.state().lock_store();
    store->update_text(id, text);
  }
  // Asked for after the store lock is released, and only when the update did not throw.
  call.state().scrub_soon();
  return base::null_answer();
}

// Deletes entries by `remove` (a store call answering what it deleted), then the files only
// they used; the freed pages are overwritten soon after.
template <class Remove>
clipboard_core::DeletedItems delete_entries(AppState& state, Remove&& remove) {
  // Declared outside the locked scope because the list of files is needed after the lock is gone.
  clipboard_core::DeletedItems removed;
  {
    auto store = state.lock_store();
    removed = remove(*store);
  }
  // Files go only after the store call has succeeded; if it throws, none is touched. Doing this
  // outside the lock keeps slow disk work from holding up other users of the store.
  state.delete_files(removed.files);
  state.scrub_soon();
  return removed;
}

std::string delete_items(Call& call) {
  const std::vector<std::int64_t> ids = call.args().ids("ids");
  AppState& state = call.state();
  const clipboard_core::DeletedItems removed =
      delete_entries(state, [&](clipboard_core::Store& store) { return store.delete_items(ids); });
  {
    auto stack = state.lock_stack();
    // Takes out all the requested ids, including ones the store did not delete, while the answer
    // counts only what the store reports as deleted.
    stack->remove_ids(ids);
  }
  call.shell().emit("history-changed");
  call.shell().emit("stack-changed");
  return base::count_answer(removed.count);
}

std::string clear(Call& call) {
  const bool keep_saved = call.args().flag("keepSaved");
  AppState& state = call.state();
  const clipboard_core::DeletedItems removed =
      delete_entries(state, [&](clipboard_core::Store& store) { return store.clear(keep_saved); });
  // Runs only for a full clear and takes the lock anew, since delete_entries has already released
  // its own.
  if (!keep_saved) {
    try {
      auto store = state.lock_store();
      store->vacuum();
    } catch (const std::exception&) {
      // Only space is lost; the next full clear tries again.
    }
  }
  {
    // Both locks are held so that no entry can vanish between the check and the stack's update.
    // The order is store, then stack; code nesting them the other way round could deadlock with
    // this.
    auto store = state.lock_store();
    auto stack = state.lock_stack();
    stack->retain_existing([&](std::int64_t id) {
      try {
        store->get(id);
        return true;
      } catch (const StoreError&) {
        // A StoreError from get is read as "no such entry" and drops the id from the stack; other
        // exceptions end the command.
        return false;
      }
    });
  }
  call.shell().emit("history-changed");
  call.shell().emit("stack-changed");
  return base::count_answer(removed.count);
}

std::string stats(Call& call) {
  clipboard_core::StoreStatistics counts;
  {
    auto store = call.state().read_store();
    counts = store->statistics();
  }
  json::Writer w;
  w.begin_object();
  w.key("items").integer(counts.items);
  w.key("images").integer(counts.images);
  w.key("imageBytes").integer(counts.image_bytes);
  w.end_object();
  return w.take();
}

// The file name of an exported item without extension: its title, else "VORLIX {id}".
std::string export_base(const ClipItem& item) {
  if (item.title) return image_tools::sanitize(*item.title);
  // An int64 needs at most 20 characters with its sign, so to_chars cannot run out of room. Id 42
  // without a title gives "VORLIX 42" before sanitizing.
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, item.id).ptr;
  return image_tools::sanitize("VORLIX " + std::string(digits, end));
}

std::string export_items(Call& call) {
  const std::vector<std::int64_t> ids = call.args().ids("ids");
  const std::string dir = call.args().text("dir");
  AppState& state = call.state();
  std::vector<std::string> written;
  for (const std::int64_t id : ids) {
    ClipItem item;
    {
      // Locked once per entry, so the store stays free while files are written. If get throws for
      // an id, the command ends with that error and the files already written stay.
      auto store = state.lock_store();
      item = store->get(id);
    }
    const std::string base = export_base(item);
    switch (item.kind) {
      case ClipKind::Image:
        // An image entry without image data writes nothing and adds no path to the answer.
        if (item.image)
          written.push_back(file_tools::copy_as(item.image->path, dir, base + ".png"));
        break;
      case ClipKind::Files:
        break;
      default:
        // One entry can give two files: a table that also has HTML is written as tsv and then as
        // html, both from the same base name. A missing text becomes an empty file.
        written.push_back(file_tools::write_text(
            dir, base, item.kind == ClipKind::Table ? "tsv" : "txt", item.text.value_or("")));
        if (item.html) written.push_back(file_tools::write_text(dir, base, "html", *item.html));
        break;
    }
  }
  return base::texts_answer(written);
}

std::string recent_source_apps(Call& call) {
  clipboard_core::ListQuery query;
  query.limit = kRecentAppsScan;
  std::vector<ClipItem> items;
  {
    auto store = call.state().read_store();
    items = store->list(query);
  }
  std::vector<std::string> apps;
  for (const ClipItem& item : items) {
    if (!item.source_app) continue;
    // Keeps the order of first appearance: entries from A, B, A give [A, B]. The linear search is
    // cheap because the scan limit bounds the list.
    if (std::find(apps.begin(), apps.end(), *item.source_app) == apps.end()) {
      apps.push_back(*item.source_app);
    }
  }
  return base::texts_answer(apps);
}

std::string add_paths(Call& call) {
  const std::int64_t collection = call.args().id("id");
  const std::vector<std::string> paths = call.args().texts("paths");
  std::uint64_t added = 0;
  {
    // One hold for the saves and the add: nobody sees the new items outside the collection.
    auto store = call.state().lock_store();
    std::vector<std::int64_t> ids;
    for (const std::string& path : paths) {
      clipboard_core::Capture capture;
      // One capture per path, so each dropped file becomes an entry of its own instead of one
      // entry holding them all.
      capture.files = {path};
      capture.source_app = std::string(kDropSource);
      try {
        // A save can succeed without giving an item id; such a path is skipped like a failed one.
        if (auto id = store->save_capture(capture).item_id()) ids.push_back(*id);
      } catch (const std::exception&) {
        // A path that cannot be saved is left out; the others still go in.
      }
    }
    added = store->add_to_collection(collection, ids);
  }
  call.shell().emit("collections-changed");
  call.shell().emit("history-changed");
  return base::count_answer(added);
}

std::string set_paused(Call& call, AppHooks& hooks) {
  const bool paused = call.args().flag("paused");
  // The flag is stored before the tray and the pages are told, so whoever reacts to the event
  // already reads the new value.
  call.state().paused.store(paused);
  hooks.update_tray(paused);
  call.shell().emit("monitor-changed", paused ? "true" : "false");
  return base::null_answer();
}

std::string hide(Call& call) {
  shell::Shell& shell = call.shell();
  if (shell.has_window(shell::kMain)) shell.hide_window(shell::kMain);
  // Sent even when there is no main window to hide.
  shell.emit_to(shell::kIsland, "island-collapse");
  return base::null_answer();
}

std::string frontmost_before_open(Call& call) {
  const std::optional<AppRecord> app = call.state().previous_app();
  if (!app) return base::null_answer();
  json::Writer w;
  write_json(w, *app);
  return w.take();
}

std::string quit(Call& call) {
  call.shell().exit(0);
  return base::null_answer();
}

}  // namespace

void register_history_commands(Dispatcher& d, HistoryServices services) {
  AppHooks& hooks = services.hooks;
  platform_integration::Permission& permission = services.permission;
  d.add("history_list", list);
  d.add("item_get", get);
  add_if(d, "item_copy", services.writer, copy);
  d.add("item_set_pinned",
        [](Call& call) { return set_flag(call, &clipboard_core::Store::set_pinned); });
  d.add("item_set_favorite",
        [](Call& call) { return set_flag(call, &clipboard_core::Store::set_favorite); });
  d.add("item_set_title", set_title);
  d.add("item_update_text", update_text);
  d.add("items_delete", delete_items);
  d.add("history_clear", clear);
  d.add("history_stats", stats);
  d.add("items_export", export_items);
  d.add("recent_source_apps", recent_source_apps);
  d.add("collection_add_paths", add_paths);
  d.add("monitor_set_paused", [&hooks](Call& call) { return set_paused(call, hooks); });
  // Asking for the permission and querying it share one body, as neither prompts the user.
  d.add("request_paste_permission", [&permission](Call&) { return permission_answer(permission); });
  d.add("paste_permission", [&permission](Call&) { return permission_answer(permission); });
  d.add("hide_window", hide);
  d.add("frontmost_before_open", frontmost_before_open);
  d.add("quit_app", quit);
}

void copy_item(Call& call, base::ClipboardWriter& writer) {
  const std::int64_t id = call.args().id("id");
  copy_entry(call, writer, id, call.args().optional_flag("plain"));
}

ClipItem copy_entry(Call& call, base::ClipboardWriter& writer, std::int64_t id, bool plain) {
  AppState& state = call.state();
  ClipItem item;
  {
    // Released before the clipboard write, which waits for another thread, so the store is not
    // blocked meanwhile.
    auto store = state.lock_store();
    item = store->get(id);
  }
  writer.write_item(item, plain);
  try {
    auto store = state.lock_store();
    // The entry may have been deleted since it was read, because the lock was dropped in between.
    // A failure here is swallowed, and the event below is still sent.
    store->touch(id);
  } catch (const std::exception&) {
    // The entry is on the clipboard, which is what the user asked for.
  }
  call.shell().emit("history-changed");
  return item;
}

}  // namespace vorlix::commands
