// The droplet commands, and the output folder the workflow commands share with them:
//   droplets_list     {}             -> the merged list (below)
//   droplet_save      {droplet}      -> the droplet as stored; a blank id gets "custom-{ms}" (the
//                                       next free millisecond when that id is taken) and builtin
//                                       false; a droplet marked built-in whose id no built-in has
//                                       is stored as the user's own; the saved droplet moves to
//                                       the end of the saved list
//   droplet_delete    {id, remove}   -> null; removes the saved droplets of that id (an override
//                                       brings its built-in back); with remove also hides the
//                                       built-in of that id
//   builtins_hidden   {}             -> [hidden droplet ids, hidden workflow ids]
//   builtins_restore  {kind}         -> null; "workflows" empties the hidden workflows, anything
//                                       else the hidden droplets; "workflows-changed"
//   droplet_run       {id, paths}    -> the RunReport; "droplet-progress" before each input and
//                                       at the end. The output folder is the droplet's chosen
//                                       folder ("~" expanded) or "VORLIX Output" beside the
//                                       first path
//   droplet_cancel    {}             -> null; stops every droplet, workflow and terminal run
//                                       under way
//
// The merged list is rebuilt from the settings table on every call: the built-ins in their order,
// each left out when its id is hidden or replaced by the first saved record of its id (flagged
// built-in), then the saved records not flagged built-in, in stored order.
#pragma once

#include <string>
#include <vector>

#include "app/state.hpp"
#include "commands/dispatcher.hpp"
#include "workflow_engine/droplet.hpp"
#include "workflow_engine/output.hpp"

namespace vorlix::commands {

void register_droplet_commands(Dispatcher& d);

// The merged droplet list. Never fails: unreadable or unavailable settings count as none saved.
std::vector<workflow_engine::Droplet> load_droplets(AppState& state);

namespace detail {

// Where a droplet or workflow run writes: the chosen folder with "~" expanded, else
// "VORLIX Output" beside the first path.
std::string output_folder(const workflow_engine::OutputTarget& output,
                          const std::vector<std::string>& paths);

}  // namespace detail

}  // namespace vorlix::commands
