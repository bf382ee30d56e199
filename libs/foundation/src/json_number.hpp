// Shared by the reader and the decoders (internal).
#pragma once

#include <string_view>

namespace foundation::json {

// The double nearest to a number lexeme: infinite beyond the range, zero below it.
double number_value(std::string_view lexeme);

}  // namespace foundation::json
