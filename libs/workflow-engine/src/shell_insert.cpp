#include <string>
#include <vector>

#include "shell_lexer_state.hpp"
#include "shell_quoting.hpp"
#include "shell_words.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/shell.hpp"

namespace workflow_engine::flow::shell {

namespace {

constexpr std::string_view kAdvice =
    "; use placeholders only as plain words, inside quotes or in a comment";

}  // namespace

void refuse(std::string_view placeholder, std::string_view where) {
  throw WorkflowError::invalid(std::string(placeholder) + " " + std::string(where) +
                               " cannot be quoted safely" + std::string(kAdvice));
}

// Writes the values of the placeholder `name` (several for {files}, joined by spaces).
void Lexer::insert(std::string_view name, const std::vector<const std::string*>& values) {
  check_context(name);
  if (first_placeholder_.empty()) first_placeholder_ = std::string(name);
  if (escape_pending_) {
    // A backslash before the placeholder would escape the value's opening quote; followed by
    // a line break it is a line continuation, which the shell removes.
    out_ += '\n';
    escape_pending_ = false;
    word_start_ = saved_word_start_;
    word_empty_ = saved_word_empty_;
  }
  const Frame& top = stack_.back();
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (k > 0) write_value(top, " ");
    std::string value = *values[k];
    // A word that begins with "-" would reach the program as an option.
    if (word_empty_ && value.starts_with('-') && top.context != Context::Comment &&
        top.context != Context::HereDoc) {
      value = "./" + value;
    }
    if (top.context == Context::HereDoc && !top.heredoc.quoted &&
        value.find('\n') != std::string::npos) {
      throw WorkflowError::invalid(std::string(name) +
                                   " inside a here-document cannot hold a line break; the "
                                   "file name contains one");
    }
    write_value(top, quote_for(top, value), name);
  }
  word_start_ = false;
  word_empty_ = false;
  line_start_ = false;
  if (Frame* w = word_frame()) w->word += '\x01';  // a placeholder is never a keyword
}

std::string Lexer::finish() {
  if (stack_.back().context == Context::HereDoc) end_heredoc_line("");
  if (stack_.back().context == Context::Comment) stack_.pop_back();
  // A here-document may run to the end of the text, but a quote, a substitution or anything
  // else left open is read differently by each shell at the end of the text.
  const bool open =
      stack_.size() > 2 || (stack_.size() == 2 && stack_.back().context != Context::HereDoc);
  if (open && !first_placeholder_.empty()) {
    refuse(first_placeholder_, "in a template that ends inside a quote or substitution");
  }
  return std::move(out_);
}

// The rendered line of a here-document body that holds a value must not end the body.
void Lexer::end_heredoc_line(std::string_view line_break) {
  const Frame& top = stack_.back();
  if (line_has_value_) {
    std::string_view line = std::string_view(out_).substr(out_line_begin_);
    if (top.heredoc.strip_tabs) {
      while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
    }
    if (line == top.heredoc.delimiter) {
      throw WorkflowError::invalid(
          value_name_ +
          " inside a here-document would end it early: the file name makes a "
          "line equal to its delimiter \"" +
          top.heredoc.delimiter + "\"");
    }
  }
  out_line_begin_ = out_.size() + line_break.size();
  line_has_value_ = false;
}

// Appends a value's text; in a quoted here-document its line breaks end lines of the body.
void Lexer::write_value(const Frame& top, std::string_view text, std::string_view name) {
  if (top.context != Context::HereDoc) {
    out_ += text;
    return;
  }
  if (!name.empty()) value_name_ = std::string(name);
  for (char c : text) {
    line_has_value_ = true;
    if (c == '\n') end_heredoc_line("\n");
    out_ += c;
  }
  line_has_value_ = true;
}

// Refuses a placeholder that stands where this reading cannot make it inert.
void Lexer::check_context(std::string_view name) {
  if (!lost_.empty()) refuse(name, lost_);
  bool below_heredoc = false;
  for (std::size_t k = stack_.size(); k-- > 0;) {
    const Frame& f = stack_[k];
    switch (f.context) {
      case Context::Param:
        refuse(name, "inside ${…}");
      case Context::Arith:
        refuse(name, "inside arithmetic ($((…)), ((…)) or $[…])");
      case Context::AnsiC:
        refuse(name, "inside $'…'");
      case Context::Double:
        if (f.locale) refuse(name, "inside $\"…\"");
        break;
      case Context::HereDoc:
        if (k + 1 != stack_.size()) refuse(name, "inside a substitution in a here-document");
        below_heredoc = true;
        break;
      case Context::Backtick:
        if (below_heredoc) refuse(name, "inside a here-document within backquotes");
        break;
      default:
        break;
    }
  }
  const Frame& top = stack_.back();
  if (top.context == Context::HereDoc) {
    if (escape_pending_) refuse(name, "after a backslash in a here-document");
    return;
  }
  if (top.context == Context::Comment) return;
  Frame* w = word_frame();
  if (w == nullptr) return;
  if (!w->reparse.empty()) refuse(name, w->reparse);
  if (w->dup_target) refuse(name, "as the target of >& or <&");
  if (w->cond) {
    if (w->cond_arith) refuse(name, kCondWhere);
    if (w->cond_placeholder.empty()) w->cond_placeholder = std::string(name);
  }
  if (in_subscript(w->word)) refuse(name, "in an array subscript");
}

// `value` written so that it stays one inert part of its word at the innermost frame.
std::string Lexer::quote_for(const Frame& top, std::string_view value) const {
  std::string out;
  switch (top.context) {
    case Context::Single:
      out = replaced(value, '\'', "'\\''");
      break;
    case Context::Double:
      out = backslashed(value, "\\\"$`");
      break;
    case Context::Comment:
      out = replaced(value, '\n', " ");
      break;
    case Context::HereDoc:
      out = top.heredoc.quoted ? std::string(value) : backslashed(value, "\\$`");
      break;
    default:
      out = shell_quote(value);
      break;
  }
  // The text inside `…` goes through one more backslash pass before it is parsed, which
  // takes a backslash away before \ ` and $; each enclosing layer needs its own escaping.
  for (const Frame& f : stack_) {
    if (f.context == Context::Backtick) out = backslashed(out, "\\`$");
  }
  return out;
}

}  // namespace workflow_engine::flow::shell
