#include "clipboard_core/fuzzy.hpp"

#include <string.h>  // memmem

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>
#include <memory>
#include <string>

#include "foundation/unicode.hpp"
#include "foundation/utf8.hpp"

namespace clipboard_core {
namespace {

namespace utf8 = foundation::utf8;
namespace unicode = foundation::unicode;
using namespace fuzzy;

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

// ---- character properties, with the ASCII range answered inline --------------------------

constexpr bool ascii_upper(char32_t c) {
  return c >= 'A' && c <= 'Z';
}
constexpr bool ascii_lower(char32_t c) {
  return c >= 'a' && c <= 'z';
}
constexpr bool ascii_alnum(char32_t c) {
  return ascii_upper(c) || ascii_lower(c) || (c >= '0' && c <= '9');
}
constexpr char32_t ascii_to_lower(char32_t c) {
  return ascii_upper(c) ? c + ('a' - 'A') : c;
}

bool eight_ascii(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  return (word & 0x8080808080808080u) == 0;
}

bool all_ascii(std::string_view s) {
  std::size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    if (!eight_ascii(s.data() + i)) return false;
  }
  for (; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  }
  return true;
}

bool contains(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return true;
  // glibc's memmem is linear in the haystack (two-way algorithm for long needles), so a long
  // query against a huge text cannot go quadratic.
  return memmem(haystack.data(), haystack.size(), needle.data(), needle.size()) != nullptr;
}

// ---- non-ASCII characters -------------------------------------------------------------------

// Without context the full lowercase mapping works character by character; the one exception in
// the root locale is the capital sigma (final or not), which callers treat separately.
constexpr char32_t kCapitalSigma = 0x03A3;
constexpr char32_t kSeveral = 0xFFFFFFFF;  // the character lowercases to more than one

// Properties of an unchanged character that decide word starts.
enum : std::uint8_t { kAlnum = 1, kLowerCase = 2, kUpperCase = 4 };

struct CharInfo {
  char32_t lower;  // or kSeveral
  std::uint8_t flags;
};

constexpr std::uint8_t ascii_flags(char32_t c) {
  return static_cast<std::uint8_t>((ascii_alnum(c) ? kAlnum : 0) |
                                   (ascii_lower(c) ? kLowerCase : 0) |
                                   (ascii_upper(c) ? kUpperCase : 0));
}

constexpr std::array<std::uint8_t, 128> kAsciiFlags = [] {
  std::array<std::uint8_t, 128> t{};
  for (char32_t c = 0; c < 128; ++c) t[c] = ascii_flags(c);
  return t;
}();

CharInfo unicode_info(char32_t c) {
  std::string one;
  utf8::append(one, c);
  const std::string lower = unicode::to_lower(one);
  std::size_t i = 0;
  CharInfo info{lower.empty() ? kSeveral : utf8::next(lower, i), 0};
  if (i != lower.size()) info.lower = kSeveral;
  if (unicode::is_alphabetic(c) || unicode::is_numeric(c)) info.flags |= kAlnum;
  if (unicode::is_lowercase(c)) info.flags |= kLowerCase;
  if (unicode::is_uppercase(c)) info.flags |= kUpperCase;
  return info;
}

struct InfoCacheEntry {
  char32_t key = kSeveral;  // never a decoded character, so empty slots never hit
  CharInfo info{};
};

// Direct-mapped: texts use few distinct non-ASCII characters, and a miss costs one mapping.
thread_local std::array<InfoCacheEntry, 1024> tl_info_cache;

CharInfo char_info(char32_t c) {
  if (c < 0x80) return {ascii_to_lower(c), kAsciiFlags[c]};
  InfoCacheEntry& e = tl_info_cache[c % tl_info_cache.size()];
  if (e.key != c) e = {c, unicode_info(c)};
  return e.info;
}

// ---- the two views of a text ---------------------------------------------------------------

// Plain ASCII: the character index is the byte index and lowercasing is arithmetic, so nothing
// needs decoding or copying for the matching itself.
class AsciiText {
 public:
  explicit AsciiText(std::string_view s) : s_(s) {}
  std::size_t size() const { return s_.size(); }
  char32_t lower(std::size_t j) const { return ascii_to_lower(at(j)); }
  // First index at or after `from` whose lowercase character is `c`, else size().
  std::size_t find(char32_t c, std::size_t from) const {
    const std::size_t n = s_.size();
    if (from >= n || c >= 0x80) return n;
    if (!ascii_lower(c)) {
      const void* hit = std::memchr(s_.data() + from, static_cast<int>(c), n - from);
      return hit ? static_cast<std::size_t>(static_cast<const char*>(hit) - s_.data()) : n;
    }
    // Setting bit 5 lowercases A-Z and leaves c itself unchanged, so a byte matches exactly when
    // it is c or its capital. Eight bytes at a time: the lowest flagged byte of the zero-byte
    // test is always a true match.
    if constexpr (std::endian::native == std::endian::little) {
      constexpr std::uint64_t kOnes = 0x0101010101010101u;
      const std::uint64_t pattern = kOnes * c;
      for (; from + 8 <= n; from += 8) {
        std::uint64_t word;
        std::memcpy(&word, s_.data() + from, 8);
        const std::uint64_t x = (word | (kOnes * 0x20)) ^ pattern;
        const std::uint64_t zero = (x - kOnes) & ~x & (kOnes * 0x80);
        if (zero != 0) return from + static_cast<std::size_t>(std::countr_zero(zero) / 8);
      }
    }
    while (from < n && (static_cast<unsigned char>(s_[from]) | 0x20u) != c) ++from;
    return from;
  }
  bool word_start(std::size_t j) const {
    if (j == 0) return true;
    char32_t before = at(j - 1);
    return !ascii_alnum(before) || (ascii_lower(before) && ascii_upper(at(j)));
  }

