/*
 * Runs the application's state, clipboard capture and commands against a fake desktop, and lets a
 * test drive them by name. Requests arrive as a name with JSON arguments and leave as JSON text:
 * shell_request answers what a page asks of its shell, control plays the world around the
 * application. Scripted dialog and assistant answers wait in queues until something asks for them.
 * What happens is noted in the platform log, the shell's calls and the list of assistant requests,
 * which log returns together and reset empties.
 */
#include "world.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/settings_table.hpp"
#include "clipboard_core/sqlite.hpp"
#include "clipboard_core/test_access.hpp"
#include "history_gen.hpp"
#include "root/registration.hpp"

namespace vorlix::harness {

namespace fs = std::filesystem;
namespace json = foundation::json;
namespace pi = platform_integration;

// Earlier registrations are dropped first, so calling this again after a settings change leaves
// just the two current shortcuts. The handlers do nothing; only the registration matters here.
void RecordingHooks::register_shortcuts(const Settings& settings) {
  shell_.unregister_all_shortcuts();
  shell_.register_shortcut(settings.shortcut, [](shell::KeyState) {});
  shell_.register_shortcut(settings.queue_shortcut, [](shell::KeyState) {});
}
void RecordingHooks::apply_theme(std::string_view theme) {
  shell_.note("apply_theme " + std::string(theme));
}
void RecordingHooks::set_island_visible(bool visible) {
  shell_.note(visible ? "island on" : "island off");
}
void RecordingHooks::update_tray(bool paused) {
  shell_.note(paused ? "update_tray paused" : "update_tray running");
}
void RecordingHooks::show_palette() {
  shell_.note("show_palette");
}

namespace {

std::shared_ptr<AppState> open_state(const std::string& data_dir) {
  fs::create_directories(fs::path(data_dir) / "images");
  clipboard_core::Store store = clipboard_core::Store::open(data_dir + "/vorlix.db");
  // The settings are read while the store is still here; the next statement moves it into the
  // state.
  Settings settings = load_settings(store);
  return std::make_shared<AppState>(data_dir, std::move(store), std::move(settings));
}

// Binary mode keeps image bytes unchanged. An empty file gives an empty string; one that cannot be
// opened throws.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw ControlError("cannot read " + path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string file_urls(const std::vector<std::string>& paths) {
  std::string out;
  for (const std::string& p : paths) out += "file://" + p + "\r\n";
  return out;
}

}  // namespace

// Members are initialised in the order the class declares them. The state is opened from the
// member data_dir_, because the parameter of nearly the same name has already been moved from, and
// it must exist before the writer, monitor and dispatcher that receive it.
World::World(std::string data_dir)
    : data_dir_(std::move(data_dir)),
      state_(open_state(data_dir_)),
      writer_(*state_, shell_, fake_.platform()),
      monitor_(*state_, shell_, fake_.platform()),
      dispatcher_(std::make_unique<commands::Dispatcher>(state_, shell_)) {}

void World::start(ai::ClientOptions ai) {
  register_commands(*dispatcher_, {fake_.platform(), writer_, hooks_, std::move(ai)});
  monitor_.start();
}

// The body is recorded before the queue is looked at, so a request that ends in the 500 still
// appears in the log. Answers are used up in the order they were scripted.
World::AiAnswer World::answer_ai(std::string request_body) {
  ai_requests_.push_back(std::move(request_body));
  if (ai_answers_.empty()) {
    return {500, R"({"type":"error","error":{"type":"api_error","message":"no scripted answer"}})"};
  }
  AiAnswer a = std::move(ai_answers_.front());
  ai_answers_.pop_front();
  return a;
}

// A destructor's body runs before any member is destroyed, so the dispatcher goes while everything
// its tasks use still exists, even if the members are reordered later.
World::~World() {
  dispatcher_.reset();
}

// Takes the oldest answer scripted for this kind and removes it. `none` is returned both when the
// kind was never scripted and when its queue has run dry, so each answer serves one dialog.
json::Value World::next_dialog_answer(std::string_view kind, json::Value none) {
  auto it = dialogs_.find(kind);
  if (it == dialogs_.end() || it->second.empty()) return none;
  json::Value v = std::move(it->second.front());
  it->second.pop_front();
  return v;
}

