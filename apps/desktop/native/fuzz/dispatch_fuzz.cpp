// Feeds arbitrary bytes to the command layer as a page message would arrive. The first byte
// picks the command (an inline one, a task, one without arguments, or a name taken from the
// first line); the rest is the argument text, or raw bytes when it is not JSON. Every argument
// kind is decoded; each invocation must be answered exactly once with valid JSON.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "app/settings.hpp"
#include "clipboard_core/query.hpp"
#include "clipboard_core/snippet.hpp"
#include "commands/dispatcher.hpp"
#include "foundation/json.hpp"
#include "shell/headless/headless_shell.hpp"

namespace json = foundation::json;
using namespace vorlix::commands;

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// Tries one argument of each kind, so every decoder sees every payload; the last failure, or
// the settings read back, is the answer.
std::string decode_everything(Call& call) {
  const Args& a = call.args();
  std::string failure;
  auto attempt = [&](auto&& read) {
    try {
      read();
    } catch (const vorlix::base::CommandError& e) {
      failure = e.what();
    }
  };
  attempt([&] { a.optional_text("title"); });
  attempt([&] { a.optional_flag("plain"); });
  attempt([&] { a.optional_record("draft", vorlix::read_settings); });
  attempt([&] { a.id("id"); });
  attempt([&] { a.ids("ids"); });
  attempt([&] { a.texts("paths"); });
  attempt([&] { a.flag("on"); });
  attempt([&] { a.number("width"); });
  attempt([&] { a.text_map("values"); });
  attempt([&] { a.record("query", clipboard_core::read_list_query); });
  attempt([&] { a.record("snippet", clipboard_core::read_snippet); });
  std::string settings;
  attempt([&] { settings = vorlix::to_json(a.record("settings", vorlix::read_settings)); });
  // What is written reads back as the same record.
  if (!settings.empty()) {
    check(vorlix::read_settings_text(settings) == a.record("settings", vorlix::read_settings));
  }
  if (!failure.empty()) throw vorlix::base::CommandError(failure);
  return settings;
}

struct World {
  vorlix::shell::HeadlessShell shell;
  Dispatcher dispatcher{nullptr, shell, 4};
  World() {
    dispatcher.add("settings_set", decode_everything);
    dispatcher.add("snippet_use", decode_everything);  // a task
    dispatcher.add("history_stats", [](Call&) { return std::string("{}"); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World* world = new World;
  if (size == 0) return 0;
  std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
  Invocation inv;
  switch (data[0] % 4) {
    case 0:
      inv.name = "settings_set";
      break;
    case 1:
      inv.name = "snippet_use";
      break;
    case 2:
      inv.name = "history_stats";
      break;
    default: {
      const std::size_t nl = rest.find('\n');
      inv.name = std::string(rest.substr(0, nl));
      rest = nl == std::string_view::npos ? "" : rest.substr(nl + 1);
    }
  }
  try {
    inv.payload = json::parse(rest);
  } catch (const json::Error&) {
    inv.payload = Bytes{std::string(rest)};
  }
  int answers = 0;
  inv.responder = [&answers](Answer a) {
    ++answers;
    json::parse(a.json);  // an answer is always valid JSON
    if (!a.ok) check(json::parse(a.json).type == json::Type::String);
  };
  world->dispatcher.dispatch(std::move(inv));
  world->shell.run_until([&] { return answers > 0; });
  world->shell.run_pending();
  world->shell.clear_calls();
  check(answers == 1);
  return 0;
}