 private:
  char32_t at(std::size_t j) const { return static_cast<unsigned char>(s_[j]); }
  std::string_view s_;
};

// Anything else: the lowercase characters of the text, and the properties of its unchanged
// characters, one each per character.
class WideText {
 public:
  WideText(const char32_t* lower, const std::uint8_t* flags, std::size_t size)
      : lower_(lower), flags_(flags), size_(size) {}
  std::size_t size() const { return size_; }
  char32_t lower(std::size_t j) const { return lower_[j]; }
  std::size_t find(char32_t c, std::size_t from) const {
    while (from < size_ && lower_[from] != c) ++from;
    return from;
  }
  bool word_start(std::size_t j) const {
    if (j == 0) return true;
    const std::uint8_t before = flags_[j - 1];
    return !(before & kAlnum) || ((before & kLowerCase) && (flags_[j] & kUpperCase));
  }

 private:
  const char32_t* lower_;
  const std::uint8_t* flags_;
  std::size_t size_;
};

// ---- placing and scoring ---------------------------------------------------------------------

// Each query character at the first place at or after the previous one.
template <class Text>
bool match_greedy(const std::vector<char32_t>& query, const Text& text,
                  std::vector<std::size_t>& out) {
  out.clear();
  const std::size_t n = text.size();
  std::size_t s = 0;
  for (char32_t c : query) {
    s = text.find(c, s);
    if (s >= n) return false;
    out.push_back(s++);
  }
  return true;
}

// Like match_greedy, but a word start shortly after the first candidate is taken instead of it,
// unless the first candidate continues a run. A word start beyond the window leaves the choice
// at the first candidate, so nothing past the window is looked at and the pass stays linear in
// the text.
template <class Text>
bool match_preferring_word_starts(const std::vector<char32_t>& query, const Text& text,
                                  std::vector<std::size_t>& out) {
  out.clear();
  const std::size_t n = text.size();
  std::size_t s = 0;
  std::size_t previous = kNone;
  for (char32_t c : query) {
    const std::size_t first = text.find(c, s);
    if (first >= n) return false;
    std::size_t chosen = kNone;
    if (previous != kNone && first == previous + 1) {
      chosen = first;
    } else {
      const std::size_t end = std::min(n, first + kWordStartWindow);
      for (std::size_t j = first; j < end; ++j) {
        if (text.lower(j) == c && text.word_start(j)) {
          chosen = j;
          break;
        }
      }
    }
    if (chosen == kNone) chosen = first;
    out.push_back(chosen);
    previous = chosen;
    s = chosen + 1;
  }
  return true;
}

template <class Text>
std::int64_t position_score(const std::vector<std::size_t>& positions, const Text& text) {
  std::int64_t score = 0;
  for (std::size_t k = 0; k < positions.size(); ++k) {
    const std::size_t p = positions[k];
    score += text.word_start(p) ? kWordStartBonus : kPlainBonus;
    if (k == 0) {
      score -= static_cast<std::int64_t>(std::min<std::size_t>(p, kMaxLeadPenalty));
    } else if (p == positions[k - 1] + 1) {
      score += kAdjacentBonus;
    } else {
      score -= static_cast<std::int64_t>(
          std::min<std::size_t>(p - positions[k - 1] - 1, kMaxGapPenalty));
    }
  }
  return score;
}

// ---- per-thread working storage ------------------------------------------------------------

// The store scores thousands of texts against one query per keystroke; keeping the query's
// preparation and the text buffers between calls avoids redoing and reallocating them.
// Uninitialised storage kept between calls.
template <class T>
class Buffer {
 public:
  // Room for at least `n` elements; earlier contents are not kept.
  T* room(std::size_t n) {
    if (n > capacity_) {
      capacity_ = std::max(n, 2 * capacity_);
      data_ = std::make_unique_for_overwrite<T[]>(capacity_);
    }
    return data_.get();
  }
  std::size_t capacity() const { return capacity_; }
  void release() {
    data_.reset();
    capacity_ = 0;
  }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t capacity_ = 0;
};

struct Scratch {
  // The last query, as given, and what was derived from it.
  std::string raw_query;
  bool query_ready = false;
  std::string normalised;             // trimmed and lowercased; inner white space kept
  std::string spaced;                 // " " + normalised
  std::vector<char32_t> query_chars;  // normalised without white space
  std::vector<char32_t> normalised_chars;
  // border[k]: length of the longest proper prefix of normalised_chars[0..k] that also ends it
  std::vector<std::size_t> border;

