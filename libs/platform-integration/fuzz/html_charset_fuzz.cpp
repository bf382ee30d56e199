// HTML from another program in any byte form: either refused or valid UTF-8 without NUL.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/utf8.hpp"
#include "x11/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> html = platform_integration::x11::html_to_utf8(in);
  if (!html) return 0;
  if (!foundation::utf8::valid(*html) || html->find('\0') != std::string::npos) __builtin_trap();
  if (html->size() > 2 * in.size()) __builtin_trap();
  return 0;
}
