/*
 * Runs a text action by its id: `run` compares the id with the known ones and hands the text to
 * the function that does the work. Plain text clean-up and lenient Base64 decoding are written
 * here, while the rest comes from the `detail` and `convert` helpers. The functions keep no state
 * between calls, and input that can't be converted is reported by throwing `TextError`.
 */
#include "action_engine/text.hpp"

#include <string>

#include "action_engine/convert.hpp"
#include "actions.hpp"
#include "base64.hpp"
#include "case_map.hpp"
#include "foundation/utf8.hpp"
#include "json_format.hpp"
#include "lines.hpp"

namespace action_engine::text {

namespace {

// Characters that `plain` removes or turns into a plain space.
bool invisible(char32_t cp) {
  return cp == U'\u200B' || cp == U'\u200C' || cp == U'\u200D' || cp == U'\u00AD' ||
         cp == U'\uFEFF';
}

bool odd_space(char32_t cp) {
  // Other Unicode spaces, such as U+3000, are not replaced; `plain` copies them inside a line and
  // cuts them at its end.
  return cp == U'\u00A0' || cp == U'\u2007' || cp == U'\u2009' || cp == U'\u200A' ||
         cp == U'\u202F';
}

// The HTML form wins whenever it is present, even if empty. Without it the text must hold both "<"
// and ">", in any order, which is a cheap hint and no proof of markup.
std::string markdown(std::string_view text, std::optional<std::string_view> html) {
  if (html) return convert::html_to_markdown(*html);
  if (text.find('<') == std::string_view::npos || text.find('>') == std::string_view::npos) {
    throw TextError::invalid("this entry has no HTML formatting to convert");
  }
  return convert::html_to_markdown(text);
}

}  // namespace

std::string plain(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // Lines are trimmed at their end as they are written: `content_end` is where the current
  // line's last character that is not white space ends.
  std::size_t content_end = 0;
  // True while nothing but invisible characters has followed the last line end.
  bool ended_line = false;
  auto end_line = [&] {
    out.resize(content_end);
    out += '\n';
    content_end = out.size();
    ended_line = true;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (static_cast<unsigned char>(c) < 0x80) {
      ++i;
      if (c == '\r') {
        // "\r\n" and a lone "\r" both end a line.
        if (i < text.size() && text[i] == '\n') ++i;
        end_line();
      } else if (c == '\n') {
        end_line();
      } else {
        out += c;
        if (!foundation::utf8::is_white_space(static_cast<char32_t>(c))) content_end = out.size();
        ended_line = false;
      }
      continue;
    }
    std::size_t start = i;
    char32_t cp = foundation::utf8::next(text, i);
    // Skipped before `ended_line` is cleared, so an invisible character after the final line end
    // does not count as another line.
    if (invisible(cp)) continue;
    ended_line = false;
    if (odd_space(cp)) {
      // `content_end` stays where it is, so this space is cut if the line ends here.
      out += ' ';
      continue;
    }
    out.append(text, start, i - start);
    if (!foundation::utf8::is_white_space(cp)) content_end = out.size();
  }
  // Cuts white space after the last line's content. "a \r\nb\n" becomes "a\nb".
  out.resize(content_end);
  // A final line end closes the last line; it does not start an empty one.
  if (ended_line) out.pop_back();
  return out;
}

// `plain` has to come first: it turns a lone "\r" into a line end, which `tidy_lines` would
// squeeze into a space.
std::string clean(std::string_view text) {
  return convert::tidy_lines(plain(text));
}

std::string run(std::string_view id, std::string_view text, std::optional<std::string_view> html) {
  using detail::JsonStyle;
  if (id == "text.plain") return plain(text);
  if (id == "text.trim") return detail::trim_lines(text);
  if (id == "text.empty_lines") return detail::drop_empty_lines(text);
  if (id == "text.clean") return clean(text);
  if (id == "text.upper") return detail::to_upper(text);
  if (id == "text.lower") return detail::to_lower(text);
  if (id == "text.title") return title_case(text);
  if (id == "text.sort") return detail::sort_lines(text);
  if (id == "text.unique") return detail::unique_lines(text);
  if (id == "text.emails") return detail::extract_emails(text);
  if (id == "text.urls") return detail::extract_urls(text);
  if (id == "text.phones") return detail::extract_phones(text);
  if (id == "text.json_pretty") return detail::format_json(text, JsonStyle::Pretty);
  if (id == "text.json_minify") return detail::format_json(text, JsonStyle::Compact);
  if (id == "text.html_to_text") return convert::html_to_text(html ? *html : text);
  if (id == "text.markdown") return markdown(text, html);
  if (id == "text.url_encode") return convert::url_encode(text);
  if (id == "text.url_decode") return convert::url_decode(text);
  if (id == "text.base64_encode") return detail::base64::encode(text);
  if (id == "text.base64_decode") return detail::base64_decode_text(text);
  throw TextError::unknown_action(std::string(id));
}

}  // namespace action_engine::text

namespace action_engine::detail {

std::string base64_decode_text(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t cp = foundation::utf8::next(text, i);
    if (!foundation::utf8::is_white_space(cp)) compact.append(text, start, i - start);
  }
  // A view into `compact`, which therefore must not change from here on.
  std::string_view unpadded = compact;
  while (!unpadded.empty() && unpadded.back() == '=') unpadded.remove_suffix(1);

  std::optional<std::string> bytes =
      base64::decode(compact, base64::Alphabet::Standard, /*padded=*/true);
  // "YQ=" fails the padded attempt and decodes here as "YQ"; "Pz8-" needs the URL-safe alphabet of
  // the last attempt.
  if (!bytes) bytes = base64::decode(unpadded, base64::Alphabet::Standard, false);
  if (!bytes) bytes = base64::decode(unpadded, base64::Alphabet::UrlSafe, false);
  if (!bytes) throw TextError::invalid("not valid Base64");
  if (!foundation::utf8::valid(*bytes))
    throw TextError::invalid("decoded data is binary, not text");
  return std::move(*bytes);
}

}  // namespace action_engine::detail
