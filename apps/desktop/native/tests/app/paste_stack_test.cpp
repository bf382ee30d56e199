/*
 * Pins down how the paste stack hands out ids: it either walks a cursor over a list that stays, or
 * removes ids from the front, and each way can loop. Most tests build a stack with stack_of, run
 * one operation and compare the ids and the cursor afterwards. The cursor is an index that may
 * equal the length, which means the end has been reached.
 */
#include "app/paste_stack.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vorlix {
namespace {

using Ids = std::vector<std::int64_t>;

// With the defaults the stack is in cursor mode, at the first id and without looping.
PasteStack stack_of(Ids ids, std::uint64_t cursor = 0, bool remove = false, bool loop = false) {
  PasteStack s;
  s.ids = std::move(ids);
  s.cursor = cursor;
  s.remove_after_paste = remove;
  s.loop_queue = loop;
  return s;
}

// Takes `n` times and lists what came out; -1 for a take that gave nothing.
Ids take_n(PasteStack& s, int n) {
  Ids out;
  for (int i = 0; i < n; ++i) {
    const std::optional<PasteStack::Taken> t = s.take();
    out.push_back(t ? t->id : -1);
  }
  return out;
}

// Cursor mode leaves the ids alone and moves the cursor; remove mode leaves the cursor at 0 and
// changes the ids. With loop, {5, 6, 7} gives 5, 6, 7, 5 and ends at cursor 1, while one take in
// remove mode moves 5 to the back, giving {6, 7, 5}.
TEST(PasteStackTest, TakesByModeAndLoop) {
  struct Case {
    std::string name;
    PasteStack stack;
    int takes;
    Ids taken;
    Ids ids_after;
    std::uint64_t cursor_after;
  };
  const std::vector<Case> cases = {
      {"cursor walks and stops at the end", stack_of({5, 6, 7}), 4, {5, 6, 7, -1}, {5, 6, 7}, 3},
      {"cursor wraps with loop",
       stack_of({5, 6, 7}, 0, false, true),
       4,
       {5, 6, 7, 5},
       {5, 6, 7},
       1},
      {"loop starts over from a cursor left at the end",
       stack_of({5, 6, 7}, 3, false, true),
       1,
       {5},
       {5, 6, 7},
       1},
      {"remove mode takes the front", stack_of({5, 6, 7}, 0, true), 4, {5, 6, 7, -1}, {}, 0},
      {"remove mode with loop rotates", stack_of({5, 6, 7}, 0, true, true), 1, {5}, {6, 7, 5}, 0},
      {"empty stack gives nothing", stack_of({}, 0, false, true), 1, {-1}, {}, 0},
  };
  // Each case is copied, because taking changes the stack and the table is const.
  for (Case c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(take_n(c.stack, c.takes), c.taken);
    EXPECT_EQ(c.stack.ids, c.ids_after);
    EXPECT_EQ(c.stack.cursor, c.cursor_after);
  }
}

TEST(PasteStackTest, NextIdAgreesWithTheTake) {
  for (bool remove : {false, true}) {
    for (bool loop : {false, true}) {
      // Cursor 2 is just past the two ids: cursor mode gives nothing there without loop and starts
      // again at 5 with it.
      for (std::uint64_t cursor : {0u, 1u, 2u}) {
        SCOPED_TRACE(std::to_string(remove) + std::to_string(loop) + std::to_string(cursor));
        PasteStack s = stack_of({5, 6}, cursor, remove, loop);
        // The forecast has to be read before the take, which moves the cursor or the list on.
        const std::optional<std::int64_t> next = s.next_id();
        const std::optional<PasteStack::Taken> taken = s.take();
        EXPECT_EQ(next, taken ? std::optional(taken->id) : std::nullopt);
      }
    }
  }
  EXPECT_EQ(stack_of({}).next_id(), std::nullopt);
}

TEST(PasteStackTest, PutBackUndoesARemoveModeTake) {
  for (bool loop : {false, true}) {
    PasteStack s = stack_of({5, 6, 7}, 0, true, loop);
    // With loop the take has already moved 5 to the back, so it must also be removed from there:
    // inserting it at the front alone would give {5, 6, 7, 5}.
    s.put_back(*s.take());
    EXPECT_EQ(s.ids, (Ids{5, 6, 7})) << loop;
  }
  // A cursor-mode take left the list alone, so there is nothing to put back.
  PasteStack s = stack_of({5, 6, 7});
  s.put_back(*s.take());
  EXPECT_EQ(s.ids, (Ids{5, 6, 7}));
  // The cursor stays where the take left it; put_back does not rewind it.
  EXPECT_EQ(s.cursor, 1u);
}

TEST(PasteStackTest, AddSkipsQueuedAndRepeatedIds) {
  PasteStack s = stack_of({}, 0);
  // The result counts the ids really added: the second 5 is dropped, so three ids give 2.
  EXPECT_EQ(s.add({5, 5, 7}), 2u);
  EXPECT_EQ(s.add({5}), 0u);
  EXPECT_EQ(s.add({8, 7, 9}), 2u);
  EXPECT_EQ(s.ids, (Ids{5, 7, 8, 9}));
}

// The two removals treat the cursor differently. remove() follows the id: with the cursor at 2, on
// 7, taking out 5 moves it to 1, still on 7. remove_ids() keeps the number and only limits it to
// the new length: dropping 5 and 6 from four ids leaves cursor 2, which was on 7 and is now at the
// end.
TEST(PasteStackTest, RemovalsKeepTheCursorMeaningful) {
  struct Case {
    std::string name;
    Ids ids;
    std::uint64_t cursor;
    bool one;  // remove() of the first id, else remove_ids()
    Ids gone;
    Ids ids_after;
    std::uint64_t cursor_after;
  };
  const std::vector<Case> cases = {
      {"remove before the cursor moves it back", {5, 6, 7}, 2, true, {5}, {6, 7}, 1},
      {"remove at the cursor keeps it", {5, 6, 7}, 1, true, {6}, {5, 7}, 1},
      {"remove the last at the cursor clamps", {5, 6, 7}, 2, true, {7}, {5, 6}, 2},
      {"remove after the cursor", {5, 6, 7}, 0, true, {7}, {5, 6}, 0},
      {"remove an unknown id", {5, 6, 7}, 3, true, {9}, {5, 6, 7}, 3},
      {"remove only the first of a repeated id", {5, 6, 5}, 3, true, {5}, {6, 5}, 2},
      {"remove_ids keeps the cursor's number", {5, 6, 7, 8}, 2, false, {5, 6}, {7, 8}, 2},
      {"remove_ids clamps to the new length", {5, 6, 7, 8}, 3, false, {5, 6}, {7, 8}, 2},
      {"remove_ids drops every repeat", {5, 6, 5}, 0, false, {5}, {6}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PasteStack s = stack_of(c.ids, c.cursor);
    if (c.one) {
      s.remove(c.gone.front());
    } else {
      s.remove_ids(c.gone);
    }
    EXPECT_EQ(s.ids, c.ids_after);
    EXPECT_EQ(s.cursor, c.cursor_after);
  }
}

// Ids in the order that the stack lacks are ignored, so 9 disappears, but a repeat within the
// order is kept: {6, 6, 5} on {5, 6, 7} gives {6, 6, 5, 7}. The ids not named follow in their old
// order, each once, so {5, 6, 6, 7} with {7} becomes {7, 5, 6}.
TEST(PasteStackTest, SetOrderPutsGivenIdsFirst) {
  struct Case {
    Ids ids;
    Ids order;
    Ids after;
  };
  const std::vector<Case> cases = {
      {{5, 6, 7}, {7, 9}, {7, 5, 6}},
      {{5, 6, 7}, {6, 6, 5}, {6, 6, 5, 7}},
      {{5, 6, 7}, {}, {5, 6, 7}},
      {{5, 6, 6, 7}, {7}, {7, 5, 6}},
      {{}, {1, 2}, {}},
  };
  for (const Case& c : cases) {
    PasteStack s = stack_of(c.ids, 2);
    s.set_order(c.order);
    EXPECT_EQ(s.ids, c.after);
    // Reordering leaves the cursor's number alone, even for the empty stack, where 2 lies past the
    // end.
    EXPECT_EQ(s.cursor, 2u);
  }
}

TEST(PasteStackTest, RetainExistingAndClear) {
  PasteStack s = stack_of({1, 2, 3, 4}, 4, true, true);
  s.retain_existing([](std::int64_t id) { return id % 2 == 0; });
  EXPECT_EQ(s.ids, (Ids{2, 4}));
  // The cursor was 4, at the end of four ids, and is pulled back to the new length.
  EXPECT_EQ(s.cursor, 2u);
  s.clear();
  EXPECT_TRUE(s.ids.empty());
  EXPECT_EQ(s.cursor, 0u);
  // Clearing empties the queue but keeps the two mode switches.
  EXPECT_TRUE(s.remove_after_paste && s.loop_queue);
}

// Large stacks must not cost a membership scan per id; this runs in no time unless one creeps in.
TEST(PasteStackTest, HandlesLargeStacks) {
  Ids many(100'000);
  for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::int64_t>(i);
  PasteStack s;
  EXPECT_EQ(s.add(many), many.size());
  EXPECT_EQ(s.add(many), 0u);
  Ids reversed(many.rbegin(), many.rend());
  s.set_order(reversed);
  EXPECT_EQ(s.ids.front(), 99'999);
  Ids evens;
  for (std::int64_t id : many) {
    if (id % 2 == 0) evens.push_back(id);
  }
  s.remove_ids(evens);
  EXPECT_EQ(s.ids.size(), 50'000u);
  // Only even ids were removed, so the odd 99,999 that set_order put first is still in front.
  EXPECT_EQ(s.ids.front(), 99'999);
}

}  // namespace
}  // namespace vorlix
