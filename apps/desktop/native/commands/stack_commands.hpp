// The paste stack's commands (the list itself is app/paste_stack.hpp):
//   stack_get                         {"items","cursor","nextId","removeAfterPaste","loopQueue"}
//   stack_add  {ids}                  appends the ids not yet queued; answers how many
//   stack_remove  {id}                stack_set_order  {ids}       stack_reset_cursor
//   stack_set_options  {removeAfterPaste, loopQueue}              stack_clear
//   stack_combine  {separator}        joins the queued texts into a new entry ("\n" and "\t" in
//                                     the separator are a line feed and a tab), puts it on the
//                                     clipboard and answers its id; "history-changed"
//   stack_save_collection  {name}     a new collection of the queued entries; its id;
//                                     "collections-changed"
//   stack_paste_next                  takes the next entry and pastes it into the previous
//                                     application; answers the PasteOutcome
// The commands that change the stack (stack_paste_next included) send "stack-changed". The
// stack's lock is held only for list work, never with the store's or while writing, pressing
// keys or sending events.
#pragma once

#include <chrono>
#include <string_view>

#include "base/clipboard_writer.hpp"
#include "commands/dispatcher.hpp"
#include "shell/shell.hpp"

namespace vorlix::commands {

// The answer when nothing is left to take.
inline constexpr std::string_view kStackEmptyPaste = "The paste stack is empty.";
// How long the queue shortcut waits after its release before pressing the paste chord, so the
// user's own keys are up.
inline constexpr std::chrono::milliseconds kQueuePasteDelay{60};

// `writer` must outlive the dispatcher.
void register_stack_commands(Dispatcher& d, base::ClipboardWriter& writer);

// Takes the next entry of the stack, sends "stack-changed" (also when nothing was taken) and puts
// the entry on the clipboard with its HTML. With `paste` it then waits kQueuePasteDelay and
// presses the paste chord in the application in front; no window is hidden or activated.
// An empty stack is an answer with kStackEmptyPaste. Throws with the store's or the writer's
// message; in remove mode an entry whose write failed is back at the front of the stack.
base::PasteOutcome queue_next(AppState& state, shell::Shell& shell, base::ClipboardWriter& writer,
                              bool paste);

// What a release of the queue shortcut does, off the main thread (the worker pool: see
// Dispatcher::submit): queue_next with paste and "queue-pasted" with the outcome; an error sends
// nothing.
void on_queue_shortcut_released(AppState& state, shell::Shell& shell,
                                base::ClipboardWriter& writer);

}  // namespace vorlix::commands
