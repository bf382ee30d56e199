/*
 * Serves the paste stack, a queue of history ids that can be edited, joined into one entry, saved
 * as a collection or pasted entry by entry. The stack and the store have separate locks, so
 * handlers copy the ids or take an entry under the first, release it, and only then lock the
 * second. Clipboard writes and events come after both are released. The paste command and the
 * queue shortcut share queue_next and differ in how the paste itself is made.
 */
#include "commands/stack_commands.hpp"

#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "foundation/json.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;
using clipboard_core::ClipItem;
using clipboard_core::ClipKind;

// Works on a copy of the stack, so its lock is gone before the store is asked for each id.
std::string stack_get(Call& call) {
  AppState& state = call.state();
  PasteStack copy;
  {
    auto stack = state.lock_stack();
    copy = *stack;
  }
  std::vector<ClipItem> items;
  {
    auto store = state.lock_store();
    for (std::int64_t id : copy.ids) {
      try {
        items.push_back(store->get(id));
      } catch (const std::exception&) {
        // Queued entries that were deleted are not shown; their ids stay queued.
      }
    }
  }
  json::Writer w;
  w.begin_object();
  w.key("items").begin_array();
  for (const ClipItem& item : items) clipboard_core::write_json(w, item);
  w.end_array();
  // The cursor and nextId come from the copied stack, not from `items`, so nextId can name an
  // entry that `items` leaves out. With 7, 8 and 9 queued and 8 deleted, `items` holds 7 and 9
  // only.
  w.key("cursor").unsigned_integer(copy.cursor);
  w.key("nextId");
  if (const std::optional<std::int64_t> next = copy.next_id()) {
    w.integer(*next);
  } else {
    w.null();
  }
  w.key("removeAfterPaste").boolean(copy.remove_after_paste);
  w.key("loopQueue").boolean(copy.loop_queue);
  w.end_object();
  return w.take();
}

// Runs `change` on the stack under its lock, then announces it.
template <class Change>
void change_stack(Call& call, Change&& change) {
  {
    auto stack = call.state().lock_stack();
    change(*stack);
  }
  // Sent even when `change` altered nothing, as when the ids to add are queued already; a `change`
  // that throws skips it.
  call.shell().emit("stack-changed");
}

// Turns the two-character sequences into real control characters, in one pass for each. The six
// characters -\n\t- become four: a dash, a line feed, a tab and a dash.
std::string unescape_separator(std::string_view separator) {
  auto replace_all = [](std::string s, std::string_view from, char to) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
      // compare stops at the end of the string, so a lone backslash in last place is no match and
      // is copied as it is.
      if (s.compare(i, from.size(), from) == 0) {
        out += to;
        i += from.size();
      } else {
        out += s[i++];
      }
    }
    return out;
  };
  return replace_all(replace_all(std::string(separator), "\\n", '\n'), "\\t", '\t');
}

// Answers a copy and drops the lock on return, so callers can go on to lock the store.
std::vector<std::int64_t> queued_ids(AppState& state) {
  auto stack = state.lock_stack();
  return stack->ids;
}

std::string stack_combine(Call& call, base::ClipboardWriter& writer) {
  const std::string separator = unescape_separator(call.args().text("separator"));
  AppState& state = call.state();
  const std::vector<std::int64_t> ids = queued_ids(state);
  std::vector<std::string> parts;
  {
    auto store = state.lock_store();
    for (std::int64_t id : ids) {
      ClipItem item;
      try {
        item = store->get(id);
      } catch (const std::exception&) {
        continue;  // deleted since it was queued
      }
      // Images add nothing. A files entry becomes one part with a line feed between its files,
      // whatever the separator is.
      if (item.kind == ClipKind::Image) continue;
      if (item.kind == ClipKind::Files) {
        std::string joined;
        for (std::size_t i = 0; i < item.files.size(); ++i) {
          if (i > 0) joined += '\n';
          joined += item.files[i];
        }
        parts.push_back(std::move(joined));
      } else if (item.text) {
        parts.push_back(*item.text);
      }
    }
  }
  // Reached with nothing when the stack is empty or its entries are all deleted, images or without
  // text. An empty text still counts as a part.
  if (parts.empty()) throw base::CommandError("The stack has no text entries to combine.");
  std::string combined;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) combined += separator;
    combined += parts[i];
  }
  std::int64_t id = 0;
  ClipItem item;
  {
    // Adding and reading back share one lock, so the entry cannot be changed or removed in between
    // by another holder of the lock.
    auto store = state.lock_store();
    id = store->add_text(combined, "VORLIX");
    item = store->get(id);
  }
  writer.write_item(item, true);
  call.shell().emit("history-changed");
  return std::to_string(id);
}

