// UTF-8 text helpers.
//
// Strings in this project are UTF-8 `std::string`. Text that arrives from outside (the clipboard,
// file names, process output) may hold invalid sequences; `lossy` repairs it where it enters.
// Positions handed to the user interface are counted in code points ("characters").
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace foundation::utf8 {

// True when `s` is well-formed UTF-8 (no overlongs, no surrogates, nothing above U+10FFFF).
bool valid(std::string_view s);

// `s` with every maximal invalid subpart replaced by U+FFFD (the WHATWG / Unicode "best
// practice" rule, the same one browsers use). Valid input comes back unchanged.
std::string lossy(std::string_view s);

// Number of code points in `s`. An invalid sequence counts as the one U+FFFD that `lossy` and
// `next` make of it, so counts and offsets agree with the repaired text.
std::size_t count(std::string_view s);

// Decodes the code point starting at byte `i` of `s` and advances `i` past it. An invalid
// sequence yields U+FFFD and advances by the length of its maximal invalid subpart (at least 1).
// Precondition: i < s.size().
char32_t next(std::string_view s, std::size_t& i);

// Appends the UTF-8 encoding of `cp` (a scalar value; anything else is written as U+FFFD).
void append(std::string& out, char32_t cp);

// Byte offset of the `n`-th code point of `s` (s.size() when n >= count(s)), counting as
// `count` does.
std::size_t byte_offset(std::string_view s, std::size_t n);

// The 25 code points with the Unicode White_Space property:
// U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680, U+2000..U+200A, U+2028, U+2029, U+202F,
// U+205F, U+3000.
bool is_white_space(char32_t cp);

// `s` without leading and trailing White_Space code points.
std::string_view trim(std::string_view s);
std::string_view trim_start(std::string_view s);
std::string_view trim_end(std::string_view s);

// True when `s` is empty or holds only White_Space code points.
bool is_blank(std::string_view s);

}  // namespace foundation::utf8
