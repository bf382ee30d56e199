/*
 * Sorts characters and words of shell text by scanning only the argument given; no state is kept
 * between calls. The word tests build on the identifier tests to find where a name stops and a
 * subscript or an assignment begins.
 */
#include "shell_words.hpp"

namespace workflow_engine::flow::shell {

bool is_blank_or_operator(char c) {
  return std::string_view(" \t\n;&|()<>").find(c) != std::string_view::npos;
}

// The ranges are spelled out, so the locale plays no part and bytes of multi-byte characters do
// not count as letters.
bool is_identifier_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_identifier_char(char c) {
  return is_identifier_start(c) || (c >= '0' && c <= '9');
}

// True while the bracket is still open: "a[" and "[x" count, "a[1]" does not, and neither does
// "1a[", whose first character cannot start a name.
bool in_subscript(std::string_view word) {
  if (word.starts_with('[')) return word.find(']') == std::string_view::npos;
  if (word.empty() || !is_identifier_start(word[0])) return false;
  std::size_t k = 1;
  while (k < word.size() && is_identifier_char(word[k])) ++k;
  return k < word.size() && word[k] == '[' && word.find(']', k) == std::string_view::npos;
}

// Reserved words are compared with their quoting in place, because a quoted 'if' is an ordinary
// command name. Builtins are compared unquoted, because \command still runs command.
bool keeps_command_start(std::string_view w, std::string_view unquoted) {
  for (std::string_view r :
       {"if", "then", "else", "elif", "do", "while", "until", "!", "{", "time"}) {
    if (w == r) return true;
  }
  return unquoted == "command" || unquoted == "builtin";
}

// Steps over the name, an optional subscript and an optional "+", then needs "=". For "a[1]+=x", k
// goes from 1 at "[" to 3 at "]", then to 4 at "+" and 5 at "=". A subscript that is not closed is
// no assignment.
bool is_assignment(std::string_view w) {
  if (w.empty() || !is_identifier_start(w[0])) return false;
  std::size_t k = 1;
  while (k < w.size() && is_identifier_char(w[k])) ++k;
  if (k < w.size() && w[k] == '[') {
    k = w.find(']', k);
    if (k == std::string_view::npos) return false;
    ++k;
  }
  if (k < w.size() && w[k] == '+') ++k;
  return k < w.size() && w[k] == '=';
}

bool is_digits(std::string_view w) {
  // The empty word needs its own test, since the search finds no non-digit in it either.
  return !w.empty() && w.find_first_not_of("0123456789") == std::string_view::npos;
}

std::string without_quotes(std::string_view w) {
  std::string out;
  for (char c : w) {
    if (c != '\'' && c != '"' && c != '\\') out += c;
  }
  return out;
}

bool is_cond_arith_operator(std::string_view w) {
  for (std::string_view op : {"-eq", "-ne", "-lt", "-le", "-gt", "-ge", "-v"}) {
    if (w == op) return true;
  }
  return false;
}

}  // namespace workflow_engine::flow::shell
