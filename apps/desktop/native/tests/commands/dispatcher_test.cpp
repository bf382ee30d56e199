/*
 * Checks how the dispatcher finds a command, runs it and answers. An inline body runs on the main
 * thread and has answered when dispatch returns; a task runs on another thread, and its events and
 * answer reach the log only when the main queue is run. The fixture's responder writes answers
 * into the same shell log as the events, so one list shows their order. Tests with tasks must
 * therefore turn the queue, with run_until or run_pending, before they look at the log.
 */
#include "commands/dispatcher.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <future>
#include <map>
#include <string>
#include <vector>

#include "shell/headless/headless_shell.hpp"

namespace vorlix::commands {
namespace {

namespace json = foundation::json;
using shell::HeadlessShell;

class DispatcherTest : public ::testing::Test {
 protected:
  // Dispatches `name` with the payload text (or bytes) and records each answer as
  // "answer {tag} {json}" or "error {tag} {json}" in the shell's log.
  bool send(std::string name, std::string_view payload = "{}", std::string tag = "") {
    // Must come before the name is moved away below. A tag of its own lets several calls of one
    // command be told apart.
    if (tag.empty()) tag = name;
    return send_payload(std::move(name), json::parse(payload), std::move(tag));
  }
  bool send_payload(std::string name, Payload payload, std::string tag) {
    Invocation inv;
    inv.name = std::move(name);
    inv.payload = std::move(payload);
    inv.window = "main";
    // The tag is captured by value because a task answers after this function has returned.
    inv.responder = [this, tag](Answer a) {
      // Counted and not just flagged, so a second answer to the same call can be seen.
      ++answers_[tag];
      shell_.note((a.ok ? "answer " : "error ") + tag + " " + a.json);
    };
    return dispatcher_->dispatch(std::move(inv));
  }
  // A tag without an answer yet reads as 0.
  int answered(const std::string& tag) { return answers_[tag]; }

