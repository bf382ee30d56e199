// Ending the program on a broken invariant.
#pragma once

#include <string_view>

namespace foundation {

// Writes "fatal: {msg}" as one line on standard error and aborts. For failures that no input can
// cause; everything an input can cause is an exception with a message for the user.
[[noreturn]] void fatal(std::string_view msg);

}  // namespace foundation
