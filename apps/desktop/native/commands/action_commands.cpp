#include "commands/action_commands.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "action_engine/registry.hpp"
#include "action_engine/text.hpp"
#include "clipboard_core/model.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;
namespace registry = action_engine::registry;
using clipboard_core::ClipItem;
using clipboard_core::ClipKind;

std::string list(Call&) {
  json::Writer w;
  registry::write_json(w, registry::registry());
  return w.take();
}

// A file list is acted on as its paths, one per line.
std::string input_text(const ClipItem& item) {
  if (item.kind == ClipKind::Files) {
    std::string text;
    for (const std::string& path : item.files) {
      if (!text.empty()) text += '\n';
      text += path;
    }
    return text;
  }
  return item.text.value_or(std::string());
}

std::string run_text(Call& call, base::ClipboardWriter& writer) {
  const std::string action_id = call.args().text("action");
  const std::int64_t id = call.args().id("id");

  const std::optional<registry::Action> action = registry::find(action_id);
  if (!action) throw base::CommandError("unknown action");
  AppState& state = call.state();
  ClipItem item;
  {
    auto store = state.lock_store();
    item = store->get(id);
  }
  if (item.kind == ClipKind::Image) throw base::CommandError("Text actions need a text entry.");

  const std::string input = input_text(item);
  std::optional<std::string_view> html;
  if (item.html) html = *item.html;
  // Results are kept whole, whatever their length: the size limit guards what other programs
  // copy, not what the user asked this one to produce.
  std::string result = action_engine::text::run(action_id, input, html);
  if (foundation::utf8::is_blank(result)) throw base::CommandError("The result is empty.");

  std::int64_t saved = 0;
  {
    auto store = state.lock_store();
    saved = store->add_text(result, action->name);
  }
  try {
    writer.write_text(result);
  } catch (...) {
    // The entry is in the history already; the list must show it.
    call.shell().emit("history-changed");
    throw;
  }
  call.shell().emit("history-changed");

  json::Writer w;
  w.begin_object();
  w.key("itemId").integer(saved);
  w.key("text").string(result);
  w.end_object();
  return w.take();
}

}  // namespace

void register_action_commands(Dispatcher& d, base::ClipboardWriter* writer) {
  d.add("actions_list", list);
  if (writer != nullptr) {
    d.add("action_run_text", [writer](Call& call) { return run_text(call, *writer); });
  }
}

}  // namespace vorlix::commands