  std::string lower_text;
  Buffer<char32_t> lower_chars;
  Buffer<std::uint8_t> flags;
  std::vector<std::size_t> greedy;  // placement without the word-start preference
};

thread_local Scratch tl_scratch;

// Buffers grown by one huge text are given back rather than kept for the thread's lifetime.
class ScratchTrim {
 public:
  explicit ScratchTrim(Scratch& s) : s_(s) {}
  ~ScratchTrim() {
    constexpr std::size_t kKeep = 1 << 16;
    if (s_.lower_text.capacity() > 4 * kKeep) std::string().swap(s_.lower_text);
    if (s_.flags.capacity() > kKeep) s_.flags.release();
    if (s_.lower_chars.capacity() > kKeep) s_.lower_chars.release();
    if (s_.greedy.capacity() > kKeep) std::vector<std::size_t>().swap(s_.greedy);
    if (s_.raw_query.capacity() > 4 * kKeep) {
      s_.query_ready = false;
      std::string().swap(s_.raw_query);
      std::string().swap(s_.normalised);
      std::string().swap(s_.spaced);
      std::vector<char32_t>().swap(s_.query_chars);
      std::vector<char32_t>().swap(s_.normalised_chars);
      std::vector<std::size_t>().swap(s_.border);
    }
  }
  ScratchTrim(const ScratchTrim&) = delete;
  ScratchTrim& operator=(const ScratchTrim&) = delete;

