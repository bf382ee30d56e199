// Percent-decoding of arbitrary bytes: either valid UTF-8 or the one error, and encoding
// followed by decoding gives the text back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "action_engine/convert.hpp"
#include "action_engine/error.hpp"
#include "foundation/utf8.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace convert = action_engine::convert;
  std::string_view in(reinterpret_cast<const char*>(data), size);
  try {
    std::string out = convert::url_decode(in);
    if (!foundation::utf8::valid(out) || out.size() > in.size()) __builtin_trap();
  } catch (const action_engine::TextError&) {
  }
  if (foundation::utf8::valid(in) && convert::url_decode(convert::url_encode(in)) != in) {
    __builtin_trap();
  }
  return 0;
}
