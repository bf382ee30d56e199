// The lexer's state: the stack of syntactic contexts open at the current byte, the word being
// read, pending here-documents, and the output so far. Shared by shell_lexer.cpp (following the
// syntax), shell_heredoc.cpp (here-documents) and shell_insert.cpp (writing values where they
// stand); see shell_lexer.hpp.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "shell_lexer.hpp"

namespace workflow_engine::flow::shell {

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
  std::string word;              // the current word's template text so far
  bool command_start = true;     // the next word is a command name
  bool cond = false;             // inside [[ … ]]
  bool cond_arith = false;       // … which holds an arithmetic comparison or -v
  std::string cond_placeholder;  // … and the first placeholder in it
  std::string reparse;           // why the command reads its words as code, when it does
  bool word_expands = false;     // the current word holds an expansion
  bool redirect_target = false;  // the next word follows a redirection operator
  bool dup_target = false;       // … which is >& or <&
  bool compound = false;         // a Plain frame for the words of a=( … )
};

inline Frame frame(Context context) {
  Frame f;
  f.context = context;
  return f;
}

inline bool is_word_frame(const Frame& f) {
  return f.context == Context::Plain || f.context == Context::Backtick;
}

// Throws WorkflowError::Kind::Invalid: `placeholder` `where` cannot be quoted safely.
[[noreturn]] void refuse(std::string_view placeholder, std::string_view where);

class Lexer {
 public:
  Lexer(std::string_view tmpl, const PlaceholderAt& placeholder_at);

  // Copies template text at `i`; returns how many bytes it took.
  std::size_t copy(std::size_t i);

  // Writes the values of the placeholder `name` (several for {files}, joined by spaces).
  void insert(std::string_view name, const std::vector<const std::string*>& values);

  // The rendered text; refuses a template whose placeholders stand before an unclosed quote or
  // substitution at its end.
  std::string finish();

 private:
  std::size_t step(std::size_t i);

  // Inside ${…} and arithmetic: only where the construct ends matters, since no placeholder
  // may stand in it.
  std::size_t nested(std::size_t i);

  void close_nested();

  std::size_t command_text(std::size_t i);

  // `$` and what it opens; `in_command` when the text around is command text.
  std::size_t dollar(std::size_t i, bool in_command);

  std::size_t open_backtick();

  // A substitution or quoted part ended; the word it stands in goes on.
  void after_substitution();

  std::size_t escape(std::size_t i);

  void literal(char c);

  // A blank, a line break or an operator character in command text.
  void boundary(char c, std::size_t i);

  // `before_redirect`: the word is followed by < or >, so digits alone name a descriptor.
  void end_word(bool before_redirect = false);

  // "<<" or "<<-" and the delimiter word after it.
  std::size_t heredoc_operator(std::size_t i);

  void start_heredoc();

  // At the start of a line of a here-document: the delimiter line ends the body.
  std::size_t heredoc_end(std::size_t i);

  // The rendered line of a here-document body that holds a value must not end the body.
  void end_heredoc_line(std::string_view line_break);

  // Appends a value's text; in a quoted here-document its line breaks end lines of the body.
  void write_value(const Frame& top, std::string_view text, std::string_view name = {});

  // Refuses a placeholder that stands where this reading cannot make it inert.
  void check_context(std::string_view name);

  // `value` written so that it stays one inert part of its word at the innermost frame.
  std::string quote_for(const Frame& top, std::string_view value) const;

  bool inside_backticks() const;

  // The innermost frame of command text, unless a here-document body lies above it.
  Frame* word_frame();

  static constexpr std::string_view kCondWhere =
      "in a [[ … ]] test with -eq, -ne, -lt, -le, -gt, -ge or -v";

  std::string_view t_;
  const PlaceholderAt& placeholder_at_;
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

}  // namespace workflow_engine::flow::shell
