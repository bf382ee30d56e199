#include <string>
#include <vector>

#include "shell_lexer_state.hpp"
#include "shell_words.hpp"

namespace workflow_engine::flow::shell {

Lexer::Lexer(std::string_view tmpl, const PlaceholderAt& placeholder_at)
    : t_(tmpl), placeholder_at_(placeholder_at) {
  stack_.push_back(frame(Context::Plain));
  out_.reserve(tmpl.size());
}

// Copies template text at `i`; returns how many bytes it took.
std::size_t Lexer::copy(std::size_t i) {
  std::size_t n = step(i);
  out_.append(t_.substr(i, n));
  return n;
}

std::size_t Lexer::step(std::size_t i) {
  const char c = t_[i];
  if (line_start_) {
    line_start_ = false;
    if (std::size_t n = heredoc_end(i)) return n;
  }
  if (escape_pending_) {
    escape_pending_ = false;
    if (c == '\n') {
      // A line continuation vanishes: the word goes on as if the two bytes were not there.
      word_start_ = saved_word_start_;
      word_empty_ = saved_word_empty_;
    } else {
      literal(c);
    }
    return 1;
  }
  Frame& top = stack_.back();
  switch (top.context) {
    case Context::Single:
      if (c == '\'') {
        stack_.pop_back();
      } else {
        literal(c);
      }
      return 1;
    case Context::AnsiC:
      if (c == '\\') return i + 1 < t_.size() ? 2 : 1;
      if (c == '\'') stack_.pop_back();
      return 1;
    case Context::Comment:
      if (c == '\n') {
        stack_.pop_back();
        boundary(c, i);
      } else if (c == '`' && stack_.size() > 1 &&
                 stack_[stack_.size() - 2].context == Context::Backtick) {
        // A `…` ends at its closing backtick before its contents are read, comments included.
        stack_.pop_back();
        stack_.pop_back();
        after_substitution();
      }
      return 1;
    case Context::Double:
      if (c == '\\') return escape(i);
      if (c == '"') {
        stack_.pop_back();
        return 1;
      }
      if (c == '`') return open_backtick();
      if (c == '$') return dollar(i, false);
      literal(c);
      return 1;
    case Context::HereDoc:
      if (c == '\n') {
        end_heredoc_line("\n");
        line_start_ = true;
        return 1;
      }
      if (!top.heredoc.quoted) {
        if (c == '\\') return escape(i);
        if (c == '`') return open_backtick();
        if (c == '$') return dollar(i, false);
      }
      return 1;
    case Context::Param:
    case Context::Arith:
      return nested(i);
    case Context::Plain:
    case Context::Backtick:
      break;
  }
  return command_text(i);
}

// Inside ${…} and arithmetic: only where the construct ends matters, since no placeholder
// may stand in it.
std::size_t Lexer::nested(std::size_t i) {
  const char c = t_[i];
  Frame& top = stack_.back();
  if (c == '\\') return escape(i);
  if (c == '\'') {
    stack_.push_back(frame(Context::Single));
  } else if (c == '"') {
    stack_.push_back(frame(Context::Double));
  } else if (c == '`') {
    return open_backtick();
  } else if (c == '$') {
    return dollar(i, false);
  } else if (top.context == Context::Param) {
    if (c == '{') {
      ++top.depth;
    } else if (c == '}') {
      if (top.depth-- == 0) close_nested();
    }
  } else if (top.closer == ']') {
    if (c == '[') {
      ++top.depth;
    } else if (c == ']') {
      if (top.depth-- == 0) close_nested();
    }
  } else if (c == '(') {
    ++top.depth;
  } else if (c == ')') {
    if (top.depth == 0 && i + 1 < t_.size() && t_[i + 1] == ')') {
      close_nested();
      return 2;
    }
    if (top.depth > 0) --top.depth;
  }
  return 1;
}

void Lexer::close_nested() {
  stack_.pop_back();
  after_substitution();
}

std::size_t Lexer::command_text(std::size_t i) {
  const char c = t_[i];
  Frame& top = stack_.back();
  const bool at_word_start = word_start_;
  if (c == '\\') return escape(i);
  if (c == '\'') {
    top.word += c;
    word_start_ = false;
    stack_.push_back(frame(Context::Single));
    return 1;
  }
  if (c == '"') {
    top.word += c;
    word_start_ = false;
    stack_.push_back(frame(Context::Double));
    return 1;
  }
  if (c == '`') {
    if (top.context == Context::Backtick) {
      end_word();
      stack_.pop_back();
      after_substitution();
      return 1;
    }
    top.word += c;
    return open_backtick();
  }
  if (c == '$') return dollar(i, true);
  if (c == '#' && at_word_start) {
    stack_.push_back(frame(Context::Comment));
    return 1;
  }
  if (c == '(' && at_word_start && i + 1 < t_.size() && t_[i + 1] == '(') {
    stack_.push_back(frame(Context::Arith));
    word_start_ = false;
    word_empty_ = false;
    return 2;
  }
  if (c == '(' && !top.word.empty() && top.word.back() == '=' && is_assignment(top.word)) {
    // a=( … ): the words of an array, which the assignment word goes on after.
    Frame f = frame(Context::Plain);
    f.compound = true;
    stack_.push_back(f);
    word_start_ = true;
    word_empty_ = true;
    return 1;
  }
  if (top.compound && std::string_view("(<>;&|\n#").find(c) != std::string_view::npos) {
    // bash reads these inside a=( … ) in ways of its own.
    lost_ = "after an array assignment holding ( < > ; & | # or a line break";
  }
  if (c == '<' && i + 1 < t_.size() && t_[i + 1] == '<') {
    if (i + 2 < t_.size() && t_[i + 2] == '<') {
      boundary(c, i);
      return 3;
    }
    return heredoc_operator(i);
  }
  if (c == ')' && top.compound) {
    end_word();
    stack_.pop_back();
    after_substitution();
    return 1;
  }
  if (is_blank_or_operator(c)) {
    if (c == ')' && top.subst) {
      if (top.depth == 0) {
        end_word();
        stack_.pop_back();
        after_substitution();
        return 1;
      }
      --top.depth;
    } else if (c == '(' && top.subst) {
      ++top.depth;
    }
    boundary(c, i);
    return 1;
  }
  literal(c);
  return 1;
}

// `$` and what it opens; `in_command` when the text around is command text.
std::size_t Lexer::dollar(std::size_t i, bool in_command) {
  const char next = i + 1 < t_.size() ? t_[i + 1] : '\0';
  const char after = i + 2 < t_.size() ? t_[i + 2] : '\0';
  if (Frame* w = word_frame()) {
    if (in_command && next != '\'' && next != '"') w->word += '$';
    if (next == '(' || next == '{' || next == '[' || is_identifier_char(next) ||
        std::string_view("@*#?$!-").find(next) != std::string_view::npos) {
      w->word_expands = true;
    }
  }
  word_start_ = false;
  word_empty_ = false;
  if (in_command && next == '\'') {
    stack_.push_back(frame(Context::AnsiC));
    return 2;
  }
  if (in_command && next == '"') {
    Frame f = frame(Context::Double);
    f.locale = true;
    stack_.push_back(f);
    return 2;
  }
  if (next == '(' && after == '(') {
    stack_.push_back(frame(Context::Arith));
    return 3;
  }
  if (next == '(') {
    Frame f = frame(Context::Plain);
    f.subst = true;
    stack_.push_back(f);
    word_start_ = true;
    word_empty_ = true;
    return 2;
  }
  if (next == '[') {
    Frame f = frame(Context::Arith);
    f.closer = ']';
    stack_.push_back(f);
    return 2;
  }
  if (next == '{') {
    stack_.push_back(frame(Context::Param));
    return 2;
  }
  return 1;
}

std::size_t Lexer::open_backtick() {
  if (Frame* w = word_frame()) w->word_expands = true;
  stack_.push_back(frame(Context::Backtick));
  word_start_ = true;
  word_empty_ = true;
  return 1;
}

// A substitution or quoted part ended; the word it stands in goes on.
void Lexer::after_substitution() {
  word_start_ = false;
  word_empty_ = false;
}

std::size_t Lexer::escape(std::size_t i) {
  // Inside `…` the shell first takes one backslash away before \ ` and $, and then parses
  // the rest: nested backquotes and such escapes are not followed.
  if (i + 1 < t_.size() && std::string_view("\\`$").find(t_[i + 1]) != std::string_view::npos &&
      inside_backticks()) {
    lost_ = "after \\\\, \\` or \\$ inside backquotes";
  }
  // A line continuation vanishes before the text is read: between two non-blank characters it
  // joins them into one token ($ and ( into $(, e and val into eval), which is not followed.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
  if (i + 2 < t_.size() && t_[i + 1] == '\n' && i > 0 && !blank(t_[i - 1]) && !blank(t_[i + 2])) {
    lost_ = "after a line continuation inside a word";
  }
  saved_word_start_ = word_start_;
  saved_word_empty_ = word_empty_;
  escape_pending_ = true;
  if (Frame* w = word_frame()) w->word += '\\';
  return 1;
}

void Lexer::literal(char c) {
  word_start_ = false;
  word_empty_ = false;
  const Frame& top = stack_.back();
  if (is_word_frame(top) || top.context == Context::Single || top.context == Context::Double) {
    if (Frame* w = word_frame()) w->word += c;
  }
}

// A blank, a line break or an operator character in command text.
void Lexer::boundary(char c, std::size_t i) {
  const bool redirect = c == '<' || c == '>';
  // ">&", "<&" and ">|" are redirection operators, not a background job or a pipe.
  const bool after_redirect = i > 0 && (t_[i - 1] == '<' || t_[i - 1] == '>');
  end_word(redirect);
  Frame& top = stack_.back();
  if (redirect) {
    top.redirect_target = true;
  } else if (after_redirect && c == '&') {
    // bash expands the word after >& and <& a second time when it is no number.
    top.dup_target = true;
  } else if (!after_redirect && std::string_view(";&|()\n").find(c) != std::string_view::npos) {
    top.command_start = true;
    top.reparse.clear();
    top.redirect_target = false;
  }
  if (c == '\n' && !pending_.empty()) start_heredoc();
}

// `before_redirect`: the word is followed by < or >, so digits alone name a descriptor.
void Lexer::end_word(bool before_redirect) {
  Frame* f = word_frame();
  word_start_ = true;
  word_empty_ = true;
  if (f == nullptr || f->word.empty()) return;
  const std::string w = std::move(f->word);
  const bool expands = f->word_expands;
  f->word.clear();
  f->word_expands = false;
  if (f->redirect_target) {
    f->redirect_target = false;
    f->dup_target = false;
    return;
  }
  if (before_redirect && is_digits(w)) return;
  if (f->cond) {
    if (w == "]]") {
      f->cond = false;
      f->cond_arith = false;
      f->cond_placeholder.clear();
    } else if (is_cond_arith_operator(w)) {
      f->cond_arith = true;
      if (!f->cond_placeholder.empty()) refuse(f->cond_placeholder, kCondWhere);
    }
    return;
  }
  if (!f->command_start || is_assignment(w)) return;
  const std::string unquoted = without_quotes(w);
  if (w == "[[") {
    f->cond = true;
  } else if (unquoted == "let" || unquoted == "eval") {
    f->reparse = "as an argument of " + unquoted;
  } else if (expands && unquoted.find('/') == std::string::npos) {
    // Could name any builtin, eval included; a path cannot.
    f->reparse = "as an argument of a command whose name is an expansion";
  } else if (w == "case" && f->subst) {
    // A case pattern's ")" does not end the $(…), but this reading cannot tell them apart.
    lost_ = "after a case statement inside $(…)";
  }
  if (!keeps_command_start(w, unquoted)) f->command_start = false;
}

bool Lexer::inside_backticks() const {
  for (const Frame& f : stack_) {
    if (f.context == Context::Backtick) return true;
  }
  return false;
}

// The innermost frame of command text, unless a here-document body lies above it.
Frame* Lexer::word_frame() {
  for (std::size_t k = stack_.size(); k-- > 0;) {
    if (stack_[k].context == Context::HereDoc) return nullptr;
    if (is_word_frame(stack_[k])) return &stack_[k];
  }
  return nullptr;
}

std::string fill_placeholders(std::string_view tmpl, const PlaceholderAt& placeholder_at,
                              const ValuesOf& values_of) {
  Lexer lexer(tmpl, placeholder_at);
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const std::string_view name = placeholder_at(i);
    if (name.empty()) {
      i += lexer.copy(i);
      continue;
    }
    lexer.insert(name, values_of(name));
    i += name.size();
  }
  return lexer.finish();
}

}  // namespace workflow_engine::flow::shell
