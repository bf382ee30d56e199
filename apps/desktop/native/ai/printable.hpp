// Outside text made fit to stand in a message shown to the user.
#pragma once

#include <string>
#include <string_view>

namespace vorlix::ai {

// `text` as valid UTF-8 without control characters: tab, line feed and carriage return become
// a space; every other C0 or C1 control, DEL and NUL included, is dropped rather than cutting
// the text short or reaching a terminal as an escape sequence.
std::string printable(std::string_view text);

}  // namespace vorlix::ai
