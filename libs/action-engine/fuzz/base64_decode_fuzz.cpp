// Base64 decoding of arbitrary text: a text, or one of the two errors; encoding followed by
// decoding gives the text back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "action_engine/error.hpp"
#include "action_engine/text.hpp"
#include "foundation/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using action_engine::text::run;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  try {
    std::string out = run("text.base64_decode", in);
    if (!foundation::utf8::valid(out)) __builtin_trap();
  } catch (const action_engine::TextError& e) {
    if (e.kind() != action_engine::TextError::Kind::Invalid) __builtin_trap();
  }
  if (foundation::utf8::valid(in) &&
      run("text.base64_decode", run("text.base64_encode", in)) != in) {
    __builtin_trap();
  }
  return 0;
}
