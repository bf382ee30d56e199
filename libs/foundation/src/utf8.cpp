/*
 * Validates, repairs, counts, encodes and trims UTF-8 text held in byte strings. Reading rests on
 * decode, which turns the bytes at a position into a code point and a length; malformed input
 * still yields a length of at least 1, so scanning loops advance or stop. The longer scans skip
 * eight ASCII bytes at a time, then fall back to single bytes and to decode. No state is kept
 * between calls.
 */
#include "foundation/utf8.hpp"

#include <cstring>

namespace foundation::utf8 {
namespace {

constexpr char32_t kReplacement = 0xFFFD;
constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD";

struct Decoded {
  char32_t cp;
  std::size_t len;  // bytes consumed: the sequence, or its maximal invalid subpart
  bool ok;
};

// Decodes at p[0..avail). Each byte range follows the table of well-formed sequences, so overlongs,
// surrogates and values above U+10FFFF stop at the first byte that cannot continue them.
inline Decoded decode(const unsigned char* p, std::size_t avail) {
  // Read before avail is looked at, so callers must pass at least one byte.
  const unsigned b0 = p[0];
  if (b0 < 0x80) return {b0, 1, true};
  std::size_t need;
  unsigned lo = 0x80;
  unsigned hi = 0xBF;
  char32_t v;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1;
    v = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2;
    v = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;
    if (b0 == 0xED) hi = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3;
    v = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;
    if (b0 == 0xF4) hi = 0x8F;
  } else {
    return {kReplacement, 1, false};
  }
  for (std::size_t i = 1; i <= need; ++i) {
    // Both failures return i, the number of bytes accepted so far: E2 82 at the end of input gives
    // 2, and E2 82 followed by '(' also gives 2, leaving '(' to be decoded by itself.
    if (i >= avail) return {kReplacement, i, false};
    const unsigned b = p[i];
    if (b < lo || b > hi) return {kReplacement, i, false};
    // The narrowed range applies to the second byte only; later bytes take the full 80..BF.
    lo = 0x80;
    hi = 0xBF;
    // For E2 82 AC, v goes 0x02, 0x82, 0x20AC.
    v = (v << 6) | (b & 0x3F);
  }
  return {v, need + 1, true};
}

// The caller must guarantee eight readable bytes. memcpy keeps the load legal at any alignment,
// and the mask tests the top bit of each byte, so byte order does not matter.
inline bool ascii8(const unsigned char* p) {
  std::uint64_t w;
  std::memcpy(&w, p, sizeof w);
  return (w & 0x8080808080808080ULL) == 0;
}

inline const unsigned char* bytes(std::string_view s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Offset of the first invalid sequence, or s.size().
std::size_t first_invalid(std::string_view s) {
  const unsigned char* p = bytes(s);
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n) {
    if (i + 8 <= n && ascii8(p + i)) {
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Decoded d = decode(p + i, n - i);
    if (!d.ok) return i;
    i += d.len;
  }
  return n;
}

}  // namespace

bool valid(std::string_view s) {
  return first_invalid(s) == s.size();
}

std::string lossy(std::string_view s) {
  // Valid input returns as a plain copy. Otherwise the loop resumes at the first bad byte with run
  // still 0, so the first flush copies the valid prefix.
  std::size_t i = first_invalid(s);
  if (i == s.size()) return std::string(s);
  std::string out;
  out.reserve(s.size() + s.size() / 8 + 3);
  const unsigned char* p = bytes(s);
  const std::size_t n = s.size();
  std::size_t run = 0;  // start of the valid bytes not yet copied
  while (i < n) {
    if (i + 8 <= n && ascii8(p + i)) {
      i += 8;
      continue;
    }
    if (p[i] < 0x80) {
      ++i;
      continue;
    }
    const Decoded d = decode(p + i, n - i);
    if (!d.ok) {
      out.append(s.data() + run, i - run);
      out.append(kReplacementUtf8, 3);
      run = i + d.len;
    }
    i += d.len;
  }
  out.append(s.data() + run, n - run);
  return out;
}

// An invalid subpart counts as one, like the single U+FFFD that lossy writes for it: E2 82 '('
// counts 2.
std::size_t count(std::string_view s) {
  const unsigned char* p = bytes(s);
  const std::size_t n = s.size();
  std::size_t i = 0;
  std::size_t c = 0;
  while (i < n) {
    if (i + 8 <= n && ascii8(p + i)) {
      i += 8;
      c += 8;
      continue;
    }
    i += p[i] < 0x80 ? 1 : decode(p + i, n - i).len;
    ++c;
  }
  return c;
}

// i must be below s.size(), since decode reads a byte unconditionally. On a malformed sequence i
// still moves forward and U+FFFD is returned, which a caller cannot tell from a real U+FFFD.
char32_t next(std::string_view s, std::size_t& i) {
  const Decoded d = decode(bytes(s) + i, s.size() - i);
  i += d.len;
  return d.cp;
}

void append(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
    return;
  }
  // Done before the length is chosen, so a surrogate or too large value is written as the three
  // bytes of U+FFFD.
  if ((cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) cp = kReplacement;
  char buf[4];
  std::size_t len;
  if (cp < 0x800) {
    buf[0] = static_cast<char>(0xC0 | (cp >> 6));
    len = 2;
  } else if (cp < 0x10000) {
    buf[0] = static_cast<char>(0xE0 | (cp >> 12));
    buf[1] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    len = 3;
  } else {
    buf[0] = static_cast<char>(0xF0 | (cp >> 18));
    buf[1] = static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    buf[2] = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    len = 4;
  }
  buf[len - 1] = static_cast<char>(0x80 | (cp & 0x3F));
  out.append(buf, len);
}

std::size_t byte_offset(std::string_view s, std::size_t n) {
  const unsigned char* p = bytes(s);
  const std::size_t size = s.size();
  std::size_t i = 0;
  while (n > 0 && i < size) {
    // A block uses up eight code points, so it may be taken only while at least eight are still
    // wanted.
    if (n >= 8 && i + 8 <= size && ascii8(p + i)) {
      i += 8;
      n -= 8;
      continue;
    }
    i += p[i] < 0x80 ? 1 : decode(p + i, size - i).len;
    --n;
  }
  return i;
}

bool is_white_space(char32_t cp) {
  // clang-format off
  switch (cp) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
    case 0x20: case 0x85: case 0xA0: case 0x1680:
    case 0x2000: case 0x2001: case 0x2002: case 0x2003: case 0x2004: case 0x2005:
    case 0x2006: case 0x2007: case 0x2008: case 0x2009: case 0x200A:
    case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return false;
  }
  // clang-format on
}

