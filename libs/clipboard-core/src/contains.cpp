#include "contains.hpp"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <new>
#include <vector>

#include "foundation/utf8.hpp"

namespace clipboard_core::contains {

namespace {

constexpr std::array<unsigned char, 256> kFold = [] {
  std::array<unsigned char, 256> t{};
  for (int i = 0; i < 256; ++i) {
    t[static_cast<std::size_t>(i)] =
        static_cast<unsigned char>(i >= 'A' && i <= 'Z' ? i - 'A' + 'a' : i);
  }
  return t;
}();

// Well-formed UTF-8 without U+FFFE and U+FFFF, which SQLite reads as U+FFFD: its characters are
// the ones SQLite reads, so a byte-wise match is a match of whole characters.
bool plain(std::string_view s) {
  if (!foundation::utf8::valid(s)) return false;
  for (std::size_t at = s.find('\xEF'); at != std::string_view::npos; at = s.find('\xEF', at + 1)) {
    if (at + 2 < s.size() && s[at + 1] == '\xBF' && (s[at + 2] == '\xBE' || s[at + 2] == '\xBF')) {
      return false;
    }
  }
  return true;
}

// How often a byte is met in the texts people copy, roughly: ASCII letters by their share of
// English text, space, digits and the commonest punctuation above them, other bytes in between.
constexpr std::array<unsigned char, 256> kCommonness = [] {
  std::array<unsigned char, 256> t{};
  for (auto& c : t) c = 40;
  constexpr std::string_view kLettersByShare = "zqxjkvbpygfwmucldrhsnioate";
  for (std::size_t i = 0; i < kLettersByShare.size(); ++i) {
    const auto c = static_cast<std::size_t>(kLettersByShare[i]);
    t[c] = t[c - 'a' + 'A'] = static_cast<unsigned char>(10 + 4 * i);
  }
  for (char c : std::string_view("\n.,-/:_=\"0123456789")) {
    t[static_cast<unsigned char>(c)] = 100;
  }
  t[' '] = 127;
  // A lead byte of UTF-8 is shared by a whole script; the byte after it tells more.
  for (std::size_t c = 0xC0; c < 0x100; ++c) t[c] = 60;
  return t;
}();

// Whether `value` holds `word` byte by byte, ASCII letters in either case. Places of the word's
// least common byte are looked for first: a word of common letters would otherwise stop at
// every place of its first one.
bool bytes_contain(std::string_view value, std::string_view word) {
  if (word.size() > value.size()) return false;
  const auto* w = reinterpret_cast<const unsigned char*>(word.data());
  std::size_t anchor = 0;
  for (std::size_t i = 1; i < word.size(); ++i) {
    if (kCommonness[w[i]] < kCommonness[w[anchor]]) anchor = i;
  }
  const char lower = static_cast<char>(kFold[w[anchor]]);
  const char upper = lower >= 'a' && lower <= 'z' ? static_cast<char>(lower - 'a' + 'A') : lower;
  // A match starts before `end`, so its anchor byte lies in [first, last).
  const char* const first = value.data() + anchor;
  const char* const last = value.data() + (value.size() - word.size() + 1) + anchor;
  auto find = [&](const char* from, char c) {
    return from < last ? static_cast<const char*>(
                             std::memchr(from, c, static_cast<std::size_t>(last - from)))
                       : nullptr;
  };
  const char* next_lower = find(first, lower);
  const char* next_upper = upper == lower ? nullptr : find(first, upper);
  while (next_lower != nullptr || next_upper != nullptr) {
    const char* at = next_upper == nullptr                              ? next_lower
                     : next_lower == nullptr || next_upper < next_lower ? next_upper
                                                                        : next_lower;
    const auto* v = reinterpret_cast<const unsigned char*>(at - anchor);
    // The last byte first: a place of the anchor inside a common longer word ends there.
    const std::size_t end = word.size() - 1;
    if (kFold[v[end]] == kFold[w[end]]) {
      std::size_t k = 0;
      while (k < end && kFold[v[k]] == kFold[w[k]]) ++k;
      if (k == end) return true;
    }
    if (at == next_lower) next_lower = find(at + 1, lower);
    if (at == next_upper) next_upper = find(at + 1, upper);
  }
  return false;
}

// The characters of `s` as SQLite's own reader takes them: a lead byte with every continuation
// byte after it, whatever their number, is one character (U+FFFD when the value is below 0x80, a
// surrogate, U+FFFE or U+FFFF); any other byte is the character of its value.
std::vector<std::uint32_t> sqlite_chars(std::string_view s) {
  static constexpr unsigned char kTrans1[] = {
      0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c,
      0x0d, 0x0e, 0x0f, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19,
      0x1a, 0x1b, 0x1c, 0x1d, 0x1e, 0x1f, 0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06,
      0x07, 0x08, 0x09, 0x0a, 0x0b, 0x0c, 0x0d, 0x0e, 0x0f, 0x00, 0x01, 0x02, 0x03,
      0x04, 0x05, 0x06, 0x07, 0x00, 0x01, 0x02, 0x03, 0x00, 0x01, 0x00, 0x00};
  std::vector<std::uint32_t> out;
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  std::size_t i = 0;
  while (i < s.size()) {
    std::uint32_t c = p[i++];
    if (c >= 0xC0) {
      c = kTrans1[c - 0xC0];
      while (i < s.size() && (p[i] & 0xC0) == 0x80) c = (c << 6) + (0x3F & p[i++]);
      if (c < 0x80 || (c & 0xFFFFF800) == 0xD800 || (c & 0xFFFFFFFE) == 0xFFFE) c = 0xFFFD;
    }
    out.push_back(c);
  }
  return out;
}

bool chars_contain(std::string_view value, std::string_view word) {
  const std::vector<std::uint32_t> v = sqlite_chars(value);
  const std::vector<std::uint32_t> w = sqlite_chars(word);
  auto same = [](std::uint32_t a, std::uint32_t b) {
    return a == b || (a < 0x80 && b < 0x80 && kFold[a] == kFold[b]);
  };
  for (std::size_t i = 0; i + w.size() <= v.size(); ++i) {
    std::size_t k = 0;
    while (k < w.size() && same(v[i + k], w[k])) ++k;
    if (k == w.size()) return true;
  }
  return false;
}

// Whether LIKE matches blobs in this SQLite (see register_function).
std::atomic<bool> g_blobs_match{false};

// The text `value` of `bytes` bytes, read as LIKE reads it: up to its first NUL character. A
// text with none holds the word; a text where the word is missing misses it before a NUL too.
bool text_contains(const char* value, std::size_t bytes, std::string_view word) {
  if (!like_contains(std::string_view(value, bytes), word)) return false;
  const void* nul = std::memchr(value, '\0', bytes);
  if (nul == nullptr) return true;
  return like_contains(
      std::string_view(value, static_cast<std::size_t>(static_cast<const char*>(nul) - value)),
      word);
}

void contains_function(sqlite3_context* ctx, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) {
    sqlite3_result_null(ctx);
    return;
  }
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB && sqlite3_user_data(ctx) == nullptr) {
    sqlite3_result_int(ctx, 0);
    return;
  }
  const auto* value = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const auto* word = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
  if (value == nullptr || word == nullptr) {
    sqlite3_result_error_nomem(ctx);
    return;
  }
  const std::string_view w(word, static_cast<std::size_t>(sqlite3_value_bytes(argv[1])));
  if (w.find('\0') != std::string_view::npos) {
    sqlite3_result_error(ctx, "vorlix_contains: the word holds a NUL character", -1);
    return;
  }
  const auto bytes = static_cast<std::size_t>(sqlite3_value_bytes(argv[0]));
  sqlite3_result_int(ctx, text_contains(value, bytes, w) ? 1 : 0);
}

}  // namespace

