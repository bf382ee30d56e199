#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "foundation/paths.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/shell.hpp"

namespace workflow_engine::flow {

namespace paths = foundation::paths;

namespace {

// Where in the template's shell syntax a placeholder stands.
enum class Context {
  Plain,     // outside quotes, at the top or inside $(…)
  Backtick,  // outside quotes inside `…`
  Single,    // inside '…'
  AnsiC,     // inside $'…' (bash only; backslashes escape quotes there)
  Double,    // inside "…", or $"…" with `locale`
  Comment,   // after a # that starts a word, up to the line's end
  Param,     // inside ${…}
  Arith,     // inside $((…)), ((…)) or $[…]
  HereDoc,   // the body of a here-document
};

struct HereDocSpec {
  std::string delimiter;
  bool quoted = false;      // <<'EOF', <<"EOF", <<\EOF: the body is taken literally
  bool strip_tabs = false;  // <<-EOF
};

struct Frame {
  Context context = Context::Plain;
  bool subst = false;   // a Plain frame opened by $(, which ends at its own ")"
  int depth = 0;        // open "(" of a $(…) or ((…)), "[" of $[…], "{" of ${…}
  char closer = ')';    // Arith: ')' for ((…)) and $((…)), ']' for $[…]
  bool locale = false;  // Double: opened by $"
  HereDocSpec heredoc;
  // Plain and Backtick frames follow the words of their command line.
  std::string word;               // the current word's template text so far
  bool command_start = true;      // the next word is a command name
  bool cond = false;              // inside [[ … ]]
  bool cond_arith = false;        // … which holds an arithmetic comparison or -v
  std::string cond_placeholder;   // … and the first placeholder in it
  std::string reparse;            // why the command reads its words as code, when it does
  bool word_expands = false;      // the current word holds an expansion
  bool redirect_target = false;   // the next word follows a redirection operator
  bool dup_target = false;        // … which is >& or <&
  bool compound = false;          // a Plain frame for the words of a=( … )
};

Frame frame(Context context) {
  Frame f;
  f.context = context;
  return f;
}

bool is_word_frame(const Frame& f) {
  return f.context == Context::Plain || f.context == Context::Backtick;
}

bool is_blank_or_operator(char c) {
  return std::string_view(" \t\n;&|()<>").find(c) != std::string_view::npos;
}

bool is_identifier_start(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}

bool is_identifier_char(char c) { return is_identifier_start(c) || (c >= '0' && c <= '9'); }

// A word such as "a[", "list[x" or, in a compound assignment a=([…]=v), "[": a placeholder
// now stands in an array subscript, which bash evaluates as arithmetic.
bool in_subscript(std::string_view word) {
  if (word.starts_with('[')) return word.find(']') == std::string_view::npos;
  if (word.empty() || !is_identifier_start(word[0])) return false;
  std::size_t k = 1;
  while (k < word.size() && is_identifier_char(word[k])) ++k;
  return k < word.size() && word[k] == '[' && word.find(']', k) == std::string_view::npos;
}

// Words after which the next word is still a command name: reserved words, and the builtins
// that run the builtin named by their argument.
bool keeps_command_start(std::string_view w, std::string_view unquoted) {
  for (std::string_view r : {"if", "then", "else", "elif", "do", "while", "until", "!", "{",
                             "time"}) {
    if (w == r) return true;
  }
  return unquoted == "command" || unquoted == "builtin";
}

// "name=", "name+=", "name[…]=": a word that assigns, before the command name.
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
  return !w.empty() && w.find_first_not_of("0123456789") == std::string_view::npos;
}

// The word as the shell hands it on: quoting removed. Builtins run whatever their name's
// quoting, so `\eval` and 'let' are still eval and let.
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

// Each of `specials` preceded by a backslash.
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

constexpr std::string_view kAdvice =
    "; use placeholders only as plain words, inside quotes or in a comment";

[[noreturn]] void refuse(std::string_view placeholder, std::string_view where) {
  throw WorkflowError::invalid(std::string(placeholder) + " " + std::string(where) +
                               " cannot be quoted safely" + std::string(kAdvice));
}

// The placeholder of the template at a position, or "" for none.
using PlaceholderAt = std::string_view (*)(const void* self, std::size_t i);

// Copies the template while following its shell syntax one byte at a time, and writes each
// placeholder's value so that it stays one inert part of the word (or here-document line) it
// stands in, or refuses the template. Every syntax character is ASCII, so bytes of multi-byte
// characters pass through as ordinary text. Constructs whose reading differs between shells, or
// which evaluate their text again, are not followed but refused.
class Renderer {
 public:
  Renderer(std::string_view tmpl, const void* owner, PlaceholderAt placeholder_at)
      : t_(tmpl), owner_(owner), placeholder_at_(placeholder_at) {
    stack_.push_back(frame(Context::Plain));
    out_.reserve(tmpl.size());
  }

  // Copies template text at `i`; returns how many bytes it took.
  std::size_t copy(std::size_t i) {
    std::size_t n = step(i);
    out_.append(t_.substr(i, n));
    return n;
  }

