/*
 * Picks the id to paste next and keeps the cursor valid as the list changes. next_id previews what
 * take will give without changing anything, and put_back reverses a take that removed its id. The
 * removals also bring the cursor back within the shortened list.
 */
#include "app/paste_stack.hpp"

#include <unordered_set>

namespace vorlix {

std::optional<std::int64_t> PasteStack::next_id() const {
  if (ids.empty()) return std::nullopt;
  if (remove_after_paste) return ids.front();
  if (cursor < ids.size()) return ids[cursor];
  if (loop_queue) return ids.front();
  return std::nullopt;
}

std::optional<PasteStack::Taken> PasteStack::take() {
  if (ids.empty()) return std::nullopt;
  if (remove_after_paste) {
    const std::int64_t id = ids.front();
    ids.erase(ids.begin());
    if (loop_queue) ids.push_back(id);
    clamp_cursor();
    return Taken{id, true};
  }
  std::uint64_t i = cursor;
  if (i >= ids.size()) {
    if (!loop_queue) return std::nullopt;
    i = 0;
  }
  // With ids 4, 5, 6 and the cursor at 2, this gives 6 and moves the cursor to 3. With loop_queue
  // it wraps to 0; without it, take gives nothing until add appends an entry at index 3.
  cursor = i + 1;
  if (cursor >= ids.size() && loop_queue) cursor = 0;
  return Taken{ids[i], false};
}

void PasteStack::put_back(const Taken& taken) {
  if (!taken.removed) return;
  // A looping take turned 4, 5, 6 into 5, 6, 4; the 4 at the end goes first, or it would be queued
  // twice.
  if (loop_queue && !ids.empty() && ids.back() == taken.id) ids.pop_back();
  ids.insert(ids.begin(), taken.id);
}

std::uint64_t PasteStack::add(const std::vector<std::int64_t>& new_ids) {
  std::unordered_set<std::int64_t> held(ids.begin(), ids.end());
  std::uint64_t added = 0;
  for (std::int64_t id : new_ids) {
    if (held.insert(id).second) {
      ids.push_back(id);
      ++added;
    }
  }
  return added;
}

void PasteStack::remove(std::int64_t id) {
  const auto at = std::find(ids.begin(), ids.end(), id);
  if (at == ids.end()) return;
  const auto position = static_cast<std::uint64_t>(at - ids.begin());
  ids.erase(at);
  if (position < cursor) --cursor;
  clamp_cursor();
}

void PasteStack::set_order(const std::vector<std::int64_t>& order) {
  const std::unordered_set<std::int64_t> held(ids.begin(), ids.end());
  const std::unordered_set<std::int64_t> given(order.begin(), order.end());
  std::vector<std::int64_t> result;
  result.reserve(order.size() + ids.size());
  for (std::int64_t id : order) {
    if (held.contains(id)) result.push_back(id);
  }
  std::unordered_set<std::int64_t> placed;
  // Ids missing from `order` are kept: 1, 2, 3 with order 3, 1 becomes 3, 1, 2.
  for (std::int64_t id : ids) {
    if (!given.contains(id) && placed.insert(id).second) result.push_back(id);
  }
  ids = std::move(result);
}

void PasteStack::clear() {
  ids.clear();
  cursor = 0;
}

void PasteStack::remove_ids(const std::vector<std::int64_t>& gone) {
  const std::unordered_set<std::int64_t> drop(gone.begin(), gone.end());
  std::erase_if(ids, [&](std::int64_t id) { return drop.contains(id); });
  clamp_cursor();
}

}  // namespace vorlix
