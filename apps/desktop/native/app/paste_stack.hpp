// The paste stack: history items queued to be pasted one after another. It lives only in memory,
// in the application state behind its own mutex.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace vorlix {

struct PasteStack {
  std::vector<std::int64_t> ids;  // item ids in paste order
  std::uint64_t cursor = 0;       // index of the next id; never beyond ids.size()
  bool remove_after_paste = false;
  bool loop_queue = false;

  // Drops every listed id, keeping the order of the rest; the cursor is pulled back to the end
  // when the stack got shorter than it.
  void remove_ids(const std::vector<std::int64_t>& gone) {
    std::erase_if(ids, [&](std::int64_t id) {
      return std::find(gone.begin(), gone.end(), id) != gone.end();
    });
    cursor = std::min<std::uint64_t>(cursor, ids.size());
  }

  // Keeps only the ids for which `exists(id)` is true, in their order, and keeps the cursor
  // within the stack.
  template <class Exists>
  void retain_existing(Exists&& exists) {
    std::erase_if(ids, [&](std::int64_t id) { return !exists(id); });
    cursor = std::min<std::uint64_t>(cursor, ids.size());
  }
};

}  // namespace vorlix
