// Here-documents: the operator and its delimiter word, the start of the body on the next line,
// and the delimiter line that ends it. Part of the lexer of shell_lexer.hpp.
#include <algorithm>
#include <string>

#include "shell_lexer_state.hpp"
#include "shell_words.hpp"

namespace workflow_engine::flow::shell {

// "<<" or "<<-" and the delimiter word after it.
std::size_t Lexer::heredoc_operator(std::size_t i) {
  end_word();
  std::size_t j = i + 2;
  HereDocSpec spec;
  if (j < t_.size() && t_[j] == '-') {
    spec.strip_tabs = true;
    ++j;
  }
  auto continuation = [&] { return t_[j] == '\\' && j + 1 < t_.size() && t_[j + 1] == '\n'; };
  while (j < t_.size() && (t_[j] == ' ' || t_[j] == '\t' || continuation())) {
    j += t_[j] == '\\' ? 2 : 1;
  }
  const std::size_t start = j;
  while (j < t_.size() && !is_blank_or_operator(t_[j])) {
    if (continuation()) {
      j += 2;
      continue;
    }
    if (std::string_view name = placeholder_at_(j); !name.empty()) {
      refuse(name, "as a here-document's delimiter");
    }
    const char c = t_[j];
    if (c == '\'' || c == '"') {
      spec.quoted = true;
      std::size_t close = t_.find(c, j + 1);
      if (close == std::string_view::npos) close = t_.size();
      spec.delimiter.append(t_.substr(j + 1, close - j - 1));
      j = close + 1;
    } else if (c == '\\') {
      spec.quoted = true;
      if (j + 1 < t_.size()) spec.delimiter += t_[j + 1];
      j += 2;
    } else {
      spec.delimiter += c;
      ++j;
    }
  }
  j = std::min(j, t_.size());
  if (j > start) pending_.push_back(std::move(spec));
  return j - i;
}

void Lexer::start_heredoc() {
  Frame f = frame(Context::HereDoc);
  f.heredoc = std::move(pending_.front());
  pending_.erase(pending_.begin());
  stack_.push_back(std::move(f));
  line_start_ = true;
  out_line_begin_ = out_.size() + 1;  // after the line break being copied
  line_has_value_ = false;
}

// At the start of a line of a here-document: the delimiter line ends the body.
std::size_t Lexer::heredoc_end(std::size_t i) {
  std::size_t h = stack_.size();
  while (h > 0 && stack_[h - 1].context != Context::HereDoc) --h;
  if (h == 0) return 0;
  const HereDocSpec& spec = stack_[h - 1].heredoc;
  std::size_t eol = t_.find('\n', i);
  if (eol == std::string_view::npos) eol = t_.size();
  std::string_view line = t_.substr(i, eol - i);
  if (spec.strip_tabs) {
    while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
  }
  if (line != spec.delimiter) return 0;
  if (h != stack_.size()) {
    lost_ = "after a here-document that ends inside a substitution";
    return 0;
  }
  stack_.pop_back();
  word_start_ = true;
  word_empty_ = true;
  const std::size_t n = eol < t_.size() ? eol - i + 1 : eol - i;
  if (eol < t_.size() && !pending_.empty()) {
    start_heredoc();
    out_line_begin_ = out_.size() + n;  // after the delimiter line being copied
  }
  return n;
}

}  // namespace workflow_engine::flow::shell