std::string World::shell_request(std::string_view name, const json::Value& args) {
  if (name == "pick_folder" || name == "pick_save_path") {
    shell_.note("dialog " + std::string(name));
    return json::write(next_dialog_answer(name, json::Value::null()));
  }
  if (name == "pick_files") {
    shell_.note("dialog pick_files");
    // A cancelled dialog keeps the type of its answer: an empty array here, null for a single
    // path, false for a confirmation.
    return json::write(next_dialog_answer(name, json::Value::array()));
  }
  if (name == "confirm") {
    shell_.note("dialog confirm");
    return json::write(next_dialog_answer(name, json::Value::of_bool(false)));
  }
  if (name == "standard_folders") {
    json::Writer w;
    w.begin_object();
    for (const char* key : {"desktop", "documents", "downloads", "pictures"}) {
      // The folders live under the data folder, so a test does not touch the real home of whoever
      // runs it. They are created on each request, which does nothing when they already exist.
      const fs::path dir = fs::path(data_dir_) / "home" / key;
      fs::create_directories(dir);
      w.key(key).string(dir.string());
    }
    w.end_object();
    return w.take();
  }
  if (name == "open_url") {
    const std::string url =
        json::as_string(json::Record(args, "struct OpenUrl", {"url"}).required("url"));
    if (!url.starts_with("http://") && !url.starts_with("https://") &&
        !url.starts_with("mailto:")) {
      throw ControlError("Only web and mail addresses can be opened.");
    }
    shell_.note("open_url " + url);
    return "null";
  }
  throw ControlError("unknown shell request " + std::string(name));
}

std::string World::control(std::string_view name, const json::Value& args) {
  if (name == "copy") return copy(args);
  if (name == "seed") return seed(args);
  if (name == "drop") return drop(args);
  if (name == "reset") return reset();
  if (name == "log") return log();
  if (name == "front_app") {
    json::Record r(args, "struct FrontApp", {"bundleId", "name"});
    const json::Value* id = r.non_null("bundleId");
    // Without an id nothing is in front. With an id but no name, the id serves as the name too.
    if (id == nullptr) {
      fake_.desktop.set_front(std::nullopt);
    } else {
      pi::FrontApp app;
      app.app_id = json::as_string(*id);
      const json::Value* n = r.non_null("name");
      app.name = n != nullptr ? json::as_string(*n) : app.app_id;
      fake_.desktop.set_front(app);
    }
    return "null";
  }
  if (name == "dialog") {
    json::Record r(args, "struct DialogAnswer", {"kind", "answer"});
    const std::string kind = json::as_string(r.required("kind"));
    // An unknown kind is refused here; otherwise its answer would wait in a queue that no dialog
    // reads, and the test would see a cancelled dialog instead of its mistake.
    if (kind != "pick_folder" && kind != "pick_files" && kind != "pick_save_path" &&
        kind != "confirm") {
      throw ControlError("unknown dialog " + kind);
    }
    dialogs_[kind].push_back(r.required("answer"));
    return "null";
  }
  if (name == "ai_answer") {
    json::Record r(args, "struct AiAnswer", {"status", "body"});
    const json::Value* status = r.non_null("status");
    // The status is 200 unless given. The body is written back as JSON text, so a plain string
    // goes out with its quotes.
    ai_answers_.push_back(
        {status != nullptr ? json::as_u32(*status) : 200u, json::write(r.required("body"))});
    return "null";
  }
  if (name == "permission") {
    json::Record r(args, "struct Permission", {"granted"});
    fake_.desktop.set_trusted(json::as_bool(r.required("granted")));
    return "null";
  }
  if (name == "focus") {
    json::Record r(args, "struct Focus", {"window", "focused"});
    json::Writer w;
    w.begin_object().key("focused").boolean(json::as_bool(r.required("focused"))).end_object();
    shell_.emit_to(json::as_string(r.required("window")), "window-focus", w.str());
    return "null";
  }
  if (name == "emit") {
    json::Record r(args, "struct Emit", {"window", "event", "payload"});
    const json::Value* window = r.non_null("window");
    const json::Value* payload = r.optional("payload");
    const std::string event = json::as_string(r.required("event"));
    if (!shell::is_valid_event_name(event)) throw ControlError("invalid event name " + event);
    shell_.emit_to(window != nullptr ? json::as_string(*window) : std::string(), event,
                   payload != nullptr ? json::write(*payload) : "null");
    return "null";
  }
  throw ControlError("unknown control " + std::string(name));
}

