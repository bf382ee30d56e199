// The droplet commands, and what the workflow commands share with them:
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

#include <atomic>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/state.hpp"
#include "commands/dispatcher.hpp"
#include "foundation/utf8.hpp"
#include "workflow_engine/droplet.hpp"

namespace vorlix::commands {

void register_droplet_commands(Dispatcher& d);

// The merged droplet list. Never fails: unreadable or unavailable settings count as none saved.
std::vector<workflow_engine::Droplet> load_droplets(AppState& state);

// The ids under a hidden-list key; empty when absent, unreadable or the database fails.
std::vector<std::string> load_hidden_ids(AppState& state, std::string_view key);
// Adds `id` to a hidden-list key, under the caller's lock of the store. Throws
// clipboard_core::StoreError, also when the list cannot be read.
void hide_id(clipboard_core::Store& store, std::string_view key, const std::string& id);
// Replaces the ids under a hidden-list key. Throws clipboard_core::StoreError.
void save_hidden_ids(AppState& state, std::string_view key, const std::vector<std::string>& ids);

// The cancel flag of one run, registered with the state while the run lasts. Each run has its
// own, so starting a run never clears the cancel of another one. `asked` is the order of the
// run's call (Call::order): a cancel that arrived after it but before the run's task started
// has set the flag already.
class RunFlag {
 public:
  RunFlag(AppState& state, std::uint64_t asked);
  ~RunFlag();
  RunFlag(const RunFlag&) = delete;
  RunFlag& operator=(const RunFlag&) = delete;

  const std::atomic<bool>& flag() const { return flag_; }

 private:
  AppState& state_;
  std::atomic<bool> flag_{false};
};

// Sets the flag of every run of `state` under way and of the runs asked for before the call of
// order `asked` that have yet to start, and the state's shared flag for the runs that still
// watch that one.
void cancel_runs(AppState& state, std::uint64_t asked);

namespace detail {

// Built-ins not hidden, each replaced by the first saved record of its id (flagged built-in),
// then the saved records not flagged built-in.
template <class Record>
std::vector<Record> merge_builtins(std::vector<Record> builtins, const std::vector<Record>& saved,
                                   const std::vector<std::string>& hidden) {
  std::vector<Record> out;
  for (Record& b : builtins) {
    bool is_hidden = false;
    for (const std::string& id : hidden) is_hidden = is_hidden || id == b.id;
    if (is_hidden) continue;
    const Record* override_record = nullptr;
    for (const Record& s : saved) {
      if (s.id == b.id) {
        override_record = &s;
        break;
      }
    }
    if (override_record != nullptr) {
      out.push_back(*override_record);
      out.back().builtin = true;
    } else {
      out.push_back(std::move(b));
    }
  }
  for (const Record& s : saved) {
    if (!s.builtin) out.push_back(s);
  }
  return out;
}

template <class Record>
bool has_id(const std::vector<Record>& records, std::string_view id) {
  for (const Record& r : records) {
    if (r.id == id) return true;
  }
  return false;
}

// Gives a record about to be saved its identity: a blank id becomes "{prefix}{ms}", moved on to
// the next millisecond while a saved record has it, with builtin false. A record flagged built-in
// whose id no built-in has would never be listed, so it is kept as the user's own.
template <class Record>
void give_identity(Record& r, std::string_view prefix, std::int64_t now_ms,
                   const std::vector<Record>& saved, const std::vector<Record>& builtins) {
  if (foundation::utf8::is_blank(r.id)) {
    for (std::int64_t ms = now_ms;; ++ms) {
      char buf[24];
      std::string id(prefix);
      id.append(buf, std::to_chars(buf, buf + sizeof buf, ms).ptr);
      if (!has_id(saved, id) && !has_id(builtins, id)) {
        r.id = std::move(id);
        break;
      }
    }
    r.builtin = false;
  } else if (r.builtin && !has_id(builtins, r.id)) {
    r.builtin = false;
  }
}

}  // namespace detail

}  // namespace vorlix::commands
