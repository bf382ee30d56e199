#include "foundation/unicode.hpp"

#include <unicode/brkiter.h>
#include <unicode/bytestream.h>
#include <unicode/casemap.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/utext.h>

#include <cstdint>
#include <memory>

#include "foundation/error.hpp"
#include "foundation/utf8.hpp"

namespace foundation::unicode {
namespace {

// Named explicitly: a null locale would mean the process's default (Turkish i, Lithuanian dots).
constexpr const char* kRootLocale = "root";

// ICU takes int32_t lengths; longer texts are mapped piece by piece, cut at code point starts.
constexpr std::size_t kMaxPiece = std::size_t{1} << 30;

using MapFn = void (*)(const char*, uint32_t, icu::StringPiece, icu::ByteSink&, icu::Edits*,
                       UErrorCode&);

std::string map_case(std::string_view s, MapFn fn) {
  std::string repaired;
  if (!utf8::valid(s)) {
    repaired = utf8::lossy(s);
    s = repaired;
  }
  std::string out;
  out.reserve(s.size());
  icu::StringByteSink<std::string> sink(&out);
  while (!s.empty()) {
    std::size_t n = s.size();
    if (n > kMaxPiece) {
      n = kMaxPiece;
      while ((static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
    }
    UErrorCode status = U_ZERO_ERROR;
    fn(kRootLocale, 0, icu::StringPiece(s.data(), static_cast<int32_t>(n)), sink, nullptr, status);
    if (U_FAILURE(status)) fatal(std::string("case mapping failed: ") + u_errorName(status));
    s.remove_prefix(n);
  }
  return out;
}

inline bool scalar(char32_t cp) {
  return cp <= 0x10FFFF;
}

inline UChar32 icu_cp(char32_t cp) {
  return static_cast<UChar32>(cp);
}

}  // namespace

std::string to_lower(std::string_view s) {
  return map_case(s, &icu::CaseMap::utf8ToLower);
}

std::string to_upper(std::string_view s) {
  return map_case(s, &icu::CaseMap::utf8ToUpper);
}

bool is_alphabetic(char32_t cp) {
  return scalar(cp) && u_hasBinaryProperty(icu_cp(cp), UCHAR_ALPHABETIC);
}

bool is_lowercase(char32_t cp) {
  return scalar(cp) && u_hasBinaryProperty(icu_cp(cp), UCHAR_LOWERCASE);
}

bool is_uppercase(char32_t cp) {
  return scalar(cp) && u_hasBinaryProperty(icu_cp(cp), UCHAR_UPPERCASE);
}

bool is_white_space(char32_t cp) {
  return utf8::is_white_space(cp);
}

bool is_numeric(char32_t cp) {
  if (!scalar(cp)) return false;
  const int8_t type = u_charType(icu_cp(cp));
  return type == U_DECIMAL_DIGIT_NUMBER || type == U_LETTER_NUMBER || type == U_OTHER_NUMBER;
}

std::size_t grapheme_count(std::string_view s) {
  // Plain ASCII needs no break iterator: every byte is a cluster except LF after CR.
  bool ascii = true;
  std::size_t crlf = 0;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b >= 0x80) {
      ascii = false;
      break;
    }
    if (b == '\n' && i > 0 && s[i - 1] == '\r') ++crlf;
  }
  if (ascii) return s.size() - crlf;

  std::string repaired;
  if (!utf8::valid(s)) {
    repaired = utf8::lossy(s);
    s = repaired;
  }

  // Creating a break iterator loads rules; one per thread is kept since they are not shareable.
  thread_local std::unique_ptr<icu::BreakIterator> iter;
  UErrorCode status = U_ZERO_ERROR;
  if (!iter) {
    iter.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !iter) {
      iter.reset();
      fatal(std::string("grapheme break iterator unavailable: ") + u_errorName(status));
    }
  }
  std::size_t n = 0;
  while (!s.empty()) {
    // Break positions are int32_t; a longer text is counted piece by piece, cut at a code point
    // start (at worst one extra cluster per gigabyte).
    std::size_t len = s.size();
    if (len > kMaxPiece) {
      len = kMaxPiece;
      while ((static_cast<unsigned char>(s[len]) & 0xC0) == 0x80) --len;
    }
    UText* text = utext_openUTF8(nullptr, s.data(), static_cast<int64_t>(len), &status);
    iter->setText(text, status);
    if (U_FAILURE(status)) {
      utext_close(text);
      fatal(std::string("grapheme break iteration failed: ") + u_errorName(status));
    }
    iter->first();
    while (iter->next() != icu::BreakIterator::DONE) ++n;
    // The iterator keeps a shallow clone of the UText; point it away from `s` before returning.
    UText* empty = utext_openUTF8(nullptr, "", 0, &status);
    iter->setText(empty, status);
    utext_close(empty);
    utext_close(text);
    s.remove_prefix(len);
  }
  return n;
}

}  // namespace foundation::unicode
