/*
 * Turns page messages into answers. The argument text is parsed into an Invocation, which dispatch
 * numbers, looks up and either runs on the spot or hands to the pool; both ways go through run,
 * where exceptions become failure answers. Pool tasks keep a reference to their map entry, so the
 * entries must be registered before the first dispatch and stay in place while tasks run.
 */
#include "commands/dispatcher.hpp"

#include <exception>
#include <utility>

#include "foundation/error.hpp"

namespace vorlix::commands {

AppState& Call::state() const {
  if (state_ == nullptr) foundation::fatal("command " + inv_.name + " ran without the state");
  return *state_;
}

Dispatcher::Dispatcher(std::shared_ptr<AppState> state, shell::Shell& shell,
                       std::size_t max_threads)
    : state_(std::move(state)), shell_(shell), pool_(max_threads) {
  if (state_) {
    state_->set_background_runner(
        [this](std::function<void()> job) { pool_.submit(std::move(job)); });
  }
}

Dispatcher::~Dispatcher() {
  // The runner captures this, while the state is shared and may live longer, so it is cleared
  // here, before the pool it submits to is destroyed.
  if (state_) state_->set_background_runner({});
}

void Dispatcher::add(std::string_view name, Body body) {
  const CommandSpec* spec = find_command(name);
  if (spec == nullptr) foundation::fatal("no command " + std::string(name) + " in the table");
  add(name, spec->runs, std::move(body));
}

void Dispatcher::add(std::string_view name, Runs runs, Body body) {
  if (find_command(name) == nullptr) {
    foundation::fatal("no command " + std::string(name) + " in the table");
  }
  if (!entries_.emplace(std::string(name), Entry{runs, std::move(body)}).second) {
    foundation::fatal("command " + std::string(name) + " registered twice");
  }
}

Answer Dispatcher::run(const Entry& entry, const Invocation& inv) {
  try {
    Call call(inv, state_.get(), shell_);
    return Answer::success(entry.body(call));
  } catch (const std::exception& e) {
    return Answer::failure(e.what());
  } catch (...) {
    return Answer::failure("command " + inv.name + " failed");
  }
}

bool Dispatcher::dispatch(Invocation inv) {
  // Counted before the lookup, so an unknown name uses up a number too: if the first message is
  // unknown, the next one is 2.
  inv.order = ++arrived_;
  auto it = entries_.find(inv.name);
  if (it == entries_.end()) {
    inv.responder(Answer::failure("Command " + inv.name + " not found"));
    return false;
  }
  const Entry& entry = it->second;
  if (entry.runs == Runs::Inline) {
    Answer answer = run(entry, inv);
    inv.responder(std::move(answer));
    return true;
  }
  pool_.submit([this, &entry, inv = std::move(inv)]() mutable {
    // Call refers to inv while the body runs, so the responder may be moved out of it only after
    // run has returned.
    Answer answer = run(entry, inv);
    // Through the main-thread FIFO, behind the events the body posted.
    auto deliver = [responder = std::move(inv.responder), answer = std::move(answer)]() mutable {
      responder(std::move(answer));
    };
    shell_.post(std::move(deliver));
  });
  return true;
}

void Dispatcher::handle(shell::PageMessage message) {
  Invocation inv;
  inv.name = std::move(message.name);
  try {
    inv.payload = foundation::json::parse(message.args);
  } catch (const std::exception& e) {
    message.answer(false, foundation::json::quote(e.what()));
    return;
  }
  inv.window = std::move(message.window);
  inv.responder = [answer = std::move(message.answer)](Answer a) {
    answer(a.ok, std::move(a.json));
  };
  dispatch(std::move(inv));
}

}  // namespace vorlix::commands