std::string stack_save_collection(Call& call) {
  const std::string name = call.args().text("name");
  AppState& state = call.state();
  const std::vector<std::int64_t> ids = queued_ids(state);
  // Checked before the store is locked, so an empty stack leaves no empty collection behind.
  if (ids.empty()) throw base::CommandError("The stack is empty.");
  std::int64_t collection = 0;
  {
    auto store = state.lock_store();
    collection = store->create_collection(name, "layers", "amber");
    store->add_to_collection(collection, ids);
  }
  call.shell().emit("collections-changed");
  return std::to_string(collection);
}

std::string stack_paste_next(Call& call, base::ClipboardWriter& writer) {
  AppState& state = call.state();
  // The lock is a temporary that ends with this statement; it must be gone before queue_next locks
  // the stack again.
  const bool has_next = state.lock_stack()->next_id().has_value();
  // False keeps queue_next from pressing the paste chord in the application in front; the paste
  // below goes to the previous application instead.
  const base::PasteOutcome taken = queue_next(state, call.shell(), writer, false);
  if (!has_next || !taken.copied) return to_json(taken);
  // This command runs on the worker pool already, where the blocking paste belongs.
  return to_json(writer.paste_into_previous());
}

}  // namespace

base::PasteOutcome queue_next(AppState& state, shell::Shell& shell, base::ClipboardWriter& writer,
                              bool paste) {
  std::optional<PasteStack::Taken> taken;
  {
    auto stack = state.lock_stack();
    taken = stack->take();
  }
  shell.emit("stack-changed");
  if (!taken) return {false, false, false, std::string(kStackEmptyPaste)};
  ClipItem item;
  {
    auto store = state.lock_store();
    // If the entry no longer exists this throws to the caller, and the id taken is not put back:
    // only a failed clipboard write does that.
    item = store->get(taken->id);
  }
  try {
    writer.write_item(item, false);
  } catch (const std::exception&) {
    // The entry still exists: losing it from the queue over a clipboard hiccup would be wrong.
    if (taken->removed) {
      // The temporary lock ends with this statement, before the event goes out. An entry taken
      // without being removed is still queued and needs no return.
      state.lock_stack()->put_back(*taken);
      shell.emit("stack-changed");
    }
    throw;
  }
  if (!paste) return {true, false, false, std::nullopt};
  return writer.paste_in_front(kQueuePasteDelay);
}

void on_queue_shortcut_released(AppState& state, shell::Shell& shell,
                                base::ClipboardWriter& writer) {
  base::PasteOutcome outcome;
  try {
    outcome = queue_next(state, shell, writer, true);
  } catch (const std::exception&) {
    return;  // the page has seen "stack-changed"; there is nobody else to tell
  }
  // An empty stack arrives here too, as an outcome carrying kStackEmptyPaste, since queue_next
  // does not throw for it.
  shell.emit("queue-pasted", to_json(outcome));
}

void register_stack_commands(Dispatcher& d, base::ClipboardWriter& writer) {
  d.add("stack_get", [](Call& call) { return stack_get(call); });
  d.add("stack_add", [](Call& call) {
    const std::vector<std::int64_t> ids = call.args().ids("ids");
    std::uint64_t added = 0;
    // change_stack runs the lambda before it returns, so `added` is final when it is answered.
    change_stack(call, [&](PasteStack& s) { added = s.add(ids); });
    return std::to_string(added);
  });
  d.add("stack_remove", [](Call& call) {
    const std::int64_t id = call.args().id("id");
    change_stack(call, [&](PasteStack& s) { s.remove(id); });
    return std::string("null");
  });
  d.add("stack_set_order", [](Call& call) {
    const std::vector<std::int64_t> ids = call.args().ids("ids");
    change_stack(call, [&](PasteStack& s) { s.set_order(ids); });
    return std::string("null");
  });
  d.add("stack_reset_cursor", [](Call& call) {
    change_stack(call, [](PasteStack& s) { s.cursor = 0; });
    return std::string("null");
  });
  d.add("stack_set_options", [](Call& call) {
    const bool remove_after_paste = call.args().flag("removeAfterPaste");
    const bool loop_queue = call.args().flag("loopQueue");
    // Both options change under one lock, so stack_get cannot copy one new value beside one old.
    change_stack(call, [&](PasteStack& s) {
      s.remove_after_paste = remove_after_paste;
      s.loop_queue = loop_queue;
    });
    return std::string("null");
  });
  d.add("stack_clear", [](Call& call) {
    change_stack(call, [](PasteStack& s) { s.clear(); });
    return std::string("null");
  });
  d.add("stack_combine", [&writer](Call& call) { return stack_combine(call, writer); });
  d.add("stack_save_collection", [](Call& call) { return stack_save_collection(call); });
  d.add("stack_paste_next", [&writer](Call& call) { return stack_paste_next(call, writer); });
}

}  // namespace vorlix::commands
