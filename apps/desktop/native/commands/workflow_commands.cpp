#include "commands/workflow_commands.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/settings_table.hpp"
#include "commands/droplet_commands.hpp"
#include "foundation/time.hpp"
#include "foundation/utf8.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/flow_run.hpp"
#include "workflow_engine/run.hpp"
#include "workflow_engine/shell.hpp"
#include "workflow_engine/validate.hpp"

namespace vorlix::commands {

namespace {

namespace we = workflow_engine;
using we::flow::Workflow;

// Throws the store's error: a list written back after a failed read would erase the others.
std::vector<Workflow> read_saved(clipboard_core::Store& store) {
  if (auto list = load_value(store, kWorkflowsKey, we::flow::parse_workflows)) {
    return std::move(*list);
  }
  return {};
}

std::vector<Workflow> load_saved(AppState& state) {
  try {
    auto store = state.lock_store();
    return read_saved(*store);
  } catch (const std::exception&) {
    // A database that cannot be read has nothing to show.
  }
  return {};
}

void save_list(clipboard_core::Store& store, const std::vector<Workflow>& list) {
  save_value(store, kWorkflowsKey, we::flow::to_json(list),
             [](std::string_view text) { we::flow::parse_workflows(text); });
}

std::string list(Call& call) {
  return we::flow::to_json(load_workflows(call.state()));
}

std::string save(Call& call) {
  Workflow workflow = call.args().record("workflow", we::flow::read_workflow);
  we::flow::validate_workflow(workflow);
  {
    auto store = call.state().lock_store();
    std::vector<Workflow> saved = read_saved(*store);
    detail::give_identity(workflow, "wf-", foundation::now_ms(), saved,
                          we::flow::builtin_workflows());
    std::erase_if(saved, [&](const Workflow& w) { return w.id == workflow.id; });
    saved.push_back(workflow);
    save_list(*store, saved);
  }
  call.shell().emit("workflows-changed");
  return we::flow::to_json(workflow);
}

std::string remove(Call& call) {
  const std::string id = call.args().text("id");
  const bool hide = call.args().flag("remove");
  {
    auto store = call.state().lock_store();
    std::vector<Workflow> saved = read_saved(*store);
    std::erase_if(saved, [&](const Workflow& w) { return w.id == id; });
    save_list(*store, saved);
    if (hide && detail::has_id(we::flow::builtin_workflows(), id)) {
      hide_id(*store, kHiddenWorkflowsKey, id);
    }
  }
  call.shell().emit("workflows-changed");
  return "null";
}

// The paths the file system can examine (links followed), in the order given.
std::vector<std::string> existing(const std::vector<std::string>& paths) {
  std::vector<std::string> kept;
  for (const std::string& p : paths) {
    struct stat st {};
    if (p.find('\0') == std::string::npos && ::stat(p.c_str(), &st) == 0) kept.push_back(p);
  }
  return kept;
}

std::string output_folder(const Workflow& workflow, const std::vector<std::string>& paths) {
  if (const auto* folder = std::get_if<we::OutputTarget::Folder>(&workflow.output.kind)) {
    if (!foundation::utf8::is_blank(folder->path)) return we::flow::expand_home(folder->path);
  }
  return we::resolve_output(workflow.output, paths);
}

std::string run(Call& call) {
  const std::optional<std::string> id = call.args().optional_text("id");
  std::optional<Workflow> workflow = call.args().optional_record("draft", we::flow::read_workflow);
  const std::vector<std::string> paths = call.args().texts("paths");
  if (!workflow) {
    if (!id) throw CommandError("nothing to run");
    std::vector<Workflow> all = load_workflows(call.state());
    auto it = std::find_if(all.begin(), all.end(), [&](const Workflow& w) { return w.id == *id; });
    if (it == all.end()) throw CommandError("workflow not found");
    workflow = std::move(*it);
  }
  const std::vector<std::string> kept = existing(paths);
  if (kept.empty()) throw CommandError("Drop files on the workflow (or choose files) to run it.");
  const std::string out = output_folder(*workflow, kept);
  RunFlag flag(call.state(), call.order());
  shell::Shell& shell = call.shell();
  // Already on a pool thread: the run blocks nobody, and its events are queued before the answer.
  return we::flow::to_json(we::flow::run_workflow(
      *workflow, kept, out, we::today_utc(), flag.flag(),
      [&shell](const we::RunProgress& p) { shell.emit("workflow-progress", we::to_json(p)); }));
}

}  // namespace

std::vector<Workflow> load_workflows(AppState& state) {
  const std::vector<Workflow> saved = load_saved(state);
  return detail::merge_builtins(we::flow::builtin_workflows(), saved,
                                load_hidden_ids(state, kHiddenWorkflowsKey));
}

void register_workflow_commands(Dispatcher& d) {
  d.add("workflows_list", list);
  d.add("workflow_save", save);
  d.add("workflow_delete", remove);
  d.add("workflow_run", run);
}

}  // namespace vorlix::commands