  HeadlessShell shell_;
  std::map<std::string, int> answers_;  // touched on the main thread only
  // Declared last and so destroyed first: tasks still running at the end of a test can use the
  // shell and the answer counts until the dispatcher has finished with them.
  std::unique_ptr<Dispatcher> dispatcher_ = std::make_unique<Dispatcher>(nullptr, shell_);
};

TEST_F(DispatcherTest, UnknownNamesAndMissingBodiesAreNotFound) {
  dispatcher_->add("recent_source_apps", [](Call&) { return std::string("[]"); });
  // Names are compared exactly: a capital letter, a space at either end or a missing last letter
  // makes another name. Dispatch returns false, yet the caller still gets an error as its answer.
  for (const char* name : {"item_delete", "Recent_source_apps", "recent_source_apps ",
                           " recent_source_apps", "recent_source_app", "stack_get", ""}) {
    EXPECT_FALSE(send(name, "{}", std::string("x") + name));
    EXPECT_EQ(shell_.calls().back(),
              std::string("error x") + name + " \"Command " + name + " not found\"");
  }
  EXPECT_TRUE(send("recent_source_apps"));
  EXPECT_EQ(shell_.calls().back(), "answer recent_source_apps []");
}

TEST_F(DispatcherTest, InlineCommandsAnswerBeforeDispatchReturnsAfterTheirEvents) {
  dispatcher_->add("item_set_pinned", [](Call& call) {
    const std::int64_t id = call.args().id("id");
    const bool on = call.args().flag("on");
    EXPECT_TRUE(call.shell().is_main_thread());
    EXPECT_EQ(call.window(), "main");
    call.shell().emit("history-changed");
    call.shell().emit_to("island", "island-collapse", on ? "true" : "false");
    return std::to_string(id);
  });
  // The queue is not run between sending and checking, so the events and the answer must all be in
  // the log by the time dispatch returns.
  EXPECT_TRUE(send("item_set_pinned", R"({"id":7,"on":true})"));
  EXPECT_EQ(shell_.calls(), (std::vector<std::string>{"emit history-changed null",
                                                      "emit_to island island-collapse true",
                                                      "answer item_set_pinned 7"}));
}

TEST_F(DispatcherTest, FailuresBecomeTheirMessage) {
  int ran = 0;
  dispatcher_->add("item_get", [&](Call& call) {
    call.args().id("id");
    ++ran;
    // The return after the throw is never reached; it gives the lambda the text result that a body
    // must have.
    throw std::runtime_error("not found");
    return std::string();
  });
  // An int carries no message, so the answer falls back to a general one that names the command.
  dispatcher_->add("item_set_title", [](Call&) -> std::string { throw 42; });
  dispatcher_->add("history_stats", [&](Call& call) {
    call.shell().emit("bad name!");  // dropped; the answer stands
    return std::string(R"({"items":0})");
  });

  send("item_get", "{}");
  EXPECT_EQ(
      shell_.calls().back(),
      R"(error item_get "invalid args `id` for command `item_get`: command item_get missing required key id")");
  send("item_get", R"({"id":"5"})");
  EXPECT_EQ(
      shell_.calls().back(),
      R"(error item_get "invalid args `id` for command `item_get`: invalid type: string \"5\", expected i64")");
  EXPECT_EQ(ran, 0);  // a body that fails decoding has done nothing
  send("item_get", R"({"id":5})");
  EXPECT_EQ(shell_.calls().back(), R"(error item_get "not found")");
  send("item_set_title", R"({"id":5})");
  EXPECT_EQ(shell_.calls().back(), R"(error item_set_title "command item_set_title failed")");

  // A command without keyed arguments runs whatever the payload holds; events that cannot be
  // sent change nothing.
  shell_.fail_events(true);
  // The body never asks for its arguments, so a bytes payload does no harm; only reading a key
  // would fail.
  send_payload("history_stats", Bytes{"\x01"}, "stats");
  EXPECT_EQ(shell_.calls().back(), R"(answer stats {"items":0})");
}

TEST_F(DispatcherTest, TasksRunOffTheMainThreadAndAnswerThroughTheQueueAfterTheirEvents) {
  std::promise<void> release;
  // A gate that holds the body between its two events until the test has looked at the state in
  // between.
  std::shared_future<void> go = release.get_future().share();
  dispatcher_->add("snippet_use", [&](Call& call) {
    const std::int64_t id = call.args().id("id");
    EXPECT_FALSE(call.shell().is_main_thread());
    call.shell().emit("history-changed");
    go.wait();
    call.shell().emit_to("island", "island-copied", std::to_string(id));
    return std::string(R"({"copied":true})");
  });
  EXPECT_TRUE(send("snippet_use", R"({"id":3})"));
  // The gate is still shut, so there can be no answer yet. Had the body run inline, send would
  // have waited at the gate forever.
  EXPECT_EQ(answered("snippet_use"), 0);  // dispatch did not wait
  release.set_value();
  ASSERT_TRUE(shell_.run_until([&] { return answered("snippet_use") == 1; }));
  EXPECT_EQ(shell_.calls(),
            (std::vector<std::string>{"emit history-changed null", "emit_to island island-copied 3",
                                      R"(answer snippet_use {"copied":true})"}));

  // Decoding failures of a task are answered from the task, in the same words.
  send("snippet_use", R"({"id":true})", "bad");
  ASSERT_TRUE(shell_.run_until([&] { return answered("bad") == 1; }));
  EXPECT_EQ(
      shell_.calls().back(),
      R"(error bad "invalid args `id` for command `snippet_use`: invalid type: boolean `true`, expected i64")");
}

TEST_F(DispatcherTest, ARegistrationMayMoveACommandToThePool) {
  // Atomic because the body writes it on another thread while the test reads it on the main one.
  std::atomic<bool> on_main{true};
  // The overload that takes a Runs value decides where the body runs.
  dispatcher_->add("history_clear", Runs::Task, [&](Call& call) {
    on_main = call.shell().is_main_thread();
    return std::string("0");
  });
  send("history_clear", R"({"keepSaved":false})");
  ASSERT_TRUE(shell_.run_until([&] { return answered("history_clear") == 1; }));
  EXPECT_FALSE(on_main.load());
}

TEST_F(DispatcherTest, ManyConcurrentCommandsAnswerOnceEachAfterTheirOwnEvents) {
  // Task and inline bodies that send two events carrying the invocation's number; every
  // seventh fails.
  auto body = [](Call& call) {
    const std::int64_t n = call.args().id("n");
    call.shell().emit("history-changed", std::to_string(n));
    call.shell().emit_to("main", "stack-changed", std::to_string(n));
    if (n % 7 == 0) throw std::runtime_error("failed " + std::to_string(n));
    return std::to_string(n);
  };
  dispatcher_->add("file_hash", body);   // task
  dispatcher_->add("images_zip", body);  // task
  dispatcher_->add("stack_add", body);   // inline
  const char* names[] = {"file_hash", "stack_add", "images_zip"};
  constexpr int kCount = 600;
  // The number picks the command: 1 is stack_add, 2 images_zip, 3 file_hash, and so on, which
  // gives 200 of each, or 400 tasks among 200 inline calls. Call 7 is the first to fail, and it is
  // an inline one.
  for (int n = 1; n <= kCount; ++n) {
    send(names[n % 3], "{\"n\":" + std::to_string(n) + "}", std::to_string(n));
    if (n % 50 == 0) shell_.run_pending();  // the main loop runs between messages
  }
  ASSERT_TRUE(shell_.run_until([&] {
    for (int n = 1; n <= kCount; ++n) {
      if (answered(std::to_string(n)) == 0) return false;
    }
    return true;
  }));
  shell_.run_pending();
  // The reset waits for running tasks, and the queue is run once more after it, so a late second
  // answer would be counted below instead of being lost.
  dispatcher_.reset();  // nothing is still running
  shell_.run_pending();

  const std::vector<std::string> calls = shell_.calls();
  for (int n = 1; n <= kCount; ++n) {
    const std::string tag = std::to_string(n);
    EXPECT_EQ(answered(tag), 1) << tag;
    const std::string answer =
        n % 7 == 0 ? "error " + tag + " \"failed " + tag + "\"" : "answer " + tag + " " + tag;
    const auto at = std::find(calls.begin(), calls.end(), answer);
    // The position is used in the comparisons below, so the test stops if the answer is missing. A
    // missing event is found at the end of the list and fails the order checks by itself.
    ASSERT_NE(at, calls.end()) << answer;
    const auto first_event = std::find(calls.begin(), calls.end(), "emit history-changed " + tag);
    const auto second_event =
        std::find(calls.begin(), calls.end(), "emit_to main stack-changed " + tag);
    EXPECT_LT(first_event, second_event) << tag;
    EXPECT_LT(second_event, at) << tag;
  }
  // Two events and one answer for each of 600 calls make 1,800 lines; anything sent twice would
  // raise the number.
  EXPECT_EQ(calls.size(), static_cast<std::size_t>(kCount * 3));
}

TEST_F(DispatcherTest, LongTasksDoNotStarveShortOnes) {
  std::promise<void> release;
  std::shared_future<void> go = release.get_future().share();
  dispatcher_->add("command_run", [&](Call&) {
    go.wait();
    return std::string("null");
  });
  dispatcher_->add("file_hash", [](Call&) { return std::string("\"ab\""); });
  // Twelve bodies wait at the gate at once, under one tag, so the count for that tag must reach 12
  // in the end.
  for (int i = 0; i < 12; ++i) send("command_run", "{}", "long");
  send("file_hash", "{}", "short");
  // An EXPECT, not an ASSERT: if the short task starves, the test must still go on to open the
  // gate, or destroying the dispatcher would wait for the blocked bodies without end.
  EXPECT_TRUE(shell_.run_until([&] { return answered("short") == 1; }));
  EXPECT_EQ(answered("long"), 0);
  release.set_value();
  EXPECT_TRUE(shell_.run_until([&] { return answered("long") == 12; }));
}

TEST_F(DispatcherTest, DestroyingTheDispatcherFinishesRunningTasks) {
  dispatcher_->add("files_zip", [](Call&) {
    // Keeps the body busy long enough that the reset normally meets it while it is still running.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return std::string("1");
  });
  send("files_zip", "{}");
  dispatcher_.reset();
  // The finished task has only queued its answer; it is delivered here, after the dispatcher
  // itself is gone.
  shell_.run_pending();
  EXPECT_EQ(answered("files_zip"), 1);
}

TEST(CommandTable, HoldsEachNameOnce) {
  std::vector<std::string_view> names;
  for (const CommandSpec& c : command_table()) names.push_back(c.name);
  // Sorting puts equal names side by side, which is what adjacent_find needs to see a repeat.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
  EXPECT_EQ(find_command("snippet_use")->runs, Runs::Task);
  EXPECT_EQ(find_command("item_get")->runs, Runs::Inline);
  EXPECT_EQ(find_command("item_delete"), nullptr);
}

}  // namespace
}  // namespace vorlix::commands
