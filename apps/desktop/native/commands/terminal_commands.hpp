// The saved terminal commands as the pages reach them:
//   commands_list          {}                -> the list (or the examples while none is stored)
//   command_save           {command}         -> the command as stored; a blank id gets
//                                               "cmd-{ms}" and createdAt now, and the command
//                                               goes to the front; a known id is replaced in
//                                               place
//   command_delete         {id}              -> null; stores the list even when nothing matched
//   command_run            {id, values}      -> the ShellOutput; the login shell, 60 s, stopped
//                                               by the shared run cancel flag
//   command_cancel         {}                -> null; sets the run cancel flag
//   command_paste          {id, values}      -> the PasteOutcome of putting the filled line on
//                                               the clipboard and pasting it where the user was
//   command_open_terminal  {id, values}      -> null; a terminal window in the working folder
//                                               runs the line, then stays open with a shell
//
// Run, paste and open each prepare the command first, which records its lastRun before anything
// else happens. The filled-in values are inserted as typed: running the user's own command line
// is the job.
#pragma once

#include "commands/dispatcher.hpp"
#include "commands/launch_services.hpp"

namespace vorlix::commands {

// Without a writer command_paste is not served.
void register_terminal_commands(Dispatcher& d, LaunchServices services);

}  // namespace vorlix::commands
