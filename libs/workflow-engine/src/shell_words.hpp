// How the placeholder renderer classifies the words and characters of shell command text.
// Pure predicates over the template text (quoting still in place unless said otherwise).
#pragma once

#include <string>
#include <string_view>

namespace workflow_engine::flow::shell {

// A blank, a line break or an operator character: it ends a word.
bool is_blank_or_operator(char c);

// The characters of a shell variable name (ASCII letters, "_", and digits after the first).
bool is_identifier_start(char c);
bool is_identifier_char(char c);

// A word such as "a[", "list[x" or, in a compound assignment a=([…]=v), "[": a placeholder
// now stands in an array subscript, which bash evaluates as arithmetic.
bool in_subscript(std::string_view word);

// Words after which the next word is still a command name: reserved words, and the builtins
// that run the builtin named by their argument.
bool keeps_command_start(std::string_view w, std::string_view unquoted);

// "name=", "name+=", "name[…]=": a word that assigns, before the command name.
bool is_assignment(std::string_view w);

// Digits only: before < or > such a word names a file descriptor.
bool is_digits(std::string_view w);

// The word as the shell hands it on: quoting removed. Builtins run whatever their name's
// quoting, so `\eval` and 'let' are still eval and let.
std::string without_quotes(std::string_view w);

// The [[ … ]] operators that read their operands as arithmetic (or, -v, as a variable name).
bool is_cond_arith_operator(std::string_view w);

}  // namespace workflow_engine::flow::shell
