// Markup from the clipboard is arbitrary: the conversion must neither crash nor break UTF-8.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "action_engine/convert.hpp"
#include "foundation/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string md = action_engine::convert::html_to_markdown(in);
  std::string text = action_engine::convert::html_to_text(in);
  if (foundation::utf8::valid(in) &&
      !(foundation::utf8::valid(md) && foundation::utf8::valid(text))) {
    __builtin_trap();
  }
  return 0;
}
