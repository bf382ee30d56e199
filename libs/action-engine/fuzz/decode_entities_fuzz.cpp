// Character references never grow the text and never produce invalid UTF-8 from valid input.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "action_engine/convert.hpp"
#include "foundation/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string out = action_engine::convert::decode_entities(in);
  if (out.size() > in.size()) __builtin_trap();
  if (foundation::utf8::valid(in) && !foundation::utf8::valid(out)) __builtin_trap();
  return 0;
}
