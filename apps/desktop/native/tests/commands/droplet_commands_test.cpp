/*
 * Drives the droplet commands by name and JSON payload, then checks their answers, the settings
 * rows they leave behind and the events they emit. The fixture registers the commands in its
 * constructor, so its helpers work from the first line of a test. Saving and listing go through
 * the commands, while the setting helpers reach the table directly to plant or read raw text. Run
 * tests use real files in the test's folder and read the shell's recorded calls for the order of
 * progress and answer. The cancel test builds run flags by hand instead of starting runs.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/settings_table.hpp"
#include "commands/droplet_commands.hpp"
#include "commands/run_flag.hpp"
#include "commands_fixture.hpp"
#include "foundation/json.hpp"
#include "terminal_env.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/droplet.hpp"

namespace vorlix::test_support {
namespace {

namespace json = foundation::json;
namespace we = workflow_engine;
using we::Droplet;

class DropletCommandsTest : public CommandTest {
 protected:
  DropletCommandsTest() { commands::register_droplet_commands(*dispatcher_); }

  // Reads through the command, so the result is what a page sees: saved overrides applied and
  // hidden built-ins left out.
  std::vector<Droplet> listed() { return we::parse_droplets(ok("droplets_list")); }
  std::vector<std::string> listed_ids() {
    std::vector<std::string> ids;
    for (const Droplet& d : listed()) ids.push_back(d.id);
    return ids;
  }
  // Returns the droplet as the command answers it, which can differ from the one sent: a blank id
  // is filled in and the built-in flag may be cleared.
  Droplet save(const Droplet& d) {
    return we::parse_droplet(ok("droplet_save", "{\"droplet\":" + we::to_json(d) + "}"));
  }
  std::string save_error(const Droplet& d) {
    return error("droplet_save", "{\"droplet\":" + we::to_json(d) + "}");
  }
  std::string setting(std::string_view key) {
    auto store = state_->lock_store();
    return query_setting_value(*store, key).value_or("<none>");
  }
  void put_setting(std::string_view key, std::string_view value) {
    auto store = state_->lock_store();
    write_setting(*store, key, value);
  }
  // An empty id asks the save to make one up. The single step turns a.txt into a-x.txt, and Any
  // lets it take plain text files.
  static Droplet renamer(std::string id = "") {
    Droplet d;
    d.id = std::move(id);
    d.name = "Mine";
    d.icon = "pen";
    d.accepts = we::Accepts::Any;
    d.steps = {{we::Step::Rename{"{name}-x"}}};
    return d;
  }
  static std::string run_payload(std::string_view id, const std::vector<std::string>& paths) {
    json::Writer w;
    w.begin_object().key("id").string(id).key("paths").begin_array();
    for (const std::string& p : paths) w.string(p);
    w.end_array().end_object();
    return w.take();
  }

  // In list order, which the tests compare exactly; they also rely on "zip" standing at index 6.
  const std::vector<std::string> builtin_ids_{"web-image", "compress", "webp", "email-images",
                                              "pdf",       "rename",   "zip",  "text-clean"};
};

TEST_F(DropletCommandsTest, SavedDropletsFollowTheBuiltins) {
  // A fixed clock makes the generated ids predictable: the first is "custom-" followed by the 1234
  // returned here.
  foundation::set_clock_for_testing([] { return 1234; });
  EXPECT_EQ(listed_ids(), builtin_ids_);

  // An id of nothing but white space counts as no id, and the built-in flag sent along with it
  // does not survive the save.
  Droplet blank = renamer(" \t ");
  blank.builtin = true;
  const Droplet first = save(blank);
  EXPECT_EQ(first.id, "custom-1234");
  EXPECT_FALSE(first.builtin);
  const Droplet second = save(renamer());
  EXPECT_EQ(second.id, "custom-1235");  // the same millisecond, so the next free one

  std::vector<std::string> want = builtin_ids_;
  want.push_back(first.id);
  want.push_back(second.id);
  EXPECT_EQ(listed_ids(), want);

  // Editing moves the droplet to the end of the saved list.
  Droplet edited = first;
  edited.name = "Edited";
  EXPECT_EQ(save(edited), edited);
  // The list ends with first, second, so end() - 2 is the first saved droplet; it is taken out
  // here and put back behind the second.
  want.erase(want.end() - 2);
  want.push_back(first.id);
  EXPECT_EQ(listed_ids(), want);
  EXPECT_EQ(listed().back().name, "Edited");
  EXPECT_TRUE(events().empty());
}

TEST_F(DropletCommandsTest, RefusedDropletsAreNotStored) {
  Droplet nameless = renamer();
  nameless.name = "  ";
  EXPECT_EQ(save_error(nameless), "a droplet needs a name");
  Droplet mixed = renamer();
  mixed.steps = {{we::Step::CleanText{"text.clean"}}, {we::Step::Rotate{90}}};
  EXPECT_EQ(save_error(mixed), "a droplet cannot mix image and text steps");
  // Refused saves do not even create the row; a stored "[]" would fail here.
  EXPECT_EQ(setting("droplets"), "<none>");
  EXPECT_TRUE(error("droplet_save", R"({"droplet":{"id":"x"}})")
                  .starts_with("invalid args `droplet` for command `droplet_save`: missing field"));
}

TEST_F(DropletCommandsTest, BuiltinFlagOnAnUnknownIdIsStoredAsTheUsersOwn) {
  Droplet d = renamer("mine-1");
  d.builtin = true;
  EXPECT_FALSE(save(d).builtin);
  EXPECT_EQ(listed_ids().back(), "mine-1");
}

TEST_F(DropletCommandsTest, OverridesHidingAndRestore) {
  // Keeps the built-in's id, which is what makes the save an override rather than a new droplet.
  Droplet changed = we::builtin_droplets()[6];  // "zip"
  changed.name = "My Archive";
  save(changed);
  std::vector<Droplet> list = listed();
  ASSERT_EQ(list.size(), builtin_ids_.size());
  // The override stands at the built-in's own place, index 6, instead of being appended as a
  // custom droplet would be.
  EXPECT_EQ(list[6], changed);

  // Without "remove" the override goes and the built-in comes back unchanged.
  ok("droplet_delete", R"({"id":"zip","remove":false})");
  EXPECT_EQ(listed(), we::builtin_droplets());

  save(changed);
  // The first call drops the override and hides the built-in. The repeat must not add "zip" to the
  // hidden list a second time, and an id that belongs to no droplet must not get in at all.
  ok("droplet_delete", R"({"id":"zip","remove":true})");
  ok("droplet_delete", R"({"id":"zip","remove":true})");
  ok("droplet_delete", R"({"id":"nowhere","remove":true})");
  EXPECT_EQ(setting("droplets.hidden"), R"(["zip"])");
  EXPECT_EQ(setting("droplets"), "[]");
  std::vector<std::string> want = builtin_ids_;
  want.erase(want.begin() + 6);
  EXPECT_EQ(listed_ids(), want);
  // The first number counts hidden droplets, the second hidden workflows.
  EXPECT_EQ(ok("builtins_hidden"), "[1,0]");
  EXPECT_EQ(error("droplet_run", run_payload("zip", {dir_.file("a.txt")})), "droplet not found");

  // Only "workflows" exactly restores the workflows; everything else the droplets.
  put_setting("workflows.hidden", R"(["email-zip","gone"])");
  EXPECT_EQ(ok("builtins_restore", R"({"kind":"workflows"})"), "null");
  EXPECT_EQ(ok("builtins_hidden"), "[1,0]");
  put_setting("workflows.hidden", R"(["email-zip"])");
  EXPECT_EQ(ok("builtins_restore", R"({"kind":"Workflows"})"), "null");
  EXPECT_EQ(ok("builtins_hidden"), "[0,1]");
  EXPECT_EQ(listed_ids(), builtin_ids_);
  // One event for each of the two restores, the droplets' included; the saves, deletions and
  // refused run before them emit nothing.
  EXPECT_EQ(events(), std::vector<std::string>(2, "emit workflows-changed null"));
}

TEST_F(DropletCommandsTest, UnreadableStoredTextsCountAsEmpty) {
  // One bad entry makes the whole text unreadable: the 3 also discards the valid "zip" beside it,
  // so that built-in stays visible.
  put_setting("droplets", R"([{"id":"broken"}])");
  put_setting("droplets.hidden", R"(["zip", 3])");
  EXPECT_EQ(listed_ids(), builtin_ids_);
  EXPECT_EQ(ok("builtins_hidden"), "[0,0]");

  const Droplet mine = save(renamer());
  // The save starts from an empty list and replaces the unreadable text, so only the new droplet
  // is stored.
  EXPECT_EQ(setting("droplets"), "[" + we::to_json(mine) + "]");
}

TEST_F(DropletCommandsTest, RunChecksTheDropletBeforeThePaths) {
  // Both the id and the paths are wrong here, so the message shows which check comes first.
  EXPECT_EQ(error("droplet_run", run_payload("nope", {})), "droplet not found");
  EXPECT_EQ(error("droplet_run", run_payload("zip", {})), "Drop files onto the droplet to run it.");
  EXPECT_TRUE(error("droplet_run", R"({"id":"zip","paths":"a.txt"})")
                  .starts_with("invalid args `paths` for command `droplet_run`: invalid type"));
}

TEST_F(DropletCommandsTest, RunReportsProgressBeforeItsAnswer) {
  write_file(dir_.file("in/a.txt"), "  one  \n\n\n\ntwo\n");
  write_file(dir_.file("in/b.md"), "three\n");
  // The droplet takes text only, so this file ends up under "skipped" and not under "errors".
  write_file(dir_.file("in/c.png"), "not text");
  const std::string answer =
      ok("droplet_run", run_payload("text-clean", {dir_.file("in/a.txt"), dir_.file("in/c.png"),
                                                   dir_.file("in/b.md")}));

  const json::Value report = json::parse(answer);
  const std::string out = dir_.file("in/VORLIX Output");
  EXPECT_EQ(json::as_string(*report.find("outputDir")), out);
  EXPECT_EQ(json::as_strings(*report.find("skipped")),
            std::vector<std::string>{dir_.file("in/c.png")});
  EXPECT_EQ(json::write(*report.find("errors")), "[]");
  // Three paths went in, but the skipped one yields no output and is not part of the progress
  // total of 2 either.
  EXPECT_EQ(report.find("outputs")->items.size(), 2U);
  EXPECT_FALSE(json::as_bool(*report.find("cancelled")));
  EXPECT_TRUE(std::filesystem::is_directory(out));

  const std::vector<std::string> calls = shell_.calls();
  const std::vector<std::string> want{
      R"(emit droplet-progress {"done":0,"total":2,"current":"a.txt"})",
      R"(emit droplet-progress {"done":1,"total":2,"current":"b.md"})",
      R"(emit droplet-progress {"done":2,"total":2,"current":""})",
      "answer " + answer,
  };
  // Only the tail is compared, since other calls may be recorded before it. Each file is announced
  // with the number already done, a closing event has done equal to total and an empty name, and
  // the answer follows last.
  ASSERT_GE(calls.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(calls.end() - 4, calls.end()), want);
}

TEST_F(DropletCommandsTest, ChosenOutputFolderExpandsTheHomeFolder) {
  // Points the home folder into the test's folder, so that "~/Renamed" is created there and not in
  // the real home.
  ScopedEnv home("HOME", dir_.file("home"));
  Droplet d = renamer();
  d.output = we::OutputTarget::folder("~/Renamed");
  const Droplet saved = save(d);
  write_file(dir_.file("in/a.txt"), "a");

  const json::Value report =
      json::parse(ok("droplet_run", run_payload(saved.id, {dir_.file("in/a.txt")})));
  EXPECT_EQ(json::as_string(*report.find("outputDir")), dir_.file("home/Renamed"));
  EXPECT_TRUE(exists(dir_.file("home/Renamed/a-x.txt")));
  // The chosen folder replaces the default one beside the inputs; that one must not be created as
  // well.
  EXPECT_FALSE(exists(dir_.file("in/VORLIX Output")));
}

TEST_F(DropletCommandsTest, CancelReachesEveryRunOfTheStateAndNoOther) {
  TempDir other_dir;
  std::shared_ptr<AppState> other = make_state(other_dir);
  // The second argument is the run's number, which is compared with the state's cancelled_before
  // mark.
  commands::RunFlag first(*state_, 0);
  commands::RunFlag elsewhere(*other, 0);
  EXPECT_EQ(ok("droplet_cancel"), "null");
  // A run asked for after the cancel has a flag of its own and leaves the first one set.
  const std::uint64_t later = state_->cancelled_before.load() + 1;
  // One above the mark is not covered by the earlier cancel, although the flag is created after
  // it.
  commands::RunFlag second(*state_, later);
  EXPECT_TRUE(first.flag());
  EXPECT_FALSE(second.flag());
  EXPECT_FALSE(elsewhere.flag());
  // A run asked for before the cancel, whose task starts only after it, is cancelled too.
  commands::RunFlag late(*state_, 0);
  EXPECT_TRUE(late.flag());
  // The mark belongs to one state, so the same number 0 that is cancelled at once in the first
  // state starts uncancelled in the other.
  commands::RunFlag late_elsewhere(*other, 0);
  EXPECT_FALSE(late_elsewhere.flag());
  // Terminal runs still watch the state's shared flag.
  EXPECT_TRUE(state_->cancel->load());

  // Moves the mark beyond the second run's number, which sets its flag while the other state's run
  // goes on.
  commands::cancel_runs(*state_, later + 1);
  EXPECT_TRUE(second.flag());
  EXPECT_FALSE(elsewhere.flag());
}

}  // namespace
}  // namespace vorlix::test_support