 private:
  Scratch& s_;
};

std::string lowercase(std::string_view s) {
  if (all_ascii(s)) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(ascii_to_lower(static_cast<unsigned char>(c)));
    return out;
  }
  return unicode::to_lower(s);
}

void prepare_query(Scratch& scratch, std::string_view query) {
  if (scratch.query_ready && scratch.raw_query == query) return;
  scratch.query_ready = false;
  scratch.raw_query.assign(query);
  scratch.normalised = lowercase(utf8::trim(query));
  scratch.spaced.assign(1, ' ');
  scratch.spaced += scratch.normalised;
  scratch.query_chars.clear();
  scratch.normalised_chars.clear();
  const std::string_view q = scratch.normalised;
  for (std::size_t i = 0; i < q.size();) {
    char32_t c = utf8::next(q, i);
    scratch.normalised_chars.push_back(c);
    if (!utf8::is_white_space(c)) scratch.query_chars.push_back(c);
  }
  const std::vector<char32_t>& p = scratch.normalised_chars;
  scratch.border.assign(p.size(), 0);
  for (std::size_t i = 1, k = 0; i < p.size(); ++i) {
    while (k > 0 && p[i] != p[k]) k = scratch.border[k - 1];
    if (p[i] == p[k]) ++k;
    scratch.border[i] = k;
  }
  scratch.query_ready = true;
}

// Bonus for the normalised query (inner white space kept) found whole in the lowercase text:
// at its start, after a space, or anywhere; only the first that applies counts.
int ascii_substring_bonus(const Scratch& scratch, std::string_view lower_text) {
  const std::string_view q = scratch.normalised;
  if (lower_text.starts_with(q)) return kPrefixBonus;
  if (!contains(lower_text, q)) return 0;
  return contains(lower_text, scratch.spaced) ? kWordPrefixBonus : kSubstringBonus;
}

// The same over decoded characters, by one Knuth-Morris-Pratt pass (linear in the text) that
// looks at every occurrence until one at the start or after a space settles the answer.
int wide_substring_bonus(const Scratch& scratch, const char32_t* text, std::size_t n) {
  const std::vector<char32_t>& q = scratch.normalised_chars;
  const std::vector<std::size_t>& border = scratch.border;
  const std::size_t m = q.size();
  bool found = false;
  std::size_t k = 0;  // characters of q matched so far
  for (std::size_t i = 0; i < n; ++i) {
    while (k > 0 && text[i] != q[k]) k = border[k - 1];
    if (text[i] == q[k]) ++k;
    if (k == m) {
      const std::size_t start = i + 1 - m;
      if (start == 0) return kPrefixBonus;
      if (text[start - 1] == U' ') return kWordPrefixBonus;
      found = true;
      k = border[k - 1];
    }
  }
  return found ? kSubstringBonus : 0;
}

// Scores a text on which the greedy placement succeeded.
template <class Text>
FuzzyMatch score_match(const Scratch& scratch, const Text& text, std::size_t char_count,
                       int substring_bonus, const std::vector<std::size_t>& greedy) {
  std::vector<std::size_t> chosen;
  chosen.reserve(scratch.query_chars.size());
  if (!match_preferring_word_starts(scratch.query_chars, text, chosen)) {
    // Jumping to word starts used up characters that later query characters needed.
    chosen.assign(greedy.begin(), greedy.end());
  }

  std::int64_t score = position_score(chosen, text) + substring_bonus;
  score -= static_cast<std::int64_t>(
      std::min<std::size_t>(char_count / kLengthPenaltyStep, kMaxLengthPenalty));

  // Only a text of tens of millions of characters could leave the 32-bit range.
  score = std::clamp<std::int64_t>(score, std::numeric_limits<std::int32_t>::min(),
                                   std::numeric_limits<std::int32_t>::max());
  FuzzyMatch match;
  match.positions = std::move(chosen);
  match.score = static_cast<std::int32_t>(score);
  return match;
}

