/*
 * Turns page calls about workflows into operations on one shared saved-records description, and
 * runs a workflow over dropped files. Listing, saving, deleting and lookup by id go through that
 * description with the caller's state, so they work on the same settings keys and built-ins.
 * Saving and deleting announce the change after the store call returns; a run reports its progress
 * as events and answers with the report.
 */
#include "commands/workflow_commands.hpp"

#include <sys/stat.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/settings_table.hpp"
#include "commands/droplet_commands.hpp"
#include "commands/run_flag.hpp"
#include "commands/saved_records.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/flow_run.hpp"
#include "workflow_engine/run.hpp"
#include "workflow_engine/validate.hpp"

namespace vorlix::commands {

namespace {

namespace we = workflow_engine;
using we::flow::Workflow;

constexpr detail::SavedRecords<Workflow> workflows{kWorkflowsKey, kHiddenWorkflowsKey, "wf-",
                                                   we::flow::builtin_workflows,
                                                   we::flow::parse_workflows};

std::string list(Call& call) {
  return we::flow::to_json(load_workflows(call.state()));
}

std::string save(Call& call) {
  Workflow workflow = call.args().record("workflow", we::flow::read_workflow);
  // Checked before the store is touched: if this throws, nothing is saved and no event goes out.
  we::flow::validate_workflow(workflow);
  // Reassigned because saving may give the workflow a new id, which the answer must carry.
  workflow = workflows.save(call.state(), std::move(workflow));
  call.shell().emit("workflows-changed");
  return we::flow::to_json(workflow);
}

std::string remove(Call& call) {
  const std::string id = call.args().text("id");
  const bool hide = call.args().flag("remove");
  workflows.remove(call.state(), id, hide);
  call.shell().emit("workflows-changed");
  return "null";
}

// The paths the file system can examine (links followed), in the order given.
std::vector<std::string> existing(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const std::string& p : paths) {
    struct stat st {};
    // A path with an embedded NUL is dropped first, since c_str() would end there: "/a\0b" would
    // be examined as "/a" yet kept whole.
    if (p.find('\0') == std::string::npos && ::stat(p.c_str(), &st) == 0) kept.push_back(p);
  }
  return kept;
}

std::string run(Call& call) {
  const std::optional<std::string> id = call.args().optional_text("id");
  std::optional<Workflow> workflow = call.args().optional_record("draft", we::flow::read_workflow);
  const std::vector<std::string> paths = call.args().texts("paths");
  // The id is looked up only without a draft, so a draft runs even if its id is unknown.
  if (!workflow) {
    if (!id) throw base::CommandError("nothing to run");
    workflow = workflows.find(call.state(), *id, "workflow not found");
  }
  const std::vector<std::string> kept = existing(paths);
  if (kept.empty())
    throw base::CommandError("Drop files on the workflow (or choose files) to run it.");
  // Needs the non-empty list checked above, as the default folder is derived from its first path.
  const std::string out = detail::output_folder(workflow->output, kept);
  // Made after the checks, so a refused request never creates one; as a local it outlasts the run
  // that reads its flag.
  RunFlag flag(call.state(), call.order());
  shell::Shell& shell = call.shell();
  // Already on a pool thread: the run blocks nobody, and its events are queued before the answer.
  return we::flow::to_json(we::flow::run_workflow(
      *workflow, kept, out, we::today_utc(), flag.flag(),
      [&shell](const we::RunProgress& p) { shell.emit("workflow-progress", we::to_json(p)); }));
}

}  // namespace

std::vector<Workflow> load_workflows(AppState& state) {
  return workflows.merged(state);
}

void register_workflow_commands(Dispatcher& d) {
  d.add("workflows_list", list);
  d.add("workflow_save", save);
  d.add("workflow_delete", remove);
  d.add("workflow_run", run);
}

}  // namespace vorlix::commands
