// The paste stack: history items queued to be pasted one after another. It lives only in memory,
// in the application state behind its own mutex.
#pragma once

#include <cstdint>
#include <vector>

namespace vorlix {

struct PasteStack {
  std::vector<std::int64_t> ids;  // item ids in paste order
  std::uint64_t cursor = 0;       // index of the next id; never beyond ids.size()
  bool remove_after_paste = false;
  bool loop_queue = false;
};

}  // namespace vorlix