bool like_contains(std::string_view value, std::string_view word) {
  if (word.empty()) return true;
  // An ASCII byte is a character of its own however the bytes around it read, so an ASCII word
  // is found byte by byte in any value.
  const bool ascii_word = std::all_of(word.begin(), word.end(),
                                      [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii_word || (plain(value) && plain(word))) return bytes_contain(value, word);
  return chars_contain(value, word);
}

bool column_contains(sqlite3_stmt* st, int column, std::string_view word) {
  const int type = sqlite3_column_type(st, column);
  if (type == SQLITE_NULL) return false;
  if (type == SQLITE_BLOB && !g_blobs_match.load(std::memory_order_relaxed)) return false;
  const auto* value = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
  if (value == nullptr) throw std::bad_alloc();
  return text_contains(value, static_cast<std::size_t>(sqlite3_column_bytes(st, column)), word);
}

bool register_function(sqlite3* db) {
  // Whether LIKE matches blobs in this SQLite: it does not when built with
  // SQLITE_LIKE_DOESNT_MATCH_BLOBS, as Debian builds it.
  bool blobs = false;
  {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT x'61' LIKE 'a'", -1, &st, nullptr) == SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      blobs = sqlite3_column_int(st, 0) != 0;
    }
    sqlite3_finalize(st);
  }
  g_blobs_match.store(blobs, std::memory_order_relaxed);
  // The user data only says whether blobs match; it is never read through.
  static int matches_blobs = 1;
  const int rc = sqlite3_create_function_v2(
      db, "vorlix_contains", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
      blobs ? &matches_blobs : nullptr, contains_function, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK;
}

}  // namespace clipboard_core::contains
