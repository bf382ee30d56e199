#include "foundation/regex.hpp"

#include <re2/re2.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "foundation/utf8.hpp"

namespace foundation::regex {
namespace {

// Large enough for any hand-written pattern, small enough that a pattern such as "\pL{1000}"
// fails to compile instead of taking memory; RE2 also uses it to bound its DFA caches.
constexpr int64_t kMaxMem = 8 << 20;

// White_Space = general category Z (Zs, Zl, Zp) plus U+0009..U+000D and U+0085. Inside a class
// each form starts with a \p item, so a range written against it ("[a-\s]") stays an error.
constexpr std::string_view kSpaceItems = "\\p{Z}\\x{9}-\\x{D}\\x{85}";
constexpr std::string_view kNonSpaceItems =
    "\\p{L}\\x{0}-\\x{8}\\x{E}-\\x{1F}\\x{21}-\\x{84}\\x{86}-\\x{9F}\\x{A1}-\\x{167F}"
    "\\x{1681}-\\x{1FFF}\\x{200B}-\\x{2027}\\x{202A}-\\x{202E}\\x{2030}-\\x{205E}"
    "\\x{2060}-\\x{2FFF}\\x{3001}-\\x{10FFFF}";

struct Translation {
  std::string pattern;
  std::vector<std::string> names;  // capture group names in order of appearance
};

bool is_class_escape(char c) {
  return c == 's' || c == 'S' || c == 'd' || c == 'D';
}

// Rewrites the pattern into RE2's dialect: "(?<name>" becomes "(?P<name>" and, with `unicode`,
// \s \S \d \D get their Unicode meaning. The scan follows RE2's own reading of escapes, \Q…\E
// and bracketed classes so that nothing else changes; whatever it passes through unchanged that
// RE2 does not accept is reported by RE2.
class Translator {
 public:
  Translator(std::string_view p, bool unicode) : p_(p), unicode_(unicode) {}

  Translation run() {
    out_.reserve(p_.size() + 16);
    while (i_ < p_.size()) {
      const char c = p_[i_];
      if (c == '\\') {
        escape_outside();
      } else if (c == '[') {
        char_class();
      } else if (c == '(' && starts("(?<") && !starts("(?<=") && !starts("(?<!")) {
        out_ += "(?P<";
        i_ += 3;
        group_name();
      } else if (c == '(' && starts("(?P<")) {
        out_ += "(?P<";
        i_ += 4;
        group_name();
      } else {
        out_ += c;
        ++i_;
      }
    }
    return {std::move(out_), std::move(names_)};
  }

 private:
  bool starts(std::string_view s) const { return p_.substr(i_, s.size()) == s; }

  void copy(std::size_t n) {
    n = std::min(n, p_.size() - i_);
    out_.append(p_, i_, n);
    i_ += n;
  }

  void group_name() {
    const std::size_t close = p_.find('>', i_);
    if (close != std::string_view::npos) names_.emplace_back(p_.substr(i_, close - i_));
  }

  void escape_outside() {
    if (i_ + 1 >= p_.size()) return copy(1);
    const char e = p_[i_ + 1];
    if (e == 'Q') {
      // Everything up to \E (or the end) is literal, backslashes included.
      const std::size_t end = p_.find("\\E", i_ + 2);
      return copy(end == std::string_view::npos ? p_.size() - i_ : end + 2 - i_);
    }
    if (unicode_ && is_class_escape(e)) {
      const bool negated = e == 'S' || e == 'D';
      if (e == 's' || e == 'S') {
        out_ += negated ? "[^" : "[";
        out_ += kSpaceItems;
        out_ += ']';
      } else {
        out_ += negated ? "\\P{Nd}" : "\\p{Nd}";
      }
      i_ += 2;
      return;
    }
    copy(2);
  }

  void char_class() {
    copy(1);  // [
    if (i_ < p_.size() && p_[i_] == '^') copy(1);
    // A "]" right after the opening (and its "^") is a literal.
    if (i_ < p_.size() && p_[i_] == ']') copy(1);
    while (i_ < p_.size()) {
      const char c = p_[i_];
      if (c == ']') return copy(1);
      if (c == '[' && starts("[:")) {
        // RE2 reads "[:" as a POSIX class when ":]" follows anywhere later.
        const std::size_t end = p_.find(":]", i_ + 2);
        if (end != std::string_view::npos) {
          copy(end + 2 - i_);
          continue;
        }
        copy(1);
        continue;
      }
      if (c == '\\' && i_ + 1 < p_.size()) {
        const char e = p_[i_ + 1];
        if (unicode_ && is_class_escape(e)) {
          if (e == 's') out_ += kSpaceItems;
          if (e == 'S') out_ += kNonSpaceItems;
          if (e == 'd') out_ += "\\p{Nd}";
          if (e == 'D') out_ += "\\P{Nd}";
          i_ += 2;
          // After a class item a "-" is a literal to RE2; escape it so the last range of the
          // expansion does not become the start of a range.
          if (i_ < p_.size() && p_[i_] == '-') {
            out_ += "\\-";
            ++i_;
          }
          continue;
        }
        copy(2);
        continue;
      }
      copy(1);
    }
  }

