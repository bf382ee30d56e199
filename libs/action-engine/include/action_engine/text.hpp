// Text actions: each turns one text into a new text.
//
// `run` is the single entry point, used by the text-action command and by workflows. Every
// action is a pure function of its arguments; the few patterns they use are compiled once and
// shared read-only, so `run` may be called from any number of threads at once.
//
// Lines: a text is cut after each "\n"; the "\n" and one "\r" directly before it do not belong
// to the line, a final "\n" yields no empty last line and "" yields no lines. Line-based actions
// join with "\n" and nothing after the last line. White space is the Unicode White_Space set.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "action_engine/error.hpp"

namespace action_engine::text {

// Runs the action `id` on `text` (and `html`, which only "text.html_to_text" and
// "text.markdown" read; present-but-empty HTML is still used). The identifiers:
//
//   text.plain          plain(text)
//   text.trim           every line trimmed, joined, the whole then trimmed
//   text.empty_lines    the lines holding something besides white space, unchanged
//   text.clean          clean(text)
//   text.upper          full Unicode upper case (ß -> SS)
//   text.lower          full Unicode lower case, with the final-sigma rule
//   text.title          title_case(text)
//   text.sort           lines in stable order of their full lower case, by code point
//   text.unique         lines without exact repeats, first occurrence kept in place
//   text.emails         e-mail addresses, one per line, repeats (ignoring case) dropped
//   text.urls           links, one per line, trailing . , ; : ! ? dropped, repeats dropped
//   text.phones         phone numbers (7 to 15 ASCII digits, not date-like), one per line
//   text.json_pretty    one JSON value, two-space indentation
//   text.json_minify    one JSON value, no white space
//   text.html_to_text   convert::html_to_text of the HTML when given, else of the text
//   text.markdown       convert::html_to_markdown of the HTML when given, else of the text
//                       when it holds both "<" and ">"
//   text.url_encode     convert::url_encode
//   text.url_decode     convert::url_decode
//   text.base64_encode  the UTF-8 bytes in standard, padded Base64
//   text.base64_decode  white space dropped, then standard padded, standard unpadded or
//                       URL-safe unpadded Base64, the first that decodes; must be UTF-8
//
// Throws TextError: UnknownAction for any other identifier (compared byte for byte);
// NothingFound "no email addresses" / "no links" / "no phone numbers"; Invalid with
// "not valid JSON: {reader's message}", "this entry has no HTML formatting to convert",
// "decoded bytes are not valid UTF-8 text", "not valid Base64" or
// "decoded data is binary, not text".
std::string run(std::string_view id, std::string_view text,
                std::optional<std::string_view> html = std::nullopt);

// Drops styles' leftovers: "\r\n" and lone "\r" become "\n"; zero-width characters, the soft
// hyphen and the byte-order mark are removed; no-break, figure, thin, hair and narrow no-break
// spaces become " "; then every line loses its trailing white space. Leading white space and
// empty lines stay.
std::string plain(std::string_view text);

// plain(), then convert::tidy_lines: runs of white space inside a line become one space, lines
// are trimmed, empty lines at both ends go and runs of empty lines become one.
std::string clean(std::string_view text);

// Upper-cases the first character of every word (full mapping, so "ß" becomes "SS") and
// lower-cases the rest of it, character by character. Word characters are letters (Alphabetic),
// numbers (Nd, Nl, No), "'" and U+2019; everything else separates words and is kept.
std::string title_case(std::string_view text);

}  // namespace action_engine::text
