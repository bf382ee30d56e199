/*
 * Covers the user's saved terminal commands: editing the list, and running, pasting or opening a
 * command in a terminal. Until a list is stored the built-in examples are shown; the first stored
 * change replaces them for good, even with an empty list. The three ways of using a command share
 * one path, in which placeholders are filled from the given values and a missing value stops the
 * call. Running starts a real shell in a temporary home folder, while the paste and the terminal
 * launch go to fakes that record them.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/settings_table.hpp"
#include "commands/terminal_commands.hpp"
#include "commands_fixture.hpp"
#include "terminal_env.hpp"

namespace vorlix {
namespace {

namespace json = foundation::json;
namespace pi = platform_integration;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class TerminalCommandsTest : public test_support::CommandTest {
 protected:
  // Opening a terminal goes to the fake launcher, which logs the call instead of starting a
  // program.
  TerminalCommandsTest() {
    commands::register_terminal_commands(*dispatcher_, {fake_.desktop.launcher(), &writer_});
  }

  std::vector<std::string> listed_ids() {
    std::vector<std::string> out;
    for (const json::Value& c : json::parse(ok("commands_list")).items)
      out.push_back(c.find("id")->text);
    return out;
  }
  // No value means that nothing was stored yet, which differs from "[]", a list the user has
  // emptied.
  std::optional<std::string> stored() {
    auto store = state_->lock_store();
    return query_setting_value(*store, kTerminalCommandsKey);
  }
  json::Value listed(const std::string& id) {
    for (json::Value& c : json::parse(ok("commands_list")).items) {
      if (c.find("id")->text == id) return c;
    }
    // ADD_FAILURE records the failure and goes on. FAIL would not compile here, because it returns
    // without a value.
    ADD_FAILURE() << id << " not listed";
    return {};
  }
  // Saves a command of the user's and answers its id.
  std::string save(const std::string& command, const std::string& cwd = "") {
    // Quoting lets a command line contain quotes, backslashes and newlines. The record has no id,
    // so a call creates a new command.
    const std::string record =
        R"({"title":"T","command":)" + json::quote(command) + R"(,"cwd":)" + json::quote(cwd) + "}";
    return json::parse(ok("command_save", R"({"command":)" + record + "}")).find("id")->text;
  }
  static std::string use(const std::string& id, const std::string& values = "{}") {
    return R"({"id":)" + json::quote(id) + R"(,"values":)" + values + "}";
  }

  // The home folder is the test's own directory, so "~" in a working folder leads there, and the
  // shell does not depend on who runs the tests.
  test_support::ScopedEnv home_{"HOME", dir_.path()};
  test_support::ScopedEnv shell_env_{"SHELL", "/bin/sh"};
};

TEST_F(TerminalCommandsTest, SaveCreatesReplacesAndInserts) {
  EXPECT_THAT(listed_ids(), ElementsAre("ex-ip", "ex-size", "ex-ping", "ex-port"));

  // A blank id gets a new identity and the front of the list.
  const json::Value created = json::parse(
      ok("command_save",
         R"({"command":{"id":"  ","title":" Logs ","command":"journalctl -f","tags":["sys"]}})"));
  const std::string id = created.find("id")->text;
  EXPECT_THAT(id, StartsWith("cmd-17"));
  // The digits after the four characters "cmd-" are a number, and the creation time is exactly
  // 1000 above it: cmd-1700000000000 would go with 1700000001000.
  EXPECT_EQ(json::as_i64(*created.find("createdAt")), std::stoll(id.substr(4)) + 1000);
  // The title is stored with its spaces; just the check for a blank title ignores them.
  EXPECT_EQ(created.find("title")->text, " Logs ");
  EXPECT_THAT(listed_ids(), ElementsAre(id, "ex-ip", "ex-size", "ex-ping", "ex-port"));

  // A known id is replaced in place with everything as sent.
  EXPECT_EQ(
      ok("command_save", R"({"command":["ex-ping","Ping!","ping {{host}}","d","/tmp",[],5,9]})"),
      R"({"id":"ex-ping","title":"Ping!","command":"ping {{host}}","description":"d",)"
      R"("cwd":"/tmp","tags":[],"createdAt":5,"lastRun":9})");
  EXPECT_THAT(listed_ids(), ElementsAre(id, "ex-ip", "ex-size", "ex-ping", "ex-port"));

  // An id not in the list goes to the front under that id, with the defaults for the rest.
  EXPECT_EQ(ok("command_save", R"({"command":{"id":"ex-gone","title":"T","command":"c"}})"),
            R"({"id":"ex-gone","title":"T","command":"c","description":"","cwd":"","tags":[],)"
            R"("createdAt":0,"lastRun":null})");
  EXPECT_THAT(listed_ids(), ElementsAre("ex-gone", id, "ex-ip", "ex-size", "ex-ping", "ex-port"));
}

TEST_F(TerminalCommandsTest, SaveRefusesBlankTitlesAndCommandLines) {
  // The last record names an existing example but has no title or command. It is refused, so a
  // save does not fill gaps from the stored record.
  for (const char* record : {R"({"title":"  ","command":"ls"})", R"({"title":"T","command":"\n"})",
                             R"({"id":"ex-ip"})"}) {
    EXPECT_EQ(error("command_save", std::string(R"({"command":)") + record + "}"),
              "A command needs a title and a command line.");
  }
  EXPECT_THAT(error("command_save", R"({"command":{"title":"T","command":"c","tags":"x"}})"),
              StartsWith("invalid args `command` for command `command_save`: invalid type: "));
  // Refused saves write nothing, so the examples are still just defaults.
  EXPECT_EQ(stored(), std::nullopt);
}

TEST_F(TerminalCommandsTest, DeleteStoresTheListAndExamplesDoNotComeBack) {
  // Deleting an unknown id succeeds and still stores the list, which turns the examples into
  // ordinary saved commands.
  EXPECT_EQ(ok("command_delete", R"({"id":"nothing"})"), "null");
  EXPECT_TRUE(stored().has_value());
  EXPECT_THAT(listed_ids(), ElementsAre("ex-ip", "ex-size", "ex-ping", "ex-port"));

  for (const char* id : {"ex-ip", "ex-size", "ex-ping", "ex-port"}) {
    ok("command_delete", R"({"id":")" + std::string(id) + R"("})");
  }
  EXPECT_EQ(stored(), "[]");
  EXPECT_EQ(ok("commands_list"), "[]");
}

TEST_F(TerminalCommandsTest, RunCapturesTheOutputInTheWorkingFolder) {
  std::filesystem::create_directories(dir_.file("work"));
  // Standard output, standard error and exit code are each given a distinct result. The unquoted
  // value splits into two words, and printf repeats its format for both, giving "hithere".
  const std::string id = save("pwd; printf '%s' {{word}} >&2; exit 3", "~/work");
  const json::Value out = json::parse(ok("command_run", use(id, R"({"word":" hi there "})")));
  EXPECT_EQ(out.find("stdout")->text, dir_.file("work") + "\n");
  EXPECT_EQ(out.find("stderr")->text, "hithere");  // the value is inserted unquoted, as typed
  // A command that exits with an error code is still a successful answer; the code is part of the
  // result.
  EXPECT_EQ(json::as_i64(*out.find("code")), 3);
  EXPECT_FALSE(out.find("timedOut")->boolean);
  EXPECT_TRUE(listed(id).find("lastRun")->type == json::Type::Number);

  // A missing value stops the call and names the placeholder, so no command line with {{host}} in
  // it reaches the shell.
  EXPECT_EQ(error("command_run", use("ex-ping")), "Fill in \u201chost\u201d first.");
  EXPECT_EQ(error("command_run", use("gone")), "command not found");
  EXPECT_THAT(error("command_run", use("ex-ping", R"({"host":5})")),
              StartsWith("invalid args `values` for command `command_run`: invalid type: integer"));
}

TEST_F(TerminalCommandsTest, CancelStopsARunningCommand) {
  // The file appears once the shell is running the line, so the cancel below meets a running
  // command rather than one not yet started.
  const std::string marker = dir_.file("started");
  const std::string id = save("touch '" + marker + "'; sleep 30");
  state_->cancel->store(true);  // a cancel left from before does not stop the next run

  // Dispatched by hand, because the test has to send the cancel while this answer is still
  // pending.
  std::optional<commands::Answer> answer;
  commands::Invocation inv;
  inv.name = "command_run";
  inv.payload = json::parse(use(id));
  inv.responder = [&](commands::Answer a) { answer = std::move(a); };
  dispatcher_->dispatch(std::move(inv));
  // Waits up to 1000 times 10 ms, about ten seconds, and stops early once the file exists.
  for (int i = 0; i < 1000 && !test_support::exists(marker); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(test_support::exists(marker));
  EXPECT_EQ(ok("command_cancel"), "null");
  // Keeps the shell's loop going until the responder has been called.
  ASSERT_TRUE(shell_.run_until([&] { return answer.has_value(); }));
  ASSERT_TRUE(answer->ok) << answer->json;
  const json::Value out = json::parse(answer->json);
  // A cancelled command has no exit code, and timedOut stays false, which tells it apart from one
  // that ran too long.
  EXPECT_TRUE(out.find("code")->is_null());
  EXPECT_FALSE(out.find("timedOut")->boolean);
  // Well under the 30 seconds of the sleep, so the command was stopped and did not run to its end.
  EXPECT_LT(json::as_i64(*out.find("durationMs")), 20000);
}

TEST_F(TerminalCommandsTest, PastePutsTheFilledLineOnTheClipboard) {
  writer_.outcome = {true, false, true, "Copied. Allow VORLIX to paste for you."};
  EXPECT_EQ(ok("command_paste", use("ex-ping", R"({"host":"example.org"})")),
            R"({"copied":true,"pasted":false,"needsPermission":true,)"
            R"("message":"Copied. Allow VORLIX to paste for you."})");
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{}.add(pi::kPlainText, "ping -c 4 example.org"));
  EXPECT_EQ(writer_.pastes.load(), 1);
  // The last run is recorded although the keys were not pressed: the copy is enough.
  EXPECT_TRUE(listed("ex-ping").find("lastRun")->type == json::Type::Number);

  fake_.desktop.refuse(pi::fake::Op::Publish, "the clipboard could not be taken");
  EXPECT_EQ(error("command_paste", use("ex-ping", R"({"host":"x"})")),
            "the clipboard could not be taken");
  // Unchanged from before: the failed publish ended the command ahead of the paste.
  EXPECT_EQ(writer_.pastes.load(), 1);
}

TEST_F(TerminalCommandsTest, OpenTerminalRunsTheLineInTheFolderAndKeepsAShell) {
  // The line ends in a comment and the folder has spaces around it and a quote inside, so both the
  // quoting and the trimming are put to the test.
  const std::string id = save("echo \"it's\" \\ {{x}} # note", " ~/it's here ");
  EXPECT_EQ(ok("command_open_terminal", use(id, R"({"x":"a b"})")), "null");
  // The shell that keeps the window open starts on a new line. On the same line "# note" would
  // swallow the exec, and the terminal would close after the command. The folder is passed
  // separately, so its quote needs no escaping.
  EXPECT_THAT(fake_.log.lines({pi::fake::Event::Kind::Terminal}),
              ElementsAre("terminal " + dir_.path() +
                          "/it's here -- /bin/sh -lc "
                          "echo \"it's\" \\ a b # note\nexec '/bin/sh'"));

  fake_.desktop.refuse(pi::fake::Op::Launch, "No such file or directory (os error 2)");
  EXPECT_EQ(error("command_open_terminal", use(id, R"({"x":"y"})")),
            "No such file or directory (os error 2)");
  // Launching is still refused, but the missing value is what gets reported: filling comes before
  // the launch.
  EXPECT_EQ(error("command_open_terminal", use(id)), "Fill in \u201cx\u201d first.");
}

}  // namespace
}  // namespace vorlix