  // Writes the values of the placeholder `name` (several for {files}, joined by spaces).
  void insert(std::string_view name, const std::vector<const std::string*>& values) {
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

  std::string finish() {
    if (stack_.back().context == Context::HereDoc) end_heredoc_line("");
    if (stack_.back().context == Context::Comment) stack_.pop_back();
    // A here-document may run to the end of the text, but a quote, a substitution or anything
    // else left open is read differently by each shell at the end of the text.
    const bool open = stack_.size() > 2 ||
                      (stack_.size() == 2 && stack_.back().context != Context::HereDoc);
    if (open && !first_placeholder_.empty()) {
      refuse(first_placeholder_, "in a template that ends inside a quote or substitution");
    }
    return std::move(out_);
  }

 private:
  std::size_t step(std::size_t i) {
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
  std::size_t nested(std::size_t i) {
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

  void close_nested() {
    stack_.pop_back();
    after_substitution();
  }

  std::size_t command_text(std::size_t i) {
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
  std::size_t dollar(std::size_t i, bool in_command) {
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

  std::size_t open_backtick() {
    if (Frame* w = word_frame()) w->word_expands = true;
    stack_.push_back(frame(Context::Backtick));
    word_start_ = true;
    word_empty_ = true;
    return 1;
  }

  // A substitution or quoted part ended; the word it stands in goes on.
  void after_substitution() {
    word_start_ = false;
    word_empty_ = false;
  }

  std::size_t escape(std::size_t i) {
    // Inside `…` the shell first takes one backslash away before \ ` and $, and then parses
    // the rest: nested backquotes and such escapes are not followed.
    if (i + 1 < t_.size() && std::string_view("\\`$").find(t_[i + 1]) != std::string_view::npos &&
        inside_backticks()) {
      lost_ = "after \\\\, \\` or \\$ inside backquotes";
    }
    // A line continuation vanishes before the text is read: between two non-blank characters it
    // joins them into one token ($ and ( into $(, e and val into eval), which is not followed.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n'; };
    if (i + 2 < t_.size() && t_[i + 1] == '\n' && i > 0 && !blank(t_[i - 1]) &&
        !blank(t_[i + 2])) {
      lost_ = "after a line continuation inside a word";
    }
    saved_word_start_ = word_start_;
    saved_word_empty_ = word_empty_;
    escape_pending_ = true;
    if (Frame* w = word_frame()) w->word += '\\';
    return 1;
  }

  void literal(char c) {
    word_start_ = false;
    word_empty_ = false;
    const Frame& top = stack_.back();
    if (is_word_frame(top) || top.context == Context::Single || top.context == Context::Double) {
      if (Frame* w = word_frame()) w->word += c;
    }
  }

  // A blank, a line break or an operator character in command text.
  void boundary(char c, std::size_t i) {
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
  void end_word(bool before_redirect = false) {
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

  // "<<" or "<<-" and the delimiter word after it.
  std::size_t heredoc_operator(std::size_t i) {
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
      if (std::string_view name = placeholder_at_(owner_, j); !name.empty()) {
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

  void start_heredoc() {
    Frame f = frame(Context::HereDoc);
    f.heredoc = std::move(pending_.front());
    pending_.erase(pending_.begin());
    stack_.push_back(std::move(f));
    line_start_ = true;
    out_line_begin_ = out_.size() + 1;  // after the line break being copied
    line_has_value_ = false;
  }

  // At the start of a line of a here-document: the delimiter line ends the body.
  std::size_t heredoc_end(std::size_t i) {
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

  // The rendered line of a here-document body that holds a value must not end the body.
  void end_heredoc_line(std::string_view line_break) {
    const Frame& top = stack_.back();
    if (line_has_value_) {
      std::string_view line = std::string_view(out_).substr(out_line_begin_);
      if (top.heredoc.strip_tabs) {
        while (!line.empty() && line.front() == '\t') line.remove_prefix(1);
      }
      if (line == top.heredoc.delimiter) {
        throw WorkflowError::invalid(
            value_name_ + " inside a here-document would end it early: the file name makes a "
                          "line equal to its delimiter \"" +
            top.heredoc.delimiter + "\"");
      }
    }
    out_line_begin_ = out_.size() + line_break.size();
    line_has_value_ = false;
  }

  // Appends a value's text; in a quoted here-document its line breaks end lines of the body.
  void write_value(const Frame& top, std::string_view text, std::string_view name = {}) {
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
  void check_context(std::string_view name) {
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
  std::string quote_for(const Frame& top, std::string_view value) const {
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

  bool inside_backticks() const {
    for (const Frame& f : stack_) {
      if (f.context == Context::Backtick) return true;
    }
    return false;
  }

  // The innermost frame of command text, unless a here-document body lies above it.
  Frame* word_frame() {
    for (std::size_t k = stack_.size(); k-- > 0;) {
      if (stack_[k].context == Context::HereDoc) return nullptr;
      if (is_word_frame(stack_[k])) return &stack_[k];
    }
    return nullptr;
  }

  static constexpr std::string_view kCondWhere =
      "in a [[ … ]] test with -eq, -ne, -lt, -le, -gt, -ge or -v";

  std::string_view t_;
  const void* owner_;
  PlaceholderAt placeholder_at_;
  std::string out_;
  std::vector<Frame> stack_;
  std::vector<HereDocSpec> pending_;  // here-documents whose bodies start at the next line
  std::string lost_;                  // why the reading can no longer be trusted, if it cannot
  bool word_start_ = true;            // the next byte starts a word
  bool word_empty_ = true;            // the current word has nothing in it yet but quotes
  bool escape_pending_ = false;
  bool saved_word_start_ = true;
  bool saved_word_empty_ = true;
  bool line_start_ = false;  // at the start of a line of a here-document body
  std::size_t out_line_begin_ = 0;
  bool line_has_value_ = false;
  std::string value_name_;
  std::string first_placeholder_;
};

// The last component when it is "..", which has no file name but is still the name the user
// sees at the end of the path.
bool ends_in_parent_dir(std::string_view path) {
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
      continue;
    }
    break;
  }
  return path == ".." || (path.size() >= 3 && path.substr(path.size() - 3) == "/..");
}

struct FileParts {
  std::string file;
  std::string dir;
  std::string name;
  std::string stem;
  std::string ext;
};

FileParts parts_of(std::string_view path) {
  FileParts p;
  p.file = paths::display(path);
  std::optional<std::string> parent = paths::parent(path);
  p.dir = parent ? paths::display(*parent) : std::string(".");
  std::string name = ends_in_parent_dir(path) ? std::string("..") : paths::file_name(path);
  p.name = paths::display(name);
  // Split by the name rule rather than foundation::paths::stem, which gives no stem for "..".
  std::size_t dot = p.name.rfind('.');
  if (p.name == ".." || dot == std::string::npos || dot == 0) {
    p.stem = p.name;
  } else {
    p.stem = p.name.substr(0, dot);
    p.ext = p.name.substr(dot + 1);
  }
  return p;
}

enum class Slot { Files, Out, File, Dir, Name, Stem, Ext };

// {files} comes before {file}, which it starts with.
constexpr std::array<std::pair<std::string_view, Slot>, 7> kPlaceholders = {{
    {"{files}", Slot::Files},
    {"{out}", Slot::Out},
    {"{file}", Slot::File},
    {"{dir}", Slot::Dir},
    {"{name}", Slot::Name},
    {"{stem}", Slot::Stem},
    {"{ext}", Slot::Ext},
}};

struct Values {
  std::string_view tmpl;
  std::vector<std::string> files;
  std::string out;
  std::optional<FileParts> parts;

  // The placeholder at `i` that can be filled, if any; without a current file only {files}
  // and {out} can.
  const std::pair<std::string_view, Slot>* at(std::size_t i) const {
    if (tmpl[i] != '{') return nullptr;
    for (const auto& p : kPlaceholders) {
      if (tmpl.compare(i, p.first.size(), p.first) != 0) continue;
      return parts || p.second == Slot::Files || p.second == Slot::Out ? &p : nullptr;
    }
    return nullptr;
  }

  static std::string_view name_at(const void* self, std::size_t i) {
    const auto* p = static_cast<const Values*>(self)->at(i);
    return p == nullptr ? std::string_view() : p->first;
  }

  std::vector<const std::string*> of(Slot slot) const {
    switch (slot) {
      case Slot::Files: {
        std::vector<const std::string*> all;
        for (const std::string& f : files) all.push_back(&f);
        return all;
      }
      case Slot::Out:
        return {&out};
      case Slot::File:
        return {&parts->file};
      case Slot::Dir:
        return {&parts->dir};
      case Slot::Name:
        return {&parts->name};
      case Slot::Stem:
        return {&parts->stem};
      case Slot::Ext:
        return {&parts->ext};
    }
    return {};
  }
};

}  // namespace

std::string shell_quote(std::string_view text) {
  return "'" + replaced(text, '\'', "'\\''") + "'";
}

std::string render_command(std::string_view tmpl, const std::optional<std::string>& current,
                           const std::vector<std::string>& files, std::string_view output_dir) {
  Values values{tmpl, {}, paths::display(output_dir), std::nullopt};
  values.files.reserve(files.size());
  for (const std::string& f : files) values.files.push_back(paths::display(f));
  if (current) {
    values.parts = parts_of(*current);
  } else if (!files.empty()) {
    values.parts = parts_of(files.front());
  }

  Renderer renderer(tmpl, &values, &Values::name_at);
  std::size_t i = 0;
  while (i < tmpl.size()) {
    const auto* placeholder = values.at(i);
    if (placeholder == nullptr) {
      i += renderer.copy(i);
      continue;
    }
    renderer.insert(placeholder->first, values.of(placeholder->second));
    i += placeholder->first.size();
  }
  return renderer.finish();
}

void check_command_template(std::string_view tmpl) {
  render_command(tmpl, std::string("/tmp/in/file.txt"), {"/tmp/in/file.txt"}, "/tmp/out");
}

}  // namespace workflow_engine::flow
