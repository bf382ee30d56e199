/*
 * Checks how saved terminal commands are loaded, saved and prepared for running, against a real
 * settings store in a temporary folder. The tests write or read the raw setting text around the
 * terminal functions, so both the stored form and the returned values are checked. While nothing
 * readable is stored, loading returns built-in examples; preparing a command fills its
 * placeholders, picks a folder and stores the list with the time of use. A clock that moves on at
 * each reading lets the tests tell one load or use from the next.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_table.hpp"
#include "clipboard_core/test_access.hpp"
#include "fixture.hpp"
#include "foundation/time.hpp"
#include "terminal/command_list.hpp"
#include "terminal_env.hpp"

namespace vorlix {
namespace {

using terminal::TerminalCommand;
using ::testing::ElementsAre;

class TerminalListTest : public ::testing::Test {
 protected:
  TerminalListTest() {
    // Each reading is one second after the last, so no two are equal and clock_ holds the latest
    // one given out. The first reading is 1'700'000'001'000.
    foundation::set_clock_for_testing([this] { return clock_ += 1000; });
  }
  // The installed clock captures this fixture, so it must be replaced before the fixture is gone.
  ~TerminalListTest() override { foundation::set_clock_for_testing({}); }

  // The setting's raw text, or nothing when no row exists. This tells an absent list apart from an
  // empty one, which load_commands alone would show only through the examples.
  std::optional<std::string> stored() {
    auto store = state_->lock_store();
    return query_setting_value(*store, kTerminalCommandsKey);
  }
  void store_text(const std::string& text) {
    auto store = state_->lock_store();
    write_setting(*store, kTerminalCommandsKey, text);
  }
  static std::vector<std::string> ids(const std::vector<TerminalCommand>& list) {
    std::vector<std::string> out;
    for (const TerminalCommand& c : list) out.push_back(c.id);
    return out;
  }

  // The order of these members matters: home_ and state_ are built from dir_, so dir_ must come
  // first and is destroyed after them. The constructor's body runs once they all exist, so
  // building the state uses up no readings of the test clock.
  std::int64_t clock_ = 1'700'000'000'000;
  test_support::TempDir dir_;
  test_support::ScopedEnv home_{"HOME", dir_.path()};
  std::shared_ptr<AppState> state_ = test_support::make_state(dir_);
};

TEST_F(TerminalListTest, TheExamplesStandInWhileNoListIsStored) {
  const std::vector<TerminalCommand> list = terminal::load_commands(*state_);
  EXPECT_THAT(ids(list), ElementsAre("ex-ip", "ex-size", "ex-ping", "ex-port"));
  for (const TerminalCommand& c : list) {
    EXPECT_EQ(c.cwd, "");
    EXPECT_EQ(c.tags.size(), 1u);
    EXPECT_EQ(c.last_run, std::nullopt);
    // All four examples share the single clock reading of their load, here the first one.
    EXPECT_EQ(c.created_at, 1'700'000'001'000);
  }
  EXPECT_EQ(list[0].description, "Shows this computer\u2019s addresses in the local network.");
  EXPECT_EQ(stored(), std::nullopt);
  // Made anew on every load.
  EXPECT_EQ(terminal::load_commands(*state_)[0].created_at, 1'700'000'002'000);
}

TEST_F(TerminalListTest, OnlyAReadableListReplacesTheExamples) {
  // Each text breaks one rule: not an array, text after the array, tags that are not a list, nine
  // values where a record has eight, a number as id, a repeated key, a fractional time, a time
  // given as text, and no JSON at all. One bad record rejects the whole list.
  const char* unreadable[] = {
      "{}",
      "[] x",
      R"([{"id":"a","tags":"net"}])",
      R"([["a","b","c","d","e",[],0,null,9]])",
      R"([{"id":1}])",
      R"([{"id":"a","id":"b"}])",
      R"([{"createdAt":1.5}])",
      R"([{"lastRun":"yesterday"}])",
      "not json",
  };
  for (const char* text : unreadable) {
    store_text(text);
    EXPECT_THAT(ids(terminal::load_commands(*state_)),
                ElementsAre("ex-ip", "ex-size", "ex-ping", "ex-port"))
        << text;
  }
  // An empty list is still a list, so the examples do not come back once the user has removed
  // everything. Whitespace around the array is accepted.
  store_text(" [] \r\n\t");
  EXPECT_TRUE(terminal::load_commands(*state_).empty());
}

TEST_F(TerminalListTest, RecordsReadWithDefaultsAndAreWrittenWhole) {
  // A record may be an object with keys in any order, where unknown keys are ignored and missing
  // ones take defaults, or an array of the eight values in the order of the fields.
  store_text(R"([{"title":"T","id":"a","command":"c","other":{"x":1}},)"
             R"(["b","T2","c2","d","/w",["t"],5,7]])");
  const std::vector<TerminalCommand> list = terminal::load_commands(*state_);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0], (TerminalCommand{"a", "T", "c", "", "", {}, 0, std::nullopt}));
  EXPECT_EQ(list[1], (TerminalCommand{"b", "T2", "c2", "d", "/w", {"t"}, 5, 7}));

  terminal::save_commands(*state_, list);
  // Whichever form was read, objects are written, with every key in a fixed order, an absent last
  // run as null and the unknown "other" dropped.
  EXPECT_EQ(stored(), R"([{"id":"a","title":"T","command":"c","description":"","cwd":"","tags":[],)"
                      R"("createdAt":0,"lastRun":null},{"id":"b","title":"T2","command":"c2",)"
                      R"("description":"d","cwd":"/w","tags":["t"],"createdAt":5,"lastRun":7}])");
}

TEST_F(TerminalListTest, PreparingFillsPlaceholdersAsTyped) {
  const auto cmd = [](std::string id, std::string command) {
    return TerminalCommand{std::move(id), "T", std::move(command), "", "", {}, 1, std::nullopt};
  };
  terminal::save_commands(*state_, {
                                       cmd("ping", "ping -c 4 {{host}}"),
                                       cmd("port", "ss -ltn sport = :{{  port\t}}"),
                                       cmd("empty", "echo {{}}"),
                                       cmd("open", "echo {{ unclosed"),
                                       cmd("close", "echo }} only"),
                                       cmd("none", "uptime"),
                                       cmd("two", "cp {{a}} {{b}}"),
                                   });
  using Values = std::map<std::string, std::string>;
  // Spaces around a placeholder's name and around its value are trimmed, and a value left blank,
  // even by a no-break space, counts as missing. Names and ids match by exact case. With a =
  // "{{b}}" the result keeps "{{b}}" as text, because filled-in values are not searched for
  // placeholders again.
  const struct {
    std::string id;
    Values values;
    std::string result;  // the command, or the failure message
  } cases[] = {
      {"ping", {{"host", "  example.org \n"}}, "ping -c 4 example.org"},
      {"ping", {}, "Fill in \u201chost\u201d first."},
      {"ping", {{"Host", "example.org"}}, "Fill in \u201chost\u201d first."},
      {"ping", {{"host", " \u00a0 "}}, "Fill in \u201chost\u201d first."},
      {"port", {{"port", "8080"}}, "ss -ltn sport = :8080"},
      {"empty", {}, "Fill in \u201c\u201d first."},
      {"empty", {{"", "x"}}, "echo x"},
      {"open", {}, "echo {{ unclosed"},
      {"close", {}, "echo }} only"},
      {"none", {}, "uptime"},
      {"two", {{"a", "{{b}}"}, {"b", "my file; rm x"}}, "cp {{b}} my file; rm x"},
      {"two", {{"a", "x"}}, "Fill in \u201cb\u201d first."},
      {"two", {{"b", "x"}}, "Fill in \u201ca\u201d first."},
      {"PING", {{"host", "h"}}, "command not found"},
  };
  for (const auto& tc : cases) {
    // Taken anew for each case, since the successful ones change the stored list.
    const std::optional<std::string> before = stored();
    try {
      const terminal::PreparedCommand p = terminal::prepare_command(*state_, tc.id, tc.values);
      EXPECT_EQ(p.command, tc.result) << tc.id;
      EXPECT_EQ(p.folder, dir_.path()) << tc.id;
      // A success rewrites the list with a new last run. Repeated use of "ping" or "two" still
      // changes the text because the clock has moved on.
      EXPECT_NE(stored(), before) << tc.id;
    } catch (const terminal::TerminalError& e) {
      EXPECT_EQ(e.what(), tc.result) << tc.id;
      EXPECT_EQ(stored(), before) << tc.id;
    }
  }
}

TEST_F(TerminalListTest, PreparingChoosesTheFolderAndRecordsTheUse) {
  const struct {
    std::string cwd;
    std::string folder;
  } cases[] = {
      {"", dir_.path()},          {" \t", dir_.path()},
      {"~", dir_.path()},         {" ~/projects ", dir_.path() + "/projects"},
      {"/srv/data", "/srv/data"}, {"~bob/x", "~bob/x"},
  };
  // The folder is trimmed first. A blank one or "~" gives HOME, which home_ points at the
  // temporary folder, and "~/" is expanded at the start only; "~bob/x" stays as it is.
  for (const auto& tc : cases) {
    terminal::save_commands(*state_, {{"c", "T", "pwd", "", tc.cwd, {}, 1, std::nullopt}});
    EXPECT_EQ(terminal::prepare_command(*state_, "c", {}).folder, tc.folder) << tc.cwd;
    // Holds only if loading a stored list takes no clock reading: clock_ must still be the one
    // prepare_command recorded.
    EXPECT_EQ(terminal::load_commands(*state_)[0].last_run, clock_) << tc.cwd;
  }
}

TEST_F(TerminalListTest, UsingAnExampleStoresAllOfThem) {
  // An unknown id fails before anything is written, so the examples stay unstored.
  EXPECT_THROW(terminal::prepare_command(*state_, "ex-nope", {}), terminal::TerminalError);
  EXPECT_EQ(stored(), std::nullopt);

  const terminal::PreparedCommand p =
      terminal::prepare_command(*state_, "ex-ping", {{"host", " example.org "}});
  EXPECT_EQ(p.command, "ping -c 4 example.org");
  const std::vector<TerminalCommand> list = terminal::load_commands(*state_);
  EXPECT_THAT(ids(list), ElementsAre("ex-ip", "ex-size", "ex-ping", "ex-port"));
  // Only the used example gets a time, the last reading taken, though all four are stored.
  EXPECT_EQ(list[2].last_run, clock_);
  EXPECT_EQ(list[0].last_run, std::nullopt);
  EXPECT_EQ(list[0].created_at, list[2].created_at);  // one load, stored as made
  EXPECT_TRUE(stored().has_value());
}

TEST_F(TerminalListTest, ADatabaseFailureFailsAChangeAndOverwritesNothing) {
  {
    auto store = state_->lock_store();
    clipboard_core::test_connection(*store).prepare("DROP TABLE settings").run();
  }
  EXPECT_EQ(terminal::load_commands(*state_).size(), 4u);  // loading still shows the examples
  try {
    // Unlike loading, preparing must not fall back to the examples here: saving them could replace
    // a list that merely could not be read. The store's own error comes through, not a
    // TerminalError.
    terminal::prepare_command(*state_, "ex-ping", {{"host", "h"}});
    ADD_FAILURE() << "prepared without a database";
  } catch (const clipboard_core::StoreError& e) {
    EXPECT_THAT(e.what(), ::testing::StartsWith("database error: "));
  }
  EXPECT_THROW(terminal::save_commands(*state_, {}), clipboard_core::StoreError);
}

}  // namespace
}  // namespace vorlix
