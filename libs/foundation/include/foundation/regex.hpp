// Regular expressions (RE2: matching time linear in the text, whatever the pattern).
//
// Syntax is RE2's Perl-like syntax on UTF-8 text, with these adjustments:
//   - `(?<name>…)` is accepted as well as `(?P<name>…)`; a name used twice is an error.
//   - `\s` is the 25 Unicode White_Space code points (U+00A0, U+3000, U+2028, …; not U+200B),
//     `\d` is general category Nd (any script's decimal digits, "٣" included); `\S` and `\D`
//     are their complements. This holds inside bracketed classes too: `[^\s<>]`, `[\d.]`.
//   - `\w` and `\b` keep RE2's ASCII meaning: only [0-9A-Za-z_] are word characters, so
//     `\bcafé\b` does not match "café" (there is no boundary after "é").
//   - Without (?m), `^` and `$` match only at the ends of the text ("$" not before a final "\n").
// Case-insensitive matching uses Unicode simple case folding. Backreferences and look-around
// are not supported and are errors.
//
// A `Regex` is compiled once and then read-only: copies share the compiled form and every
// method is safe to call from many threads at once. A moved-from Regex may only be assigned to
// or destroyed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace foundation::regex {

// A pattern that does not compile; `what()` is "invalid regular expression: {reason}". Patterns
// whose compiled form would exceed the memory limit (8 MB) fail here too, not when matching.
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

struct Options {
  bool case_insensitive = false;
};

// Byte offsets of a group in the searched text. `matched` is false for a group that did not take
// part in the match (then start == end == 0), which differs from a group that matched "".
struct Span {
  std::size_t start = 0;
  std::size_t end = 0;
  bool matched = false;
};

struct Match {
  std::string_view text;     // the whole text that was searched
  std::vector<Span> groups;  // [0] is the whole match, then one per capturing group

  std::size_t start() const { return groups[0].start; }
  std::size_t end() const { return groups[0].end; }
  // The text of group `i`; empty when there is no such group or it did not take part.
  std::string_view str(std::size_t i = 0) const;
};

class Regex {
 public:
  // Throws Error.
  explicit Regex(std::string_view pattern, Options options = {});

  // The pattern as given.
  const std::string& pattern() const;
  // Number of capturing groups, not counting the whole match.
  std::size_t group_count() const;
  // Index of the group called `name`, if there is one.
  std::optional<std::size_t> group_index(std::string_view name) const;

  // True when the pattern matches somewhere in `text`.
  bool search(std::string_view text) const;

  // The leftmost match (leftmost-first alternation, as in Perl), if any.
  std::optional<Match> find(std::string_view text) const;

  // All non-overlapping matches from left to right. After a match, searching resumes where it
  // ended; an empty match that ends where the previous match ended is skipped and the search
  // moves on by one code point. So "a*" over "baaa" gives "" at 0 and "aaa" at 1, and "" over
  // "ab" gives the three empty matches at 0, 1 and 2.
  std::vector<Match> find_all(std::string_view text) const;

  // `text` with its first match, or every match as `find_all` finds them, replaced by the
  // expanded `replacement` template:
  //   $$            a single "$"
  //   $name, $1     the group with that name or number ($0 is the whole match); the name is the
  //                 longest run of ASCII letters, digits and "_", so "$1a" names a group "1a"
  //   ${name}, ${1} the same with the name delimited, so "${1}a" is group 1 followed by "a";
  //                 the name is all the text up to the first "}"
  // A group that does not exist or did not take part gives "". A "$" that starts no reference
  // ("$", "$-", "${", "${}") is kept as it is. The output is built in one pass over the text.
  std::string replace_first(std::string_view text, std::string_view replacement) const;
  std::string replace_all(std::string_view text, std::string_view replacement) const;

  // Like replace_all, with each match replaced by what `replacer` returns for it.
  using Replacer = std::function<std::string(const Match&)>;
  std::string replace_all(std::string_view text, const Replacer& replacer) const;

 private:
  struct Impl;
  std::shared_ptr<const Impl> impl_;
};

// `literal` with every character that has a meaning in a pattern escaped, so that the result
// matches exactly `literal`.
std::string escape(std::string_view literal);

}  // namespace foundation::regex
