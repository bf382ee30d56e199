// The workflow commands:
//   workflows_list   {}                  -> the merged list, built as the droplet list is
//   workflow_save    {workflow}          -> the workflow as stored (its prompt kept); a blank id
//                                           gets "wf-{ms}" (the next free millisecond when that
//                                           id is taken) and builtin false; one marked built-in
//                                           whose id no built-in has is stored as the user's
//                                           own; "workflows-changed"
//   workflow_delete  {id, remove}        -> null; as droplet_delete; "workflows-changed"
//   workflow_run     {id?, draft?, paths} -> the FlowReport; a draft runs unsaved and wins over
//                                           the id; paths that cannot be examined are dropped;
//                                           "workflow-progress" before each step and at the end
//
// A run is cancelled by droplet_cancel. Its output folder is the chosen folder with "~"
// expanded, else "VORLIX Output" beside the first kept path.
#pragma once

#include <vector>

#include "app/state.hpp"
#include "commands/dispatcher.hpp"
#include "workflow_engine/workflow.hpp"

namespace vorlix::commands {

void register_workflow_commands(Dispatcher& d);

// The merged workflow list. Never fails: unreadable or unavailable settings count as none saved.
std::vector<workflow_engine::flow::Workflow> load_workflows(AppState& state);

}  // namespace vorlix::commands
