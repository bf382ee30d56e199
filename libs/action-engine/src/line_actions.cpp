#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "actions.hpp"
#include "case_map.hpp"
#include "foundation/error.hpp"
#include "foundation/utf8.hpp"
#include "lines.hpp"

namespace action_engine::detail {

std::string trim_lines(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  for (std::string_view& line : lines) line = foundation::utf8::trim(line);
  return std::string(foundation::utf8::trim(join_lines(lines)));
}

std::string drop_empty_lines(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  std::erase_if(lines, [](std::string_view l) { return foundation::utf8::is_blank(l); });
  return join_lines(lines);
}

namespace {

// Eight bytes of a key from `from` on as a big-endian number, zero-padded: when two such
// numbers differ they order the keys as a byte-wise comparison would.
std::uint64_t key_bytes(std::string_view key, std::size_t from) {
  std::uint64_t p = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    p <<= 8;
    if (i < key.size()) p |= static_cast<unsigned char>(key[i]);
  }
  return p;
}

}  // namespace

std::string sort_lines(std::string_view text) {
  std::vector<std::string_view> lines = split_lines(text);
  // Case mapping never touches "\r" or "\n" and a line end stops the final-sigma context, so
  // lowering the whole text at once gives every line's own key, line for line.
  std::string lowered = to_lower(text);
  std::vector<std::string_view> keys = split_lines(lowered);
  if (keys.size() != lines.size()) foundation::fatal("sort_lines: case mapping changed the lines");
  // The first sixteen bytes of each key travel with it, so that most comparisons need neither
  // the key itself nor a memcmp.
  struct Entry {
    std::uint64_t head;
    std::uint64_t next;
    std::size_t line;
  };
  std::vector<Entry> entries;
  entries.reserve(lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    entries.push_back({key_bytes(keys[i], 0), key_bytes(keys[i], 8), i});
  }
  // Keys compare byte-wise (unsigned), which for UTF-8 is code point order; equal keys keep
  // their input order.
  std::sort(entries.begin(), entries.end(), [&keys](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    if (a.next != b.next) return a.next < b.next;
    // Equal in their first sixteen bytes: the rest decides, and a key that ends within them is
    // a prefix of the other.
    std::string_view ka = keys[a.line];
    std::string_view kb = keys[b.line];
    if (ka.size() > 16 && kb.size() > 16) {
      int c = ka.substr(16).compare(kb.substr(16));
      if (c != 0) return c < 0;
    } else if (ka.size() != kb.size()) {
      return ka.size() < kb.size();
    }
    return a.line < b.line;
  });
  std::vector<std::string_view> sorted;
  sorted.reserve(lines.size());
  for (const Entry& e : entries) sorted.push_back(lines[e.line]);
  return join_lines(sorted);
}

std::string unique_lines(std::string_view text) {
  // An open-addressing set of the lines kept so far: a slot holds the top bits of the line's
  // hash above the line's byte offset plus one (0 is an empty slot); 40 bits of offset cover
  // any text in memory. Working straight on the text keeps the memory small, and each line's
  // slot is fetched from memory a few lines ahead, while earlier lines are looked up, since on
  // large texts waiting for those random reads is most of the time.
  constexpr int kOffsetBits = 40;
  constexpr std::uint64_t kOffsetMask = (std::uint64_t{1} << kOffsetBits) - 1;
  constexpr std::size_t kAhead = 16;
  const auto lines = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1;
  const std::size_t capacity = std::bit_ceil(std::max<std::size_t>(16, lines + lines / 2));
  std::vector<std::uint64_t> slots(capacity, 0);
  const std::hash<std::string_view> hash;
  std::string out;
  out.reserve(text.size());
  bool first = true;

  struct Pending {
    std::string_view line;
    std::size_t start;
    std::uint64_t hash;
  };
  std::array<Pending, kAhead> ahead{};
  std::size_t queued = 0;  // lines read so far; the last min(queued, kAhead) wait in `ahead`

  auto keep_if_new = [&](const Pending& p) {
    const std::uint64_t tag = p.hash & ~kOffsetMask;
    std::size_t slot = p.hash & (capacity - 1);
    for (; slots[slot] != 0; slot = (slot + 1) & (capacity - 1)) {
      const std::uint64_t s = slots[slot];
      if ((s & ~kOffsetMask) == tag && line_at(text, (s & kOffsetMask) - 1).line == p.line) {
        return;
      }
    }
    slots[slot] = tag | (p.start + 1);
    if (!first) out += '\n';
    out += p.line;
    first = false;
  };

  for_each_line(text, [&](std::string_view line, std::size_t start) {
    Pending& p = ahead[queued % kAhead];
    if (queued >= kAhead) keep_if_new(p);
    p = {line, start, hash(line)};
    __builtin_prefetch(&slots[p.hash & (capacity - 1)]);
    // Halfway through the wait, a repeat's earlier copy is fetched too.
    if (queued >= kAhead / 2) {
      const Pending& half = ahead[(queued - kAhead / 2) % kAhead];
      const std::uint64_t s = slots[half.hash & (capacity - 1)];
      if (s != 0 && (s & ~kOffsetMask) == (half.hash & ~kOffsetMask)) {
        __builtin_prefetch(text.data() + (s & kOffsetMask) - 1);
      }
    }
    ++queued;
  });
  for (std::size_t i = queued > kAhead ? queued - kAhead : 0; i < queued; ++i) {
    keep_if_new(ahead[i % kAhead]);
  }
  return out;
}

}  // namespace action_engine::detail
