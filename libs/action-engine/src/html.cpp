#include <optional>
#include <span>
#include <string>
#include <string_view>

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

// `s` without its tags, as any_tag replaced by nothing: a "<" up to the first ">" after it, with
// something between them.
std::string strip_tags(std::string_view s) {
  std::string out;
  std::size_t copied = 0;
  for (std::size_t lt = s.find('<'); lt != std::string_view::npos; lt = s.find('<', lt + 1)) {
    const std::size_t gt = s.find('>', lt + 1);
    if (gt == std::string_view::npos) break;  // no later "<" has a ">" after it either
    if (gt == lt + 1) continue;               // "<>"
    out.append(s.substr(copied, lt - copied));
    copied = gt + 1;
    lt = gt;
  }
  out.append(s.substr(copied));
  return out;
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
  std::string label = strip_tags(before_close.substr(open->end()));
  std::string_view trimmed = foundation::utf8::trim(label);
  if (trimmed.empty()) return std::string(target);
  std::string out = "[";
  out += trimmed;
  out += "](";
  out += target;
  out += ')';
  return out;
}

// A rule that replaces one whole tag, as one of the passes below does: `names` holds the
// lower-case first letters of the names it can match, after "</" when `closing`, and
// `plain_names` the names (each between spaces) it matches in a tag of nothing but an ASCII
// name, such as "<li>" or "</TD>", which most tags are.
struct TagRule {
  const Regex& (*pattern)();
  bool closing;
  std::string_view names;
  std::string_view plain_names;
  std::string_view replacement;
};

// The lower-case name of a tag "<name>" or "</name>" made of ASCII letters and digits only.
std::optional<std::string> plain_name(std::string_view tag) {
  std::string_view name = tag.substr(tag[1] == '/' ? 2 : 1);
  name.remove_suffix(1);
  if (name.empty()) return std::nullopt;
  std::string out;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      out += static_cast<char>(c - 'A' + 'a');
    } else if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) {
      out += c;
    } else {
      return std::nullopt;
    }
  }
  return " " + out + " ";
}

// Whether `rule` may match `tag`: the name's first letter decides unless it is not ASCII, where
// case folding (such as the Kelvin sign for "k") is left to the pattern.
bool may_match(const TagRule& rule, std::string_view tag) {
  std::size_t at = 1;
  if (rule.closing) {
    if (tag.size() < 3 || tag[1] != '/') return false;
    at = 2;
  } else if (tag[1] == '/') {
    return false;
  }
  auto c = static_cast<unsigned char>(tag[at]);
  if (c >= 0x80) return true;
  if (c >= 'A' && c <= 'Z') c = static_cast<unsigned char>(c - 'A' + 'a');
  return rule.names.find(static_cast<char>(c)) != std::string_view::npos;
}

// Whether `rule` matches `tag`, which runs from "<" to the first ">" after it.
bool rule_matches(const TagRule& rule, std::string_view tag,
                  const std::optional<std::string>& plain) {
  if (plain) {
    return rule.closing == (tag[1] == '/') && rule.plain_names.find(*plain) != std::string::npos;
  }
  if (!may_match(rule, tag)) return false;
  std::optional<Match> m = rule.pattern().find(tag);
  return m && m->start() == 0 && m->end() == tag.size();
}

// The passes of `rules` and then any_tag in one walk over the tags. Each of these patterns
// matches a "<" up to the first ">" after it and every replacement is free of "<" and ">", so
// when no "<" stands inside a tag, each pass sees the tags the one before left unchanged and
// one walk gives what the passes give; otherwise nothing, and the passes run one by one.
std::optional<std::string> replace_tags(std::string_view s, std::span<const TagRule> rules) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  while (true) {
    const std::size_t lt = s.find('<', i);
    const std::size_t gt = lt == std::string_view::npos ? lt : s.find('>', lt + 1);
    if (gt == std::string_view::npos) break;  // no tag is left to match
    if (s.find('<', lt + 1) < gt) return std::nullopt;
    out.append(s.substr(i, lt - i));
    const std::string_view tag = s.substr(lt, gt + 1 - lt);
    const std::optional<std::string> plain = plain_name(tag);
    std::optional<std::string_view> replacement;
    for (const TagRule& rule : rules) {
      if (rule_matches(rule, tag, plain)) {
        replacement = rule.replacement;
        break;
      }
    }
    // any_tag takes every tag with something between "<" and ">".
    if (!replacement && tag.size() > 2) replacement = std::string_view();
    out.append(replacement ? *replacement : tag);
    i = gt + 1;
  }
  out.append(s.substr(i));
  return out;
}

constexpr TagRule kTextRules[] = {
    {line_break, false, "b", " br ", "\n"},
    {list_item, false, "l", " li ", "\n\u2022 "},
    {cell_end, true, "t", " td th ", "\t"},
    {text_block_end, true, "pdhtuosab",
     " p div h1 h2 h3 h4 h5 h6 tr ul ol table section article blockquote pre ", "\n\n"}};

constexpr TagRule kMarkdownRules[] = {
    {line_break, false, "b", " br ", "  \n"},
    {list_item, false, "l", " li ", "\n- "},
    {markdown_block_end, true, "pduobt", " p div ul ol blockquote table tr ", "\n\n"}};

}  // namespace

std::string drop_hidden_html(std::string_view html) {
  std::string s = comment().replace_all(html, "");
  return hidden_element().replace_all(s, "");
}

std::string html_to_text(std::string_view html) {
  std::string s = drop_hidden_html(html);
  if (std::optional<std::string> fast = replace_tags(s, kTextRules)) {
    s = std::move(*fast);
  } else {
    s = line_break().replace_all(s, "\n");
    s = list_item().replace_all(s, "\n\u2022 ");
    s = cell_end().replace_all(s, "\t");
    s = text_block_end().replace_all(s, "\n\n");
    s = any_tag().replace_all(s, "");
  }
  return tidy_lines(decode_entities(s));
}

std::string html_to_markdown(std::string_view html) {
  std::string s = drop_hidden_html(html);
  s = heading().replace_all(s, heading_line);
  s = link().replace_all(s, markdown_link);
  s = bold().replace_all(s, wrap_content("**"));
  s = italic().replace_all(s, wrap_content("*"));
  s = code().replace_all(s, wrap_content("`"));
  if (std::optional<std::string> fast = replace_tags(s, kMarkdownRules)) {
    s = std::move(*fast);
  } else {
    s = line_break().replace_all(s, "  \n");
    s = list_item().replace_all(s, "\n- ");
    s = markdown_block_end().replace_all(s, "\n\n");
    s = any_tag().replace_all(s, "");
  }
  return tidy_lines(decode_entities(s));
}

}  // namespace action_engine::convert
