// The JSON text actions on arbitrary bytes: they accept exactly what the reader accepts and
// fail with its message; what they write reads back, and minifying the pretty form gives the
// minified form.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "action_engine/error.hpp"
#include "action_engine/text.hpp"
#include "foundation/json.hpp"
#include "foundation/utf8.hpp"

namespace {

void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace text = action_engine::text;
  const std::string in(reinterpret_cast<const char*>(data), size);
  if (!foundation::utf8::valid(in)) return 0;  // text actions are given UTF-8
  std::string parse_error;
  try {
    foundation::json::parse(foundation::utf8::trim(in));
  } catch (const foundation::json::Error& e) {
    parse_error = std::string("not valid JSON: ") + e.what();
  }
  std::string minified;
  try {
    minified = text::run("text.json_minify", in);
  } catch (const action_engine::TextError& e) {
    check(e.what() == parse_error);
    return 0;
  }
  check(parse_error.empty());
  foundation::json::parse(minified);
  const std::string pretty = text::run("text.json_pretty", in);
  foundation::json::parse(pretty);
  check(text::run("text.json_minify", pretty) == minified);
  check(text::run("text.json_minify", minified) == minified);
  return 0;
}
