// The paste stack: history items queued to be pasted one after another. It lives only in memory,
// in the application state behind its own mutex; every member here is called with that mutex
// held and does list work only (no store, clipboard or events).
//
// Two ways of pasting through it:
//   cursor mode (remove_after_paste off)  the list stays and `cursor` walks through it; past the
//                                         end nothing is taken, or with loop_queue it starts over
//   remove mode (remove_after_paste on)   the first id is taken off the list; with loop_queue it
//                                         goes back to the end, so the list rotates
// Ids may name entries that no longer exist; only remove_ids and retain_existing drop them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

namespace vorlix {

struct PasteStack {
  std::vector<std::int64_t> ids;  // item ids in paste order
  std::uint64_t cursor = 0;       // index of the next id; never beyond ids.size()
  bool remove_after_paste = false;
  bool loop_queue = false;

  // What take() took, so a failed write can hand the entry back.
  struct Taken {
    std::int64_t id = 0;
    bool removed = false;  // remove mode: the id left the front (and went to the end with loop)
  };

  // The id the next take() gives, or nothing when it gives nothing. With loop_queue on, a
  // cursor at the end names the first entry, as the take does.
  std::optional<std::int64_t> next_id() const;

  // Takes the next id by the rules above, moving the cursor or the list.
  std::optional<Taken> take();
  // Undoes a take in remove mode whose entry could not be put on the clipboard: the id goes
  // back to the front (and off the end where loop_queue put it).
  void put_back(const Taken& taken);

  // Appends each id the list does not hold yet, in the given order, once; answers how many.
  std::uint64_t add(const std::vector<std::int64_t>& new_ids);
  // Removes the first entry holding `id`; an entry before the cursor moves the cursor back, so
  // it keeps naming the same item.
  void remove(std::int64_t id);
  // The given ids that the list holds, in the given order (repeats kept), then the entries not
  // given, in their old order, each once. The cursor keeps its number.
  void set_order(const std::vector<std::int64_t>& order);
  // Empties the list and resets the cursor; the options stay.
  void clear();

  // Drops every listed id, keeping the order of the rest; the cursor is only pulled back to the
  // end when the stack got shorter than it.
  void remove_ids(const std::vector<std::int64_t>& gone);

  // Keeps only the ids for which `exists(id)` is true, in their order, and keeps the cursor
  // within the stack.
  template <class Exists>
  void retain_existing(Exists&& exists) {
    std::erase_if(ids, [&](std::int64_t id) { return !exists(id); });
    clamp_cursor();
  }

 private:
  void clamp_cursor() { cursor = std::min<std::uint64_t>(cursor, ids.size()); }
};

}  // namespace vorlix