std::string_view trim_start(std::string_view s) {
  const unsigned char* p = bytes(s);
  std::size_t i = 0;
  while (i < s.size()) {
    if (p[i] < 0x80) {
      if (p[i] != 0x20 && (p[i] < 0x09 || p[i] > 0x0D)) break;
      ++i;
      continue;
    }
    const Decoded d = decode(p + i, s.size() - i);
    if (!d.ok || !is_white_space(d.cp)) break;
    i += d.len;
  }
  return s.substr(i);
}

std::string_view trim_end(std::string_view s) {
  // A lead byte can never be a continuation byte, so a white-space encoding found at the end is a
  // whole code point whatever comes before it; no backwards decoding is needed.
  std::size_t n = s.size();
  const unsigned char* p = bytes(s);
  while (n > 0) {
    const unsigned b = p[n - 1];
    if (b == 0x20 || (b >= 0x09 && b <= 0x0D)) {
      n -= 1;
    } else if (b >= 0x80 && b <= 0xBF && n >= 2 && p[n - 2] == 0xC2 && (b == 0x85 || b == 0xA0)) {
      n -= 2;
    } else if (b >= 0x80 && b <= 0xBF && n >= 3 && p[n - 3] >= 0xE1 && p[n - 3] <= 0xE3) {
      // Three-byte white space starts with E1 to E3 (U+1680 is E1 9A 80, U+3000 is E3 80 80), so
      // other lead bytes need no decoding.
      const Decoded d = decode(p + n - 3, 3);
      if (!d.ok || !is_white_space(d.cp)) break;
      n -= 3;
    } else {
      break;
    }
  }
  return s.substr(0, n);
}

std::string_view trim(std::string_view s) {
  return trim_end(trim_start(s));
}

bool is_blank(std::string_view s) {
  return trim_start(s).empty();
}

}  // namespace foundation::utf8
