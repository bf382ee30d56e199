/*
 * Pulls email addresses, links and phone numbers out of free text. Each extractor hands collect a
 * pattern and a callback that trims or rejects a match and derives the key used to spot
 * duplicates. Results keep the order and spelling of their first appearance, and finding none is
 * reported as an error.
 */
#include <string>
#include <unordered_set>
#include <vector>

#include "action_engine/error.hpp"
#include "actions.hpp"
#include "case_map.hpp"
#include "foundation/regex.hpp"
#include "foundation/utf8.hpp"

namespace action_engine::detail {

namespace {

using foundation::regex::Regex;

const Regex& email_pattern() {
  static const Regex compiled{R"re((?i)\b[a-z0-9._%+\-]+@[a-z0-9.\-]+\.[a-z]{2,}\b)re"};
  return compiled;
}

const Regex& phone_pattern() {
  static const Regex compiled{R"re((?:\+|\b00|\(|\b)\d[\d\s().\-/]{5,}\d\b)re"};
  return compiled;
}

const Regex& url_pattern() {
  static const Regex compiled{R"re((?i)\b(?:https?://|www\.)[^\s<>"'`)\]}]+)re"};
  return compiled;
}

// Runs `pattern` over `text`; each match becomes a candidate (or is dropped when `candidate`
// returns false) with a key; the first candidate of every key is reported, one per line.
template <class MakeCandidate>
std::string collect(const Regex& pattern, std::string_view text, const char* label,
                    MakeCandidate make) {
  std::unordered_set<std::string> seen;
  std::string out;
  for (const foundation::regex::Match& m : pattern.find_all(text)) {
    std::string_view candidate;
    std::string key;
    if (!make(m.str(0), candidate, key)) continue;
    if (!seen.insert(std::move(key)).second) continue;
    if (!out.empty()) out += '\n';
    out += candidate;
  }
  // Every accepted match leaves a key here, so an empty set means there was no match or the
  // callback refused them all.
  if (seen.empty()) throw TextError::nothing_found(label);
  return out;
}

bool ascii_digit(char c) {
  return c >= '0' && c <= '9';
}

// Dates such as 2024-01-31 or 31.01.2024: three parts of at most four ASCII digits each.
bool looks_like_date(std::string_view s) {
  std::size_t parts = 1;
  std::size_t part_length = 0;
  for (char c : s) {
    if (c == '-' || c == '.' || c == '/') {
      // A fourth part rules a date out, as does a fifth digit in one part: "030-1234567" fails in
      // its second part and stays a phone number.
      if (++parts > 3) return false;
      part_length = 0;
    } else if (!ascii_digit(c) || ++part_length > 4) {
      return false;
    }
  }
  return parts == 3;
}

}  // namespace

std::string extract_emails(std::string_view text) {
  return collect(email_pattern(), text, "no email addresses",
                 [](std::string_view m, std::string_view& candidate, std::string& key) {
                   candidate = m;
                   // Addresses that differ only in case count as one.
                   key = to_lower(m);
                   return true;
                 });
}

std::string extract_urls(std::string_view text) {
  return collect(
      url_pattern(), text, "no links",
      [](std::string_view m, std::string_view& candidate, std::string& key) {
        // The pattern takes sentence punctuation as part of a link, so it is cut off before the
        // key is made; a match ending in "?!" loses both characters.
        while (!m.empty() && std::string_view(".,;:!?").find(m.back()) != std::string_view::npos) {
          m.remove_suffix(1);
        }
        candidate = m;
        key = to_lower(m);
        return true;
      });
}

std::string extract_phones(std::string_view text) {
  return collect(phone_pattern(), text, "no phone numbers",
                 [](std::string_view m, std::string_view& candidate, std::string& key) {
                   candidate = foundation::utf8::trim(m);
                   // Only digits enter the key, so "+49 30 1234567" and "49-30-1234567" are the
                   // same number.
                   for (char c : candidate) {
                     if (ascii_digit(c)) key += c;
                   }
                   // The pattern counts separators towards its minimum length, so digits are
                   // counted here: "12 34 56" matches but has six and is dropped.
                   if (key.size() < 7 || key.size() > 15) return false;
                   return !looks_like_date(candidate);
                 });
}

}  // namespace action_engine::detail