  std::string_view p_;
  bool unicode_;
  std::size_t i_ = 0;
  std::string out_;
  std::vector<std::string> names_;
};

// RE2 marks a group that did not take part with a null data pointer, so the text searched must
// never have one itself.
std::string_view non_null(std::string_view text) {
  return text.data() ? text : std::string_view("");
}

// Calls `on_match(sub)` for every match by the find-all rule; stops early when it returns false.
template <class F>
void scan(const RE2& re, std::string_view text, int nsub, F&& on_match) {
  const re2::StringPiece input(text.data(), text.size());
  std::vector<re2::StringPiece> sub(static_cast<std::size_t>(nsub));
  std::size_t pos = 0;
  bool have_last = false;
  std::size_t last_end = 0;
  while (pos <= text.size()) {
    if (!re.Match(input, pos, text.size(), RE2::UNANCHORED, sub.data(), nsub)) return;
    const auto start = static_cast<std::size_t>(sub[0].data() - text.data());
    const std::size_t end = start + sub[0].size();
    if (start == end) {
      std::size_t next = end;
      if (end < text.size()) {
        utf8::next(text, next);
      } else {
        next = text.size() + 1;
      }
      pos = next;
      if (have_last && end == last_end) continue;
    } else {
      pos = end;
    }
    have_last = true;
    last_end = end;
    if (!on_match(sub.data())) return;
  }
}

void fill(Match& m, std::string_view text, const re2::StringPiece* sub, std::size_t n) {
  m.text = text;
  m.groups.resize(n);
  for (std::size_t g = 0; g < n; ++g) {
    if (sub[g].data() == nullptr) {
      m.groups[g] = Span{};
    } else {
      const auto start = static_cast<std::size_t>(sub[g].data() - text.data());
      m.groups[g] = Span{start, start + sub[g].size(), true};
    }
  }
}

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

struct Regex::Impl {
  std::string pattern;
  std::unique_ptr<RE2> re;
  int groups = 0;
  std::map<std::string, int, std::less<>> names;

  // A replacement template read once per call: literal pieces and group references.
  struct Piece {
    std::string_view literal;
    int group = -1;  // >= 0: a group reference
  };

  int resolve(std::string_view name) const {
    if (name.find_first_not_of("0123456789") == std::string_view::npos) {
      int n = 0;
      for (char c : name) {
        n = n * 10 + (c - '0');
        if (n > groups) return -1;
      }
      return n;
    }
    const auto it = names.find(name);
    return it == names.end() ? -1 : it->second;
  }

  // Parses `tpl`; missing groups are dropped, as they expand to nothing. `max_group` is the
  // highest group referenced (0 when none), so matching asks RE2 for no more groups than needed.
  std::vector<Piece> parse_template(std::string_view tpl, int& max_group) const {
    std::vector<Piece> pieces;
    max_group = 0;
    std::size_t lit = 0;
    std::size_t i = 0;
    auto reference = [&](std::size_t dollar, std::string_view name, std::size_t after) {
      if (dollar > lit) pieces.push_back({tpl.substr(lit, dollar - lit), -1});
      const int g = resolve(name);
      if (g >= 0) {
        pieces.push_back({{}, g});
        max_group = std::max(max_group, g);
      }
      i = lit = after;
    };
    while (i < tpl.size()) {
      if (tpl[i] != '$') {
        ++i;
        continue;
      }
      if (i + 1 < tpl.size() && tpl[i + 1] == '$') {
        pieces.push_back({tpl.substr(lit, i + 1 - lit), -1});
        i = lit = i + 2;
        continue;
      }
      if (i + 1 < tpl.size() && tpl[i + 1] == '{') {
        const std::size_t close = tpl.find('}', i + 2);
        if (close != std::string_view::npos && close > i + 2) {
          reference(i, tpl.substr(i + 2, close - i - 2), close + 1);
        } else {
          ++i;
        }
        continue;
      }
      std::size_t j = i + 1;
      while (j < tpl.size() && is_name_char(tpl[j])) ++j;
      if (j == i + 1) {
        ++i;
        continue;
      }
      reference(i, tpl.substr(i + 1, j - i - 1), j);
    }
    if (lit < tpl.size()) pieces.push_back({tpl.substr(lit), -1});
    return pieces;
  }

