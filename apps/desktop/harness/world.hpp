// Everything the harness serves, in one process: a data folder with the real store and settings,
// the dispatcher with every command body, the fake desktop behind them, and the test controls
// that play the user's other programs (copies, the application in front, dialogs, drops).
//
// All members are used on the main thread, except what the command bodies reach from the worker
// pool through their own locks.
#pragma once

#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "ai/client.hpp"
#include "app/state.hpp"
#include "capture/monitor.hpp"
#include "commands/app_hooks.hpp"
#include "commands/dispatcher.hpp"
#include "foundation/json.hpp"
#include "harness_shell.hpp"
#include "paste/platform_writer.hpp"
#include "platform_integration/fake/platform.hpp"

namespace vorlix::harness {

// A test control or shell request that cannot be carried out; what() says why.
class ControlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What the commands ask of the windows, tray and shortcuts, noted in the shell's record.
class RecordingHooks final : public commands::AppHooks {
 public:
  explicit RecordingHooks(HarnessShell& shell) : shell_(shell) {}
  void register_shortcuts(const Settings& settings) override;
  void apply_theme(std::string_view theme) override;
  void set_island_visible(bool visible) override;
  void update_tray(bool paused) override;
  void show_palette() override;

 private:
  HarnessShell& shell_;
};

class World {
 public:
  // Opens (creating when needed) the store in `data_dir`, which must exist.
  explicit World(std::string data_dir);
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  HarnessShell& shell() { return shell_; }
  commands::Dispatcher& dispatcher() { return *dispatcher_; }
  const AppState& state() const { return *state_; }

  // Registers every command body, the assistant's pointing at `ai`, and starts watching the
  // clipboard. Call once, before the first page connects.
  void start(ai::ClientOptions ai);

  // The built-in stand-in for the language-model service: each request is kept for the log and
  // gets the next answer scripted with the control "ai_answer", else a 500.
  struct AiAnswer {
    unsigned status = 200;
    std::string body;
  };
  AiAnswer answer_ai(std::string request_body);

  // A page's request outside the command table (kind "shell"): the answer's JSON text. Dialogs
  // take the answer a test scripted for them, else they were cancelled. Throws ControlError.
  std::string shell_request(std::string_view name, const foundation::json::Value& args);

  // A test control by name: the answer's JSON text ("copy" answers the id of the entry the copy
  // saved or moved to the top, null when it was skipped). Throws ControlError or the error of what
  // it drove (a store error, a JSON field error).
  std::string control(std::string_view name, const foundation::json::Value& args);

 private:
  std::string copy(const foundation::json::Value& args);
  std::string seed(const foundation::json::Value& args);
  std::string drop(const foundation::json::Value& args);
  std::string reset();
  std::string log() const;
  foundation::json::Value next_dialog_answer(std::string_view kind, foundation::json::Value none);

  const std::string data_dir_;
  platform_integration::fake::FakePlatform fake_;
  HarnessShell shell_;
  std::shared_ptr<AppState> state_;
  RecordingHooks hooks_{shell_};
  paste::PlatformWriter writer_;
  capture::ClipboardMonitor monitor_;
  std::map<std::string, std::deque<foundation::json::Value>, std::less<>> dialogs_;
  std::deque<AiAnswer> ai_answers_;
  std::vector<std::string> ai_requests_;
  std::unique_ptr<commands::Dispatcher> dispatcher_;  // last: its tasks use everything above
};

}  // namespace vorlix::harness
