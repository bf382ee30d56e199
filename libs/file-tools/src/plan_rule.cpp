/*
 * Plans a batch rename by applying one rule to the stem of each path. plan_rename_rule compiles
 * the rule's expression once, then for each path calls apply_rule, puts the old extension back and
 * hands the name to plan_entry. apply_rule dispatches on the rule's kind to the small text
 * functions above it, which take the stem and return a new string. Offsets in a rule count code
 * points, while splicing and searching work on byte positions.
 */
#include <sys/stat.h>

#include <algorithm>
#include <limits>

#include "file_tools/rename.hpp"
#include "foundation/paths.hpp"
#include "foundation/time.hpp"
#include "foundation/unicode.hpp"
#include "foundation/utf8.hpp"
#include "sys.hpp"
#include "text.hpp"

namespace file_tools::rename {

namespace regex = foundation::regex;
namespace utf8 = foundation::utf8;
using R = RenameRule;

namespace {

// Merges several lambdas into one callable for std::visit. In compile_rule the exact lambdas win
// overload resolution over the generic `const auto&` one, which catches the remaining kinds.
template <class... F>
struct Overload : F... {
  using F::operator()...;
};
template <class... F>
Overload(F...) -> Overload<F...>;

// "*" any run of characters (not across a line break), "?" one character, the rest literal.
std::string wildcard_pattern(std::string_view find) {
  std::string out;
  std::string literal;
  // Literal text is gathered into runs and escaped before each wildcard, so "a.b*" becomes the
  // escaped form of "a.b" followed by ".*", and the dot matches only a dot.
  auto flush = [&] {
    out += regex::escape(literal);
    literal.clear();
  };
  for (char c : find) {
    if (c == '*' || c == '?') {
      flush();
      out += c == '*' ? ".*" : ".";
    } else {
      literal += c;
    }
  }
  // Without this last flush, text after the final wildcard would be lost.
  flush();
  return out;
}

// `stem` with the chosen matches replaced by `with`, taken literally.
std::string splice(std::string_view stem, const std::vector<regex::Match>& matches,
                   std::string_view with) {
  std::string out;
  std::size_t pos = 0;
  // The matches must be in ascending order and must not overlap: `m.start() - pos` is unsigned and
  // would wrap if a match began before the previous one ended.
  for (const regex::Match& m : matches) {
    out.append(stem, pos, m.start() - pos);
    out += with;
    pos = m.end();
  }
  out.append(stem, pos);
  return out;
}

// Case-sensitive replacement. `r.find` must not be empty, which apply_rule checks first. For Last,
// rfind takes the rightmost position: replacing "aa" by "b" in "aaa" hits byte 1 and gives "ab".
std::string replace_literal(const R::Replace& r, std::string_view stem) {
  std::size_t hit = std::string_view::npos;
  switch (r.which) {
    case RenameOccurrence::All:
      return text::replace_all(stem, r.find, r.with);
    case RenameOccurrence::First:
      hit = stem.find(r.find);
      break;
    case RenameOccurrence::Last:
      hit = stem.rfind(r.find);
      break;
  }
  std::string out(stem);
  if (hit != std::string_view::npos) out.replace(hit, r.find.size(), r.with);
  return out;
}

// Case-insensitive replacement with the expression from compile_rule. The replacement goes in
// through splice as plain text, not through the expression's own replace_all as for Wildcard and
// Regex rules.
std::string replace_folded(const R::Replace& r, std::string_view stem, const regex::Regex& expr) {
  std::vector<regex::Match> matches = expr.find_all(stem);
  if (matches.empty()) return std::string(stem);
  switch (r.which) {
    case RenameOccurrence::All:
      return splice(stem, matches, r.with);
    case RenameOccurrence::First:
      return splice(stem, {matches.front()}, r.with);
    case RenameOccurrence::Last:
      return splice(stem, {matches.back()}, r.with);
  }
  return std::string(stem);
}

std::string one_code_point(char32_t cp) {
  std::string s;
  utf8::append(s, cp);
  return s;
}

// A letter or digit continues a word and any other character ends it, so "my file2b" becomes "My
// File2b". Each code point is converted as a string, which leaves room for a case mapping that
// yields more than one.
std::string title_case(std::string_view stem) {
  std::string out;
  bool in_word = false;
  std::size_t i = 0;
  while (i < stem.size()) {
    char32_t cp = utf8::next(stem, i);
    if (foundation::unicode::is_alphabetic(cp) || foundation::unicode::is_numeric(cp)) {
      std::string c = one_code_point(cp);
      out += in_word ? foundation::unicode::to_lower(c) : foundation::unicode::to_upper(c);
      in_word = true;
    } else {
      utf8::append(out, cp);
      in_word = false;
    }
  }
  return out;
}

// Lowercases everything, then uppercases the first code point only: "IMG Final" becomes "Img
// final", and "01 INTRO" becomes "01 intro" because the first character is a digit.
std::string sentence_case(std::string_view stem) {
  std::string lower = foundation::unicode::to_lower(stem);
  if (lower.empty()) return lower;
  std::size_t i = 0;
  char32_t first = utf8::next(lower, i);
  return foundation::unicode::to_upper(one_code_point(first)) + lower.substr(i);
}

// Cuts the code points [lo, hi) out of the stem. With offset 1 and count 2, "abcdef" becomes
// "adef" from the start (lo 1, hi 3) and "abcf" from the end (lo 3, hi 5).
std::string remove_chars(const R::Remove& r, std::string_view stem) {
  const std::uint64_t len = utf8::count(stem);
  // The sum could wrap for huge values and cut the wrong range, so an overflowing end counts as
  // the end of the stem.
  const std::uint64_t end_off =
      r.offset > std::numeric_limits<std::uint64_t>::max() - r.count ? len : r.offset + r.count;
  std::uint64_t lo = 0, hi = 0;
  if (r.from == RenameAnchor::Start) {
    lo = std::min(r.offset, len);
    hi = std::min(end_off, len);
  } else {
    // Clamping to `len` before subtracting keeps these unsigned values from wrapping below zero.
    lo = len - std::min(end_off, len);
    hi = len - std::min(r.offset, len);
  }
  std::string out(text::code_points(stem, 0, lo));
  out += text::code_points(stem, hi, len);
  return out;
}

// An offset beyond the stem is clamped to its far end. With offset 1, "X" goes into "abcd" as
// "aXbcd" from the start and "abcXd" from the end.
std::string insert_text(const R::Insert& r, std::string_view stem) {
  const std::uint64_t len = utf8::count(stem);
  const std::uint64_t at =
      r.from == RenameAnchor::Start ? std::min(r.offset, len) : len - std::min(r.offset, len);
  std::size_t byte = utf8::byte_offset(stem, at);
  std::string out(stem.substr(0, byte));
  out += r.text;
  out += stem.substr(byte);
  return out;
}

std::string attach(std::string_view stem, std::string_view tag, std::string_view separator,
                   RenameAnchor at) {
  std::string out;
  if (at == RenameAnchor::End) {
    out.append(stem).append(separator).append(tag);
  } else {
    out.append(tag).append(separator).append(stem);
  }
  return out;
}

// The modification date of `path` as "YYYY-MM-DD" in UTC, or `fallback` when it cannot be read
// or lies before 1970.
std::string modified_date(std::string_view path, std::string_view fallback) {
  struct stat st;
  if (::stat(std::string(path).c_str(), &st) != 0 || st.st_mtim.tv_sec < 0)
    return std::string(fallback);
  // Leaves room for the multiplication by 1000 and for the milliseconds added afterwards.
  constexpr std::int64_t kMaxSeconds = std::numeric_limits<std::int64_t>::max() / 1000 - 1;
  std::int64_t secs = std::min<std::int64_t>(st.st_mtim.tv_sec, kMaxSeconds);
  return foundation::utc_date(secs * 1000 + st.st_mtim.tv_nsec / 1000000);
}

// Fills the placeholders from fixed positions of a "YYYY-MM-DD" date, so `today` must have that
// layout too. For 2024-03-09, "DD.MM.YYYY" gives "09.03.2024". Digits put in by one step cannot
// form a placeholder for the next.
std::string date_tag(const R::Date& r, std::string_view path, std::string_view today) {
  std::string date =
      r.source == RenameDateSource::Modified ? modified_date(path, today) : std::string(today);
  std::string tag = text::replace_all(r.format, "YYYY", text::code_points(date, 0, 4));
  tag = text::replace_all(tag, "MM", text::code_points(date, 5, 7));
  return text::replace_all(tag, "DD", text::code_points(date, 8, 10));
}

}  // namespace

std::optional<regex::Regex> compile_rule(const RenameRule& rule) {
  // One lambda per kind, kept as a table.
  // clang-format off
  return std::visit(
      Overload{
          [](const R::Replace& r) -> std::optional<regex::Regex> {
            // No expression tells apply_rule to search for the text literally.
            if (!r.ignore_case) return std::nullopt;
            return regex::Regex(regex::escape(r.find), {.case_insensitive = true});
          },
          [](const R::Wildcard& r) -> std::optional<regex::Regex> {
            return regex::Regex(wildcard_pattern(r.find));
          },
          [](const R::Regex& r) -> std::optional<regex::Regex> {
            return regex::Regex(r.pattern, {.case_insensitive = r.ignore_case});
          },
          [](const auto&) -> std::optional<regex::Regex> { return std::nullopt; },
      },
      rule.kind);
  // clang-format on
}

// `expr` must come from compile_rule for the same rule; when it is null, Wildcard and Regex rules
// leave the stem as it is. `position` is the zero-based place in the list and matters only to
// Sequence.
std::string apply_rule(const RenameRule& rule, std::string_view stem, std::uint64_t position,
                       std::string_view path, std::string_view date, const regex::Regex* expr) {
  // One lambda per kind, kept as a table.
  // clang-format off
  return std::visit(
      Overload{
          [&](const R::Pattern&) { return std::string(stem); },
          [&](const R::Replace& r) {
            // An empty search text would be found at the same position forever in
            // text::replace_all.
            if (r.find.empty()) return std::string(stem);
            return expr ? replace_folded(r, stem, *expr) : replace_literal(r, stem);
          },
          [&](const R::Wildcard& r) {
            return expr ? expr->replace_all(stem, r.with) : std::string(stem);
          },
          [&](const R::Regex& r) {
            return expr ? expr->replace_all(stem, r.with) : std::string(stem);
          },
          [&](const R::Append& r) { return std::string(stem) + r.text; },
          [&](const R::Prepend& r) { return r.text + std::string(stem); },
          [&](const R::Remove& r) { return remove_chars(r, stem); },
          [&](const R::Insert& r) { return insert_text(r, stem); },
          [&](const R::Case& r) {
            switch (r.mode) {
              case RenameCase::Lower: return foundation::unicode::to_lower(stem);
              case RenameCase::Upper: return foundation::unicode::to_upper(stem);
              case RenameCase::Title: return title_case(stem);
              case RenameCase::Sentence: return sentence_case(stem);
            }
            return std::string(stem);
          },
          [&](const R::Sequence& r) {
            std::size_t digits = static_cast<std::size_t>(std::clamp<std::uint64_t>(r.digits, 1, 65535));
            // Start 5, position 2 and three digits give "007" after the rule's text.
            std::string tag = r.text + sys::padded(r.start + position, digits);
            if (r.replace_name) return tag;
            return attach(stem, tag, r.separator, r.at);
          },
          [&](const R::Date& r) { return attach(stem, date_tag(r, path, date), r.separator, r.at); },
      },
      rule.kind);
  // clang-format on
}

std::vector<RenamePlan> plan_rename_rule(const std::vector<std::string>& paths,
                                         const RenameRule& rule, std::string_view date) {
  if (const auto* p = std::get_if<R::Pattern>(&rule.kind))
    return plan_rename(paths, p->pattern, p->start, date);

  std::optional<regex::Regex> expr;
  try {
    expr = compile_rule(rule);
  } catch (const regex::Error&) {
    std::vector<RenamePlan> plans;
    plans.reserve(paths.size());
    // A bad expression still yields one plan per path, in order, with the name unchanged and the
    // problem filled in.
    for (const std::string& path : paths) plans.push_back({path, path, "invalid pattern"});
    return plans;
  }

  std::vector<RenamePlan> plans;
  plans.reserve(paths.size());
  // Shared by all plan_entry calls of this batch, so it must outlive the loop body.
  RenameTargets taken;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    const std::string& path = paths[i];
    std::string name =
        apply_rule(rule, foundation::paths::stem(path), i, path, date, expr ? &*expr : nullptr);
    std::string ext = foundation::paths::extension(path).value_or("");
    // A missing and an empty extension are treated alike: neither adds a dot.
    if (!ext.empty()) {
      name += '.';
      name += ext;
    }
    plans.push_back(plan_entry(path, name, taken));
  }
  return plans;
}

}  // namespace file_tools::rename
