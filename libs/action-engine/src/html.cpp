#include <optional>
#include <string>

#include "action_engine/convert.hpp"
#include "foundation/error.hpp"
#include "foundation/regex.hpp"
#include "foundation/utf8.hpp"

namespace action_engine::convert {

namespace {

using foundation::regex::Match;
using foundation::regex::Regex;

// Each pattern is compiled on first use and shared read-only afterwards. Groups whose text is
// not needed are non-capturing: a match without groups is found by the engine's fast automaton
// alone, while groups make it run a slower matcher over the whole match, which for an element
// spanning megabytes is the bulk of the time.
#define VORLIX_PATTERN(name, text)     \
  const Regex& name() {                \
    static const Regex compiled{text}; \
    return compiled;                   \
  }

VORLIX_PATTERN(comment, R"re((?is)<!--.*?-->)re")
VORLIX_PATTERN(
    hidden_element,
    R"re((?is)<(?:script|style|head|template)\b.*?</(?:script|style|head|template)\s*>)re")
VORLIX_PATTERN(line_break, R"re((?i)<br\s*/?>)re")
VORLIX_PATTERN(list_item, R"re((?i)<li\b[^>]*>)re")
VORLIX_PATTERN(cell_end, R"re((?i)</t[dh]\s*>)re")
VORLIX_PATTERN(text_block_end,
               R"re((?i)</(?:p|div|h[1-6]|tr|ul|ol|table|section|article|blockquote|pre)\s*>)re")
VORLIX_PATTERN(any_tag, R"re((?s)<[^>]+>)re")
VORLIX_PATTERN(heading, R"re((?is)<h[1-6]\b[^>]*>.*?</h[1-6]\s*>)re")
VORLIX_PATTERN(link, R"re((?is)<a\b[^>]*?href\s*=\s*["'][^"']*["'][^>]*>.*?</a\s*>)re")
VORLIX_PATTERN(link_open_tag, R"re((?is)<a\b[^>]*?href\s*=\s*["']([^"']*)["'][^>]*>)re")
VORLIX_PATTERN(bold, R"re((?is)<(?:strong|b)\b[^>]*>.*?</(?:strong|b)\s*>)re")
VORLIX_PATTERN(italic, R"re((?is)<(?:em|i)\b[^>]*>.*?</(?:em|i)\s*>)re")
VORLIX_PATTERN(code, R"re((?is)<code\b[^>]*>.*?</code\s*>)re")
VORLIX_PATTERN(markdown_block_end, R"re((?i)</(?:p|div|ul|ol|blockquote|table|tr)\s*>)re")

#undef VORLIX_PATTERN

// The content of an element matched as "<name attributes>content</name ...>": the open tag ends
// at its first ">" (attributes cannot hold one) and the closing tag starts at the last "</"
// (its name, spaces and ">" hold none).
std::string_view element_content(std::string_view element) {
  std::size_t open_end = element.find('>') + 1;
  std::size_t close_start = element.rfind("</");
  return element.substr(open_end, close_start - open_end);
}

std::string heading_line(const Match& m) {
  std::string_view element = m.str(0);
  std::string out = "\n\n";
  out.append(static_cast<std::size_t>(element[2] - '0'), '#');
  out += ' ';
  out += foundation::utf8::trim(element_content(element));
  out += "\n\n";
  return out;
}

// Wraps the element's content in `mark` on both sides.
auto wrap_content(std::string_view mark) {
  return [mark](const Match& m) {
    std::string out(mark);
    out += element_content(m.str(0));
    out += mark;
    return out;
  };
}

// A link matched as a whole, without groups since its label may be megabytes long. The closing
// tag starts at the last "</". Cut there, the element begins with exactly the open tag that the
// whole pattern chose (a parse of higher priority that also fitted would have been closed by an
// earlier "</a>", giving a shorter match), so the open-tag pattern alone yields the target, and
// the label is what lies between the two tags.
std::string markdown_link(const Match& m) {
  std::string_view element = m.str(0);
  std::string_view before_close = element.substr(0, element.rfind("</"));
  std::optional<Match> open = link_open_tag().find(before_close);
  if (!open || open->start() != 0) foundation::fatal("markdown link: open tag not found");
  std::string_view target = open->str(1);
  std::string label = any_tag().replace_all(before_close.substr(open->end()), "");
  std::string_view trimmed = foundation::utf8::trim(label);
  if (trimmed.empty()) return std::string(target);
  std::string out = "[";
  out += trimmed;
  out += "](";
  out += target;
  out += ')';
  return out;
}

}  // namespace

std::string drop_hidden_html(std::string_view html) {
  std::string s = comment().replace_all(html, "");
  return hidden_element().replace_all(s, "");
}

std::string html_to_text(std::string_view html) {
  std::string s = drop_hidden_html(html);
  s = line_break().replace_all(s, "\n");
  s = list_item().replace_all(s, "\n\u2022 ");
  s = cell_end().replace_all(s, "\t");
  s = text_block_end().replace_all(s, "\n\n");
  s = any_tag().replace_all(s, "");
  return tidy_lines(decode_entities(s));
}

std::string html_to_markdown(std::string_view html) {
  std::string s = drop_hidden_html(html);
  s = heading().replace_all(s, heading_line);
  s = link().replace_all(s, markdown_link);
  s = bold().replace_all(s, wrap_content("**"));
  s = italic().replace_all(s, wrap_content("*"));
  s = code().replace_all(s, wrap_content("`"));
  s = line_break().replace_all(s, "  \n");
  s = list_item().replace_all(s, "\n- ");
  s = markdown_block_end().replace_all(s, "\n\n");
  s = any_tag().replace_all(s, "");
  return tidy_lines(decode_entities(s));
}

}  // namespace action_engine::convert
