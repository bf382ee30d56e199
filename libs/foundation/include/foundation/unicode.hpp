// Unicode case mapping, character properties and grapheme clusters (ICU).
//
// Text is UTF-8. Invalid sequences never fail a call: they are read as U+FFFD, as
// `utf8::lossy` repairs them. Case mapping always uses the root locale, so the user's language
// (Turkish dotless i, Lithuanian accents) never changes a result.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace foundation::unicode {

// Full lower-case mapping of `s`: one code point may become several ("İ" → "i̇"), and a capital
// sigma that ends a word becomes the final sigma ("ΟΔΟΣ" → "οδος"). Applied to a one-character
// string it gives that character's mapping without context.
std::string to_lower(std::string_view s);

// Full upper-case mapping of `s`: "ß" → "SS", "ŉ" → "ʼN".
std::string to_upper(std::string_view s);

// Binary properties of a code point. Anything that is not a scalar value has none of them.
bool is_alphabetic(char32_t cp);   // Alphabetic
bool is_lowercase(char32_t cp);    // Lowercase
bool is_uppercase(char32_t cp);    // Uppercase
bool is_white_space(char32_t cp);  // White_Space (the 25 code points of utf8::is_white_space)

// General category Nd, Nl or No: decimal digits, letter numbers (Ⅻ) and other numbers (½, ²).
bool is_numeric(char32_t cp);

// Number of extended grapheme clusters (user-perceived characters) in `s`: "e" + U+0301, a flag
// made of two regional indicators and an emoji joined by ZWJs each count as one; "\r\n" is one.
std::size_t grapheme_count(std::string_view s);

}  // namespace foundation::unicode