std::optional<FuzzyMatch> match_ascii(Scratch& scratch, std::string_view text) {
  const AsciiText view(text);
  // Choices made while preferring word starts never lie before the greedy ones, so when the
  // greedy pass fails nothing can match; it doubles as the cheap rejection of most texts.
  if (!match_greedy(scratch.query_chars, view, scratch.greedy)) return std::nullopt;
  scratch.lower_text.assign(text);
  for (char& c : scratch.lower_text) {
    c = static_cast<char>(ascii_to_lower(static_cast<unsigned char>(c)));
  }
  return score_match(scratch, view, text.size(), ascii_substring_bonus(scratch, scratch.lower_text),
                     scratch.greedy);
}

// Positions in the lowercase form would not line up with the text: only a plain substring test
// of the query, lowercased as given, is made.
std::optional<FuzzyMatch> simple_match(std::string_view lower_text, std::string_view query) {
  if (!contains(lower_text, lowercase(query))) return std::nullopt;
  FuzzyMatch match;
  match.score = kSimpleMatchScore;
  return match;
}

std::optional<FuzzyMatch> match_wide(Scratch& scratch, std::string_view query,
                                     std::string_view text) {
  // A character takes at least one byte, so as many entries as bytes always suffice.
  char32_t* const lower = scratch.lower_chars.room(text.size());
  std::uint8_t* const flags = scratch.flags.room(text.size());
  std::size_t n = 0;
  bool grows = false;  // some character lowercases to several
  bool sigma = false;  // a capital sigma, whose lowercase depends on its neighbours
  std::size_t i = 0;
  while (i < text.size()) {
    if (i + 8 <= text.size() && eight_ascii(text.data() + i)) {
      // Eight ASCII bytes at once: the common case even in texts with some non-ASCII words.
      for (std::size_t k = 0; k < 8; ++k) {
        const auto byte = static_cast<unsigned char>(text[i + k]);
        lower[n + k] = ascii_to_lower(byte);
        flags[n + k] = kAsciiFlags[byte];
      }
      i += 8;
      n += 8;
    } else if (const auto byte = static_cast<unsigned char>(text[i]); byte < 0x80) {
      lower[n] = ascii_to_lower(byte);
      flags[n] = kAsciiFlags[byte];
      ++i;
      ++n;
    } else {
      const char32_t c = utf8::next(text, i);
      const CharInfo info = char_info(c);
      grows |= info.lower == kSeveral;
      sigma |= c == kCapitalSigma;
      lower[n] = info.lower;
      flags[n] = info.flags;
      ++n;
    }
  }

  if (grows) return simple_match(unicode::to_lower(text), query);
  if (sigma) {
    scratch.lower_text = unicode::to_lower(text);
    const std::string_view lower_text = scratch.lower_text;
    std::size_t m = 0;
    for (std::size_t i = 0; i < lower_text.size() && m <= n; ++m) {
      const char32_t l = utf8::next(lower_text, i);
      if (m < n) lower[m] = l;
    }
    if (m != n) return simple_match(lower_text, query);
  }

  const WideText view(lower, flags, n);
  if (!match_greedy(scratch.query_chars, view, scratch.greedy)) return std::nullopt;
  return score_match(scratch, view, n, wide_substring_bonus(scratch, lower, n), scratch.greedy);
}

}  // namespace

std::optional<FuzzyMatch> fuzzy_match(std::string_view query, std::string_view text) {
  Scratch& scratch = tl_scratch;
  ScratchTrim trim(scratch);

  prepare_query(scratch, query);
  if (scratch.query_chars.empty()) return FuzzyMatch{};

  if (all_ascii(text)) {
    // An ASCII text lowercases to ASCII, so a query character beyond it cannot be placed.
    for (char32_t c : scratch.query_chars) {
      if (c >= 0x80) return std::nullopt;
    }
    return match_ascii(scratch, text);
  }
  return match_wide(scratch, query, text);
}

}  // namespace clipboard_core
