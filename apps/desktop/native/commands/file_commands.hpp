// The file commands, over the file tools and the desktop's launcher:
//   files_compare       {a, b}            -> {"identical","sizeA","sizeB","sha256A","sha256B"}
//   file_hash           {path}            -> the SHA-256 as 64 lower-case hex digits
//   file_extract        {path}            -> {"folder","files","skipped"}; a new folder beside
//                                            the archive, named after it; droplet_cancel and
//                                            command_cancel stop it ("cancelled")
//   files_zip           {paths, outPath}  -> the archive's size in bytes
//   open_path           {path}            -> null; the default application, nothing checked
//   reveal_path         {path}            -> null; the file manager with the path selected
//   open_terminal       {path}            -> null; a terminal in the folder, or the file's folder
//   copy_text           {text}            -> null; the text on the clipboard
//   files_rename_plan   {paths, rule}     -> the plan, with today's UTC date for date rules
//   files_rename_apply  {plan}            -> the number of files renamed; then "history-changed"
//
// Hashing, archives and renaming many files run on the worker pool (the command table says
// which). The plan handed to files_rename_apply comes back from the page and is checked again
// entry by entry before anything is renamed; no rename replaces an existing file.
#pragma once

#include "commands/dispatcher.hpp"
#include "commands/launch_services.hpp"

namespace vorlix::commands {

// Without a writer copy_text is not served.
void register_file_commands(Dispatcher& d, LaunchServices services);

}  // namespace vorlix::commands