// Another program copies; the capture monitor sees it at once instead of at its next poll.
std::string World::copy(const json::Value& args) {
  json::Record r(args, "struct Copy", {"text", "html", "pngFile", "files", "types"});
  // All given representations go into one offer, as one copy carrying several types, not as
  // several copies.
  pi::Offer offer;
  if (const json::Value* v = r.non_null("text")) offer.add(pi::kPlainText, json::as_string(*v));
  if (const json::Value* v = r.non_null("html")) offer.add(pi::kHtml, json::as_string(*v));
  if (const json::Value* v = r.non_null("pngFile")) {
    offer.add(pi::kPng, read_file(json::as_string(*v)));
  }
  if (const json::Value* v = r.non_null("files")) {
    offer.add(pi::kFileUrls, file_urls(json::as_strings(*v)));
  }
  // Extra types by name, e.g. the concealed marker of password managers.
  if (const json::Value* v = r.non_null("types")) {
    // A marker type carries no data; its presence is the message.
    for (const std::string& type : json::as_strings(*v)) offer.add(type, "");
  }
  fake_.desktop.external_copy(std::move(offer));
  // Counted right before the tick, so a "history-changed" noted for an earlier copy is not
  // mistaken for this one. With 7 calls noted so far, the search below starts at index 7.
  const std::size_t before = shell_.calls().size();
  monitor_.tick();
  // A saved copy (new, or an existing entry moved to the top) announces itself; a skipped one
  // answers null.
  const std::vector<std::string> calls = shell_.calls();
  if (std::find(calls.begin() + static_cast<std::ptrdiff_t>(before), calls.end(),
                "emit history-changed") == calls.end()) {
    return "null";
  }
  auto store = state_->lock_store();
  // The entry just saved or moved up has the latest use time; equal times are settled by the
  // higher id.
  auto st = clipboard_core::test_connection(*store).prepare(
      "SELECT id FROM items ORDER BY used_at DESC, id DESC LIMIT 1");
  if (!st.step()) return "null";
  return std::to_string(st.column_int(0));
}

std::string World::seed(const json::Value& args) {
  json::Record r(args, "struct Seed", {"count", "seed"});
  const std::uint64_t count = json::as_u64(r.required("count"));
  const json::Value* s = r.non_null("seed");
  // Without a seed the generator starts from 42 each time, so tests that give none start from the
  // same point.
  vorlix_bench::HistoryGen gen(s != nullptr ? json::as_u64(*s) : 42);
  {
    // The inner block gives the store back before the event goes out, so whoever reacts to the
    // event can lock it.
    auto store = state_->lock_store();
    vorlix_bench::populate(*store, gen, count);
  }
  shell_.emit("history-changed");
  return std::to_string(count);
}

// What a file manager's drag sends over a window: enter, a move, the drop.
std::string World::drop(const json::Value& args) {
  json::Record r(args, "struct Drop", {"window", "paths", "x", "y"});
  const std::string window = json::as_string(r.required("window"));
  const std::vector<std::string> paths = json::as_strings(r.required("paths"));
  const double x = json::as_f64(r.required("x"));
  const double y = json::as_f64(r.required("y"));
  // Only the "drop" event carries the paths; "enter" and "over" send an empty array. All arguments
  // were read above, so a bad field throws before the first event is sent.
  for (const char* type : {"enter", "over", "drop"}) {
    json::Writer w;
    w.begin_object().key("type").string(type).key("paths").begin_array();
    if (std::string_view(type) == "drop") {
      for (const std::string& p : paths) w.string(p);
    }
    w.end_array().key("x").number(x).key("y").number(y).end_object();
    shell_.emit_to(window, "file-drop", w.str());
  }
  return "null";
}

// An empty history, default settings, an empty paste stack, granted permission, nothing in
// front, no scripted dialogs and empty logs: the state of a fresh start.
std::string World::reset() {
  std::vector<std::string> files;
  {
    auto store = state_->lock_store();
    // The file names come from the rows, so they must be collected before the rows are deleted.
    // The files themselves go only after the commit.
    files = store->referenced_files();
    clipboard_core::test_connection(*store).exec(
        "BEGIN; DELETE FROM collection_items; DELETE FROM collections; DELETE FROM items; "
        "DELETE FROM snippets; DELETE FROM settings; COMMIT;");
  }
  state_->delete_files(files);
  // Emptying the settings table does not change the settings held in memory, so they are replaced
  // as well.
  state_->replace_settings(Settings{});
  state_->lock_stack()->clear();
  state_->paused = false;
  fake_.desktop.set_trusted(true);
  fake_.desktop.set_front(std::nullopt);
  // The logs are cleared after the steps above, so that nothing those steps note survives into the
  // next test.
  fake_.log.clear();
  dialogs_.clear();
  ai_answers_.clear();
  ai_requests_.clear();
  shell_.clear_calls();
  return "null";
}

// Reading the log does not empty it. The assistant's request bodies are written as strings, not as
// nested JSON, so a test sees the exact text that was received.
std::string World::log() const {
  json::Writer w;
  w.begin_object().key("platform").begin_array();
  for (const std::string& line : fake_.log.lines()) w.string(line);
  w.end_array().key("shell").begin_array();
  for (const std::string& line : shell_.calls()) w.string(line);
  w.end_array().key("ai").begin_array();
  for (const std::string& body : ai_requests_) w.string(body);
  w.end_array().end_object();
  return w.take();
}

}  // namespace vorlix::harness
