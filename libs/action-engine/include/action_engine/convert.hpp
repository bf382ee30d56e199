// HTML, Markdown and percent-encoding conversions.
//
// The HTML conversions are deliberately not parsers: each is a fixed sequence of pattern
// replacements over the markup (every rule replaces all non-overlapping leftmost matches and
// does not rescan what it wrote), then character references are decoded and the lines tidied.
// Malformed markup therefore never fails: an unclosed tag is simply dropped by the final
// "<...>" rule and an unknown reference stays as written. All functions are pure and
// thread-safe.
#pragma once

#include <string>
#include <string_view>

#include "action_engine/error.hpp"

namespace action_engine::convert {

// Every run of white space inside a line becomes one space and each line is trimmed; empty
// lines at the start and end go and each run of empty lines in between becomes one.
std::string tidy_lines(std::string_view text);

// Removes comments and script, style, head and template elements with their content (up to
// the first closing tag of any of the four names).
std::string drop_hidden_html(std::string_view html);

// Plain text of HTML: <br> and block ends become line ends, list items start with "• ",
// table cells are kept apart by a space, all other tags go, references are decoded, lines tidied.
std::string html_to_text(std::string_view html);

// Decodes "&#x41;", "&#65;" and the named references amp lt gt quot apos nbsp (as a plain
// space) copy reg euro bull ndash mdash hellip laquo raquo, lower case only. A reference that
// names no scalar value (a surrogate, beyond U+10FFFF, an unknown name) stays as written.
std::string decode_entities(std::string_view text);

// Markdown of HTML: headings "## x", links "[label](target)" (the bare target when the label
// is empty), **bold**, *italics*, `code`, "- " list items, line breaks, paragraph ends. Special
// Markdown characters in the text are not escaped.
std::string html_to_markdown(std::string_view html);

// Percent-encodes every byte outside A-Z a-z 0-9 - . _ ~ as "%XX" (upper-case hex).
std::string url_encode(std::string_view text);

// Decodes "%XX" (either case); everything else, "+" and a "%" without two hex digits after it
// included, is copied. Throws TextError (Invalid) "decoded bytes are not valid UTF-8 text".
std::string url_decode(std::string_view text);

}  // namespace action_engine::convert
