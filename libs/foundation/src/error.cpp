/*
 * Prints a message of explicit length to stderr, then aborts without unwinding the stack.
 */
#include "foundation/error.hpp"

#include <cstdio>
#include <cstdlib>

namespace foundation {

void fatal(std::string_view msg) {
  std::fprintf(stderr, "fatal: %.*s\n", static_cast<int>(msg.size()), msg.data());
  std::fflush(stderr);
  std::abort();
}

}  // namespace foundation
