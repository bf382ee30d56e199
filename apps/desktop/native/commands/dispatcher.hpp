// The single entry for command messages from the pages.
//
// A message names a command of the table (command_table.hpp) and carries its arguments. The
// dispatcher finds the command's body, runs it on the dispatching thread (inline) or on the
// worker pool (task), and answers exactly once: the body's result as JSON, or an error as a
// JSON string holding its message. A body reports failure by throwing; every exception becomes
// its what() text, argument errors included.
//
// Events: a body sends them through the shell before it returns, and the answer follows them.
// Inline bodies run on the main thread, where events go out at once and the answer is given
// right after; a task's events are posted to the main-thread FIFO and its answer is posted there
// after them, so the page always sees a command's events before its answer.
//
// Bodies are registered by the part of the program that owns them, each in its own file:
//   void register_history_commands(Dispatcher& d) {
//     d.add("item_get", [](Call& call) {
//       const std::int64_t id = call.args().id("id");  // arguments first
//       auto store = call.state().lock_store();
//       return clipboard_core::to_json(store->get(id));
//     });
//   }
// A name whose body has not been registered answers "Command {name} not found", like a name that
// is not in the table at all.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "app/state.hpp"
#include "commands/args.hpp"
#include "commands/command_table.hpp"
#include "commands/worker_pool.hpp"
#include "shell/shell.hpp"

namespace vorlix::commands {

// One answer: `json` is the result, or the error message as a JSON string when !ok.
struct Answer {
  bool ok = true;
  std::string json;

  static Answer success(std::string json) { return {true, std::move(json)}; }
  static Answer failure(std::string_view message) {
    return {false, foundation::json::quote(message)};
  }
  bool operator==(const Answer&) const = default;
};

// Takes the one answer of an invocation. It is called on the main thread.
using Responder = std::function<void(Answer)>;

// One message from a page.
struct Invocation {
  std::string name;    // compared exactly
  Payload payload;     // an object of arguments, or raw bytes
  std::string window;  // label of the sending window
  Responder responder;
  std::uint64_t order = 0;  // of arrival, counted by the dispatcher from 1
};

// What a body is given.
class Call {
 public:
  Call(const Invocation& inv, AppState* state, shell::Shell& shell)
      : inv_(inv), args_(inv.name, inv.payload), state_(state), shell_(shell) {}

  const std::string& name() const { return inv_.name; }
  const std::string& window() const { return inv_.window; }
  // Later calls have higher numbers, whichever of them runs first.
  std::uint64_t order() const { return inv_.order; }
  const Args& args() const { return args_; }
  AppState& state() const;  // a broken start-up (no state) ends the program
  shell::Shell& shell() const { return shell_; }

 private:
  const Invocation& inv_;
  Args args_;
  AppState* state_;
  shell::Shell& shell_;
};

// Runs the command and answers its result as JSON text ("null" for none).
using Body = std::function<std::string(Call&)>;

class Dispatcher {
 public:
  // `state` may be empty for a dispatcher whose bodies never ask for it (tests, benchmarks).
  // `shell` must outlive the dispatcher.
  Dispatcher(std::shared_ptr<AppState> state, shell::Shell& shell,
             std::size_t max_threads = WorkerPool::kDefaultMaxThreads);
  // Waits for the running tasks; their answers are posted to the shell.
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Registers the body of a command of the table, to run where the table says or where `runs`
  // says. Registration happens before the first dispatch; a name outside the table or a second
  // body for one name is a bug (foundation::fatal).
  void add(std::string_view name, Body body);
  void add(std::string_view name, Runs runs, Body body);

  // Call on the main thread. Answers an unknown name (or one without a body) with
  // "Command {name} not found" and returns false; otherwise takes the invocation over and
  // returns true: an inline command has been answered when this returns, a task answers later.
  bool dispatch(Invocation inv);
  // A page's message as the shell hands it over (shell::MessageHandler): arguments that are not
  // JSON are answered with the reader's message, the rest is dispatched.
  void handle(shell::PageMessage message);
  // Runs `job` on the worker pool, where task commands run: for work that does not come as a
  // message (a global shortcut) but blocks like a task. `job` must not throw.
  void submit(std::function<void()> job) { pool_.submit(std::move(job)); }

 private:
  struct Entry {
    Runs runs;
    Body body;
  };

  Answer run(const Entry& entry, const Invocation& inv);

  std::shared_ptr<AppState> state_;
  shell::Shell& shell_;
  std::map<std::string, Entry, std::less<>> entries_;
  std::uint64_t arrived_ = 0;  // invocations dispatched so far
  WorkerPool pool_;            // last: destroyed first, while the members above still stand
};

// Registers `name` served by `body(call, *service)` when `service` is given; without it the
// command is not served ("Command {name} not found").
template <class Service>
void add_if(Dispatcher& d, std::string_view name, Service* service,
            std::string (*body)(Call&, Service&)) {
  if (service != nullptr) d.add(name, [service, body](Call& call) { return body(call, *service); });
}

}  // namespace vorlix::commands
