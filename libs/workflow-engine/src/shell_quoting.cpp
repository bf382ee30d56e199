/*
 * Builds escaped copies of text for shell commands, one byte at a time. Single-quoting rests on
 * the general replacement helper.
 */
#include "shell_quoting.hpp"

#include "workflow_engine/shell.hpp"

namespace workflow_engine::flow::shell {

std::string backslashed(std::string_view text, std::string_view specials) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (specials.find(c) != std::string_view::npos) out += '\\';
    out += c;
  }
  return out;
}

std::string replaced(std::string_view text, char from, std::string_view to) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == from) {
      out += to;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace workflow_engine::flow::shell

namespace workflow_engine::flow {

// A single-quoted string cannot contain a single quote, so each one closes the string, adds an
// escaped quote and opens it again: it's becomes 'it'\''s'. Empty text becomes '', which is still
// a word.
std::string shell_quote(std::string_view text) {
  return "'" + shell::replaced(text, '\'', "'\\''") + "'";
}

}  // namespace workflow_engine::flow