  static void expand(const std::vector<Piece>& pieces, const re2::StringPiece* sub,
                     std::string& out) {
    for (const Piece& p : pieces) {
      if (p.group < 0) {
        out.append(p.literal);
      } else if (sub[p.group].data() != nullptr) {
        out.append(sub[p.group].data(), sub[p.group].size());
      }
    }
  }
};

Regex::Regex(std::string_view pattern, Options options) {
  RE2::Options opts;
  opts.set_log_errors(false);
  opts.set_max_mem(kMaxMem);
  opts.set_case_sensitive(!options.case_insensitive);

  Translation t = Translator(pattern, true).run();
  auto re = std::make_unique<RE2>(t.pattern, opts);
  if (!re->ok()) {
    // RE2 quotes the offending part of the pattern; quote the user's text rather than the
    // rewritten one when the plain reading fails the same way.
    std::string reason = re->error();
    if (re->error_code() != RE2::ErrorPatternTooLarge) {
      const RE2 plain(Translator(pattern, false).run().pattern, opts);
      if (!plain.ok()) reason = plain.error();
    }
    throw Error("invalid regular expression: " + reason);
  }
  std::set<std::string_view> seen;
  for (const std::string& name : t.names) {
    if (!seen.insert(name).second) {
      throw Error("invalid regular expression: duplicate capture group name: " + name);
    }
  }

  auto impl = std::make_shared<Impl>();
  impl->pattern = std::string(pattern);
  impl->groups = re->NumberOfCapturingGroups();
  for (const auto& [name, index] : re->NamedCapturingGroups()) impl->names.emplace(name, index);
  impl->re = std::move(re);
  impl_ = std::move(impl);
}

const std::string& Regex::pattern() const {
  return impl_->pattern;
}

std::size_t Regex::group_count() const {
  return static_cast<std::size_t>(impl_->groups);
}

std::optional<std::size_t> Regex::group_index(std::string_view name) const {
  const auto it = impl_->names.find(name);
  if (it == impl_->names.end()) return std::nullopt;
  return static_cast<std::size_t>(it->second);
}

bool Regex::search(std::string_view text) const {
  text = non_null(text);
  return impl_->re->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(),
                          RE2::UNANCHORED, nullptr, 0);
}

std::optional<Match> Regex::find(std::string_view text) const {
  text = non_null(text);
  const int n = impl_->groups + 1;
  std::vector<re2::StringPiece> sub(static_cast<std::size_t>(n));
  if (!impl_->re->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED,
                        sub.data(), n)) {
    return std::nullopt;
  }
  Match m;
  fill(m, text, sub.data(), sub.size());
  return m;
}

std::vector<Match> Regex::find_all(std::string_view text) const {
  text = non_null(text);
  const int n = impl_->groups + 1;
  std::vector<Match> all;
  scan(*impl_->re, text, n, [&](const re2::StringPiece* sub) {
    fill(all.emplace_back(), text, sub, static_cast<std::size_t>(n));
    return true;
  });
  return all;
}

std::string Regex::replace_first(std::string_view text, std::string_view replacement) const {
  text = non_null(text);
  int max_group = 0;
  const auto pieces = impl_->parse_template(replacement, max_group);
  const int n = max_group + 1;
  std::vector<re2::StringPiece> sub(static_cast<std::size_t>(n));
  if (!impl_->re->Match(re2::StringPiece(text.data(), text.size()), 0, text.size(), RE2::UNANCHORED,
                        sub.data(), n)) {
    return std::string(text);
  }
  const auto start = static_cast<std::size_t>(sub[0].data() - text.data());
  std::string out;
  out.reserve(text.size() + replacement.size());
  out.append(text.substr(0, start));
  Impl::expand(pieces, sub.data(), out);
  out.append(text.substr(start + sub[0].size()));
  return out;
}

std::string Regex::replace_all(std::string_view text, std::string_view replacement) const {
  text = non_null(text);
  int max_group = 0;
  const auto pieces = impl_->parse_template(replacement, max_group);
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  scan(*impl_->re, text, max_group + 1, [&](const re2::StringPiece* sub) {
    const auto start = static_cast<std::size_t>(sub[0].data() - text.data());
    out.append(text.data() + copied, start - copied);
    Impl::expand(pieces, sub, out);
    copied = start + sub[0].size();
    return true;
  });
  out.append(text.data() + copied, text.size() - copied);
  return out;
}

std::string Regex::replace_all(std::string_view text, const Replacer& replacer) const {
  text = non_null(text);
  const int n = impl_->groups + 1;
  std::string out;
  out.reserve(text.size());
  std::size_t copied = 0;
  Match m;
  scan(*impl_->re, text, n, [&](const re2::StringPiece* sub) {
    fill(m, text, sub, static_cast<std::size_t>(n));
    out.append(text.data() + copied, m.start() - copied);
    out += replacer(m);
    copied = m.end();
    return true;
  });
  out.append(text.data() + copied, text.size() - copied);
  return out;
}

std::string_view Match::str(std::size_t i) const {
  if (i >= groups.size() || !groups[i].matched) return {};
  return text.substr(groups[i].start, groups[i].end - groups[i].start);
}

std::string escape(std::string_view literal) {
  return RE2::QuoteMeta(re2::StringPiece(literal.data(), literal.size()));
}

}  // namespace foundation::regex
