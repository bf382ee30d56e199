// Running one shell command line with captured output, and preparing such command lines.
//
// Used by the shell steps of workflows (with a limit of 300 seconds) and by the saved terminal
// commands (60 seconds). The command line itself is run unchanged: running it is the job. What
// render_command guarantees is that every file name it inserts reaches the shell as one inert
// part of one word, or that it refuses the template before anything runs.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"

namespace workflow_engine::flow {

// What one command printed and how it ended.
//
// JSON: {"stdout","stderr","code","durationMs","timedOut"} in this order, "code" as null when
// there is none.
struct ShellOutput {
  // The first 200000 bytes of each stream, invalid UTF-8 replaced by U+FFFD (a character cut in
  // two at the limit ends the text as U+FFFD).
  std::string standard_output;
  std::string standard_error;
  // The exit status when the shell exited on its own; none when it was stopped by the time
  // limit or the cancel flag, or ended by a signal.
  std::optional<int> code;
  // From just before the start until both streams were read to their end.
  std::uint64_t duration_ms = 0;
  // The shell was stopped, and at that moment the limit was exceeded.
  bool timed_out = false;

  bool operator==(const ShellOutput&) const = default;
};

void write_json(foundation::json::Writer& w, const ShellOutput& output);
std::string to_json(const ShellOutput& output);

// The shell commands run in: $SHELL when it is set, valid UTF-8 and not empty; else the user's
// shell from the password database; else "/bin/sh".
std::string login_shell();

// Runs `command` as `$SHELL -l -c command` and waits for it.
//
// The shell is $SHELL when it is set, valid UTF-8 and not empty; else the user's shell from the
// password database; else "/bin/sh". It runs in `working_dir` when that names an existing folder
// (links followed), otherwise in this process's working folder. It inherits the environment,
// reads the null device, gets only descriptors 0, 1 and 2, default signal dispositions and an
// empty signal mask, and leads a process group of its own.
//
// Two reader threads drain standard output and standard error to their end, keeping the first
// 200000 bytes of each. Every 25 ms the runner looks whether the shell has ended, whether more
// than `limit` has passed since the start and whether `cancel` is set; on either of the last two
// it kills the whole process group with SIGKILL. Once the shell has ended on its own, a
// background process that still holds the output streams is waited for only until the limit or
// a cancel, and then killed with the rest of the group; the shell's own result stands. A process
// that left the group is not waited for beyond a short grace after the kill.
//
// Throws WorkflowError::Kind::Shell when the shell cannot be started (its system text, also
// "Argument list too long (os error 7)" for a command line longer than the system takes as one
// argument), when the command line holds a NUL character, or when the process cannot be
// watched; in the last case the process is left running.
ShellOutput run_shell(std::string_view command, std::string_view working_dir,
                      std::chrono::milliseconds limit, const std::atomic<bool>& cancel);

// `text` in single quotes for the POSIX shell, each "'" written as '\'': "it's" -> 'it'\''s',
// "" -> ''. Every text is quoted, also one that would not need it.
std::string shell_quote(std::string_view text);

// Fills the placeholders of a shell-step template, scanning once from the start so that
// inserted text is never searched again:
//   {files}  every path of `files`, each quoted, joined by single spaces ("" for none)
//   {out}    `output_dir`
//   {file}   the current file: `current`, else the first of `files`
//   {dir}    the folder holding it ("" for a bare name, "." for a path with no parent at all)
//   {name}   its last component (".." for a path ending in "..")
//   {stem}   the name before its last dot; a name whose only dot leads, and "..", are all stem
//   {ext}    the name after its last dot ("" when there is none)
// Without a current file the five file placeholders stay as written. Other braces stay. Paths
// are inserted as their display text (invalid UTF-8 as U+FFFD).
//
// Each value is quoted for the place the template puts it, so that it stays one inert part of
// its word: outside quotes as shell_quote does; inside '…' by closing, escaping and reopening
// the quote around each "'"; inside "…" by escaping \ " $ and `; inside a comment with its line
// breaks made spaces; in the body of an unquoted here-document by escaping \ $ and ` (a value
// with a line break is refused); in a quoted here-document as it is. $(…), `…`, line
// continuations and here-documents are followed (a `…` layer adds the escaping its extra
// backslash pass needs). A value that begins with "-" at the start of a word is written as
// "./-…", so that no program takes it for an option.
//
// Throws WorkflowError::Kind::Invalid, naming the placeholder and the place, when a placeholder
// stands where no quoting makes it inert or where the reading of the template is uncertain:
// inside ${…}, $((…)), ((…)), $[…], $'…' or $"…"; in an array subscript; in a [[ … ]] test with
// -eq, -ne, -lt, -le, -gt, -ge or -v; among the words of let or eval (however quoted, also
// after command or builtin) or of a command whose name is an expansion without a "/"; as a
// here-document's delimiter, inside a substitution within a here-document body or after a
// backslash there; after a case statement inside $(…), after \\, \` or \$ inside backquotes,
// after a line continuation between two non-blank characters, after an array assignment holding
// ( < or >; and when a value would end a here-document early (a line equal to its delimiter).
std::string render_command(std::string_view tmpl, const std::optional<std::string>& current,
                           const std::vector<std::string>& files, std::string_view output_dir);

// Throws the WorkflowError render_command gives for a template whose placeholders stand in a
// refused place whatever the file names are; ordinary names are assumed for the values.
void check_command_template(std::string_view tmpl);

// A leading "~" turned into the home folder, after trimming Unicode white space from both ends:
//   ""           -> ""
//   "~"          -> $HOME; "~" when HOME is unset
//   "~/r", "~\r" -> the home folder joined with "r" (an absolute "r" replaces it; "~/" gives the
//                   home folder with a trailing "/"); the home folder is $HOME, else
//                   $USERPROFILE; the trimmed text when neither is set
//   anything else, "~bob/x" included, comes back trimmed.
// A variable set to the empty text counts as set.
std::string expand_home(std::string_view text);

}  // namespace workflow_engine::flow
