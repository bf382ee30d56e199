/*
 * Runs the workflow and droplet commands through the dispatcher against a real store, and checks
 * answers, stored lists, announced events and files written. Tests build a workflow with the small
 * factories, send it as JSON and parse what comes back, so the round trip is covered too. Most
 * calls wait for their answer; a long run is started without waiting so that another command can
 * reach it midway. Read failures are forced inside SQLite by a trace hook that interrupts one
 * chosen statement.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include "clipboard_core/test_access.hpp"

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "app/settings_table.hpp"
#include "clipboard_core/sqlite.hpp"
#include "commands/droplet_commands.hpp"
#include "commands/workflow_commands.hpp"
#include "commands_fixture.hpp"
#include "foundation/json.hpp"
#include "terminal_env.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/droplet.hpp"
#include "workflow_engine/workflow.hpp"

namespace vorlix::test_support {
namespace {

namespace json = foundation::json;
namespace we = workflow_engine;
using we::flow::FlowStep;
using we::flow::Workflow;

class WorkflowCommandsTest : public CommandTest {
 protected:
  // Both sets are needed: the cancel command that stops a running workflow is named for droplets,
  // and the failed-read test changes both kinds of list.
  WorkflowCommandsTest() {
    commands::register_droplet_commands(*dispatcher_);
    commands::register_workflow_commands(*dispatcher_);
  }

  std::vector<std::string> listed_ids() {
    std::vector<std::string> ids;
    for (const Workflow& w : we::flow::parse_workflows(ok("workflows_list"))) ids.push_back(w.id);
    return ids;
  }
  // Returns the workflow as the command answered it, so a test sees the id and flags that were
  // assigned, not those it sent.
  Workflow save(const Workflow& w) {
    return we::flow::parse_workflow(ok("workflow_save", "{\"workflow\":" + to_json(w) + "}"));
  }
  // With the default empty id it is a new workflow or a draft. Its one step turns a.txt into
  // a-r.txt.
  static Workflow renamer(std::string id = "") {
    Workflow w;
    w.id = std::move(id);
    w.name = "Mine";
    w.steps = {{we::flow::StepSource::Input, FlowStep::Rename{"{name}-r"}}};
    return w;
  }
  // The sleep is far longer than the 5 seconds the cancel test waits, so an answer in that time
  // means the step was stopped.
  static Workflow sleeper() {
    Workflow w = renamer();
    w.steps = {{we::flow::StepSource::Input, FlowStep::Shell{"sleep 20", false}}};
    return w;
  }
  // All three keys are written even when id or draft is absent; those become null.
  static std::string run_payload(std::optional<std::string> id, std::optional<Workflow> draft,
                                 const std::vector<std::string>& paths) {
    json::Writer w;
    w.begin_object().key("id").string_or_null(id).key("draft");
    if (draft) {
      we::flow::write_json(w, *draft);
    } else {
      w.null();
    }
    w.key("paths").begin_array();
    for (const std::string& p : paths) w.string(p);
    w.end_array().end_object();
    return w.take();
  }
  // Dispatches without waiting; `answer` is set on the main thread when it comes.
  void start(const std::string& name, const std::string& payload,
             std::optional<commands::Answer>& answer) {
    commands::Invocation inv;
    inv.name = name;
    inv.payload = json::parse(payload);
    inv.window = "main";
    inv.responder = [&answer](commands::Answer a) { answer = std::move(a); };
    dispatcher_->dispatch(std::move(inv));
  }

  const std::vector<std::string> builtin_ids_{"preview-pack", "email-zip", "web-set"};
  // Gives shell steps a fixed shell instead of the one set for whoever runs the tests.
  ScopedEnv shell_env_{"SHELL", "/bin/sh"};
};

TEST_F(WorkflowCommandsTest, SavingAndDeletingAnnounceTheChange) {
  // Replaces the advancing clock of the base fixture, because a new id is made from the time: 77
  // gives "wf-77". The base destructor resets it.
  foundation::set_clock_for_testing([] { return 77; });
  EXPECT_EQ(listed_ids(), builtin_ids_);

  // An id of blanks counts as none, so a fresh one is assigned.
  Workflow drafted = renamer("  ");
  drafted.prompt = "rename my files";
  const Workflow saved = save(drafted);
  EXPECT_EQ(saved.id, "wf-77");
  EXPECT_FALSE(saved.builtin);
  EXPECT_EQ(saved.prompt, drafted.prompt);
  EXPECT_EQ(events(), std::vector<std::string>{"emit workflows-changed null"});
  EXPECT_EQ(we::flow::parse_workflows(ok("workflows_list")).back(), saved);

  // An unknown id is kept as it is, but the builtin flag sent by the page is not believed.
  Workflow stray = renamer("no-such-builtin");
  stray.builtin = true;
  EXPECT_FALSE(save(stray).builtin);
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"preview-pack", "email-zip", "web-set", "wf-77",
                                                    "no-such-builtin"}));

  ok("workflow_delete", R"({"id":"wf-77","remove":true})");
  EXPECT_EQ(listed_ids(),
            (std::vector<std::string>{"preview-pack", "email-zip", "web-set", "no-such-builtin"}));
  // Two saves and one delete; listing announces nothing.
  EXPECT_EQ(events().size(), 3U);
}

TEST_F(WorkflowCommandsTest, RefusedWorkflowIsNotStoredNorAnnounced) {
  Workflow empty = renamer();
  empty.steps.clear();
  EXPECT_EQ(error("workflow_save", "{\"workflow\":" + to_json(empty) + "}"),
            "a workflow needs at least one step");
  EXPECT_TRUE(events().empty());
  EXPECT_EQ(listed_ids(), builtin_ids_);
}

TEST_F(WorkflowCommandsTest, HidingABuiltinAndRestoringIt) {
  // Index 1 is "email-zip". Saving under a built-in id replaces that entry in place instead of
  // adding one at the end.
  Workflow changed = we::flow::builtin_workflows()[1];
  changed.name = "Mail it";
  save(changed);
  EXPECT_EQ(we::flow::parse_workflows(ok("workflows_list"))[1], changed);

  ok("workflow_delete", R"({"id":"email-zip","remove":true})");
  EXPECT_EQ(listed_ids(), (std::vector<std::string>{"preview-pack", "web-set"}));
  EXPECT_EQ(ok("builtins_hidden"), "[0,1]");
  // The paths are empty as well, yet the message is about the workflow: it is looked up before the
  // paths are checked.
  EXPECT_EQ(error("workflow_run", run_payload("email-zip", std::nullopt, {})),
            "workflow not found");

  ok("builtins_restore", R"({"kind":"workflows"})");
  // Restoring brings back the original, not the edited "Mail it": the delete dropped the saved
  // copy as well as hiding the built-in.
  EXPECT_EQ(we::flow::parse_workflows(ok("workflows_list")), we::flow::builtin_workflows());
  EXPECT_EQ(events().size(), 3U);
}

// The first read of one settings row fails as a busy or failing disk would make it fail once;
// later statements run normally.
class FailFirstRead {
 public:
  // The text must match the expanded SQL character for character, bound key included. If the
  // settings query is reworded, nothing is interrupted and the test using this fails.
  FailFirstRead(clipboard_core::Store& store, std::string_view key)
      : db_(clipboard_core::test_connection(store).handle()),
        wanted_("SELECT value FROM settings WHERE key = '" + std::string(key) + "'") {
    sqlite3_trace_v2(db_, SQLITE_TRACE_STMT, &FailFirstRead::on_statement, this);
  }
  // SQLite holds a pointer to this object, so the hook must go before the object does. The same
  // pointer is why copying is deleted.
  ~FailFirstRead() { sqlite3_trace_v2(db_, 0, nullptr, nullptr); }
  FailFirstRead(const FailFirstRead&) = delete;
  FailFirstRead& operator=(const FailFirstRead&) = delete;

 private:
  // Called as a statement starts. Interrupting then makes that statement fail with "interrupted",
  // and done_ lets later reads of the same key through. SQLite allocates the expanded text, which
  // may be null, so it is freed on every path.
  static int on_statement(unsigned, void* self, void* stmt, void*) {
    auto& me = *static_cast<FailFirstRead*>(self);
    char* sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt*>(stmt));
    if (!me.done_ && sql != nullptr && me.wanted_ == sql) {
      me.done_ = true;
      sqlite3_interrupt(me.db_);
    }
    sqlite3_free(sql);
    return 0;
  }
  sqlite3* db_;
  std::string wanted_;
  bool done_ = false;
};

TEST_F(WorkflowCommandsTest, AFailedReadOfASavedListFailsTheChangeAndKeepsTheList) {
  we::Droplet droplet;
  droplet.name = "Mine";
  droplet.icon = "pen";
  droplet.steps = {{we::Step::Rename{"{name}-x"}}};
  we::Droplet kept = droplet;
  kept.id = "custom-kept";
  struct Case {
    std::string command;
    std::string payload;
    std::string_view failing_key;
  };
  // Each command is paired with the row it must read before changing it. Were a failed read taken
  // for an empty list, writing back would lose the saved entries.
  const std::vector<Case> cases = {
      {"workflow_save", R"({"workflow":)" + to_json(renamer()) + "}", kWorkflowsKey},
      {"workflow_delete", R"({"id":"other","remove":false})", kWorkflowsKey},
      {"workflow_delete", R"({"id":"email-zip","remove":true})", kHiddenWorkflowsKey},
      {"droplet_save", R"({"droplet":)" + we::to_json(droplet) + "}", kDropletsKey},
      {"droplet_delete", R"({"id":"other","remove":false})", kDropletsKey},
      {"droplet_delete", R"({"id":"zip","remove":true})", kHiddenDropletsKey},
  };
  for (const Case& c : cases) {
    std::string before;
    {
      auto store = state_->lock_store();
      write_setting(*store, kWorkflowsKey, "[" + to_json(renamer("wf-kept")) + "]");
      write_setting(*store, kHiddenWorkflowsKey, R"(["web-set"])");
      write_setting(*store, kDropletsKey, "[" + we::to_json(kept) + "]");
      write_setting(*store, kHiddenDropletsKey, R"(["sort"])");
      before = query_setting_value(*store, c.failing_key).value_or("");
    }
    {
      // The lock is a temporary that ends with this statement; only the connection handle is kept,
      // so the command can take the store.
      FailFirstRead fail(*state_->lock_store(), c.failing_key);
      EXPECT_EQ(error(c.command, c.payload), "database error: interrupted")
          << c.command << " " << c.payload;
    }
    auto store = state_->lock_store();
    EXPECT_EQ(query_setting_value(*store, c.failing_key), before) << c.command << " " << c.payload;
  }
}

TEST_F(WorkflowCommandsTest, RunChoosesTheWorkflowThenThePaths) {
  const std::string a = dir_.file("in/a.txt");
  write_file(a, "a");
  Workflow draft = renamer();
  draft.name = "Draft";
  draft.steps[0].kind = FlowStep::Rename{"{name}-draft"};

  struct Case {
    std::string payload;
    std::string message;
  };
  // The cases follow the order of the checks: a workflow must be given and found, then at least
  // one path must exist. The empty draft fails on its name before its missing steps are mentioned.
  const std::vector<Case> refused{
      {run_payload(std::nullopt, std::nullopt, {a}), "nothing to run"},
      {run_payload("nope", std::nullopt, {}), "workflow not found"},
      {run_payload("email-zip", std::nullopt, {dir_.file("missing")}),
       "Drop files on the workflow (or choose files) to run it."},
      {run_payload(std::nullopt, Workflow{}, {a}), "a workflow needs a name"},
      {R"({"draft":"x","paths":[]})",
       "invalid args `draft` for command `workflow_run`: invalid type: string \"x\", expected "
       "struct Workflow"},
  };
  for (const Case& c : refused) EXPECT_EQ(error("workflow_run", c.payload), c.message) << c.payload;
  EXPECT_TRUE(events().empty());

  // A draft wins over the id; a missing path is dropped without a word.
  const json::Value report =
      json::parse(ok("workflow_run", run_payload("email-zip", draft, {dir_.file("missing"), a})));
  // With no folder chosen, output goes into a folder beside the input. The name a-draft.txt shows
  // that the draft ran, and the unchanged list below shows it was not saved.
  EXPECT_EQ(json::as_string(*report.find("outputDir")), dir_.file("in/VORLIX Output"));
  EXPECT_EQ(json::write(*report.find("errors")), "[]");
  EXPECT_TRUE(exists(dir_.file("in/VORLIX Output/a-draft.txt")));
  EXPECT_EQ(listed_ids(), builtin_ids_);
  // One step gives two events: 0 of 1 with the step's label as it starts, then 1 of 1 with an
  // empty label at the end.
  EXPECT_EQ(events(),
            (std::vector<std::string>{
                R"(emit workflow-progress {"done":0,"total":1,"current":"Rename “{name}-draft”"})",
                R"(emit workflow-progress {"done":1,"total":1,"current":""})"}));
}

TEST_F(WorkflowCommandsTest, ChosenFolderIsTrimmedAndExpanded) {
  // Points "~" into the temporary folder, so the expanded path can be checked without touching the
  // real home.
  ScopedEnv home("HOME", dir_.file("home"));
  const std::string a = dir_.file("in/a.txt");
  write_file(a, "a");
  struct Case {
    std::string folder;
    std::string output_dir;
  };
  // Blanks and tabs around the folder are cut before "~" is expanded. A folder of blanks alone
  // falls back to the one beside the input.
  const std::vector<Case> cases{
      {"  ~/Out/x \t", dir_.file("home/Out/x")},
      {"   ", dir_.file("in/VORLIX Output")},
  };
  for (const Case& c : cases) {
    Workflow w = renamer();
    w.output = we::OutputTarget::folder(c.folder);
    const json::Value report = json::parse(ok("workflow_run", run_payload(std::nullopt, w, {a})));
    EXPECT_EQ(json::as_string(*report.find("outputDir")), c.output_dir) << c.folder;
    EXPECT_TRUE(exists(c.output_dir + "/a-r.txt")) << c.folder;
  }
}

TEST_F(WorkflowCommandsTest, CancelStopsARunningShellStepDespiteALaterRun) {
  const std::string a = dir_.file("in/a.txt");
  write_file(a, "a");
  std::optional<commands::Answer> running;
  start("workflow_run", run_payload(std::nullopt, sleeper(), {a}), running);
  // The first progress event shows that the run has begun; a cancel sent earlier might not find
  // it.
  ASSERT_TRUE(shell_.run_until([&] { return !events().empty(); }));

  ok("droplet_cancel");
  // A run started after the cancel must not clear it for the one under way.
  const json::Value other =
      json::parse(ok("workflow_run", run_payload(std::nullopt, renamer(), {a})));
  EXPECT_FALSE(json::as_bool(*other.find("cancelled")));

  // Five seconds against a sleep of 20: the answer can come in time only if the cancel ended the
  // step. A cancelled run still answers ok, with the flag in its report.
  ASSERT_TRUE(shell_.run_until([&] { return running.has_value(); }, std::chrono::seconds(5)));
  ASSERT_TRUE(running->ok) << running->json;
  const json::Value report = json::parse(running->json);
  EXPECT_TRUE(json::as_bool(*report.find("cancelled")));
}

}  // namespace
}  // namespace vorlix::test_support
