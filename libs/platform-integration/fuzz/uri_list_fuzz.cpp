// A text/uri-list from another program: what is kept is CRLF-ended local file URLs only, never
// longer than the input plus a CR per line, and serving it back as the GNOME form and reading
// that again gives the same list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "x11/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace x11 = platform_integration::x11;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> urls = x11::local_file_urls(in);
  if (!urls) return 0;
  if (urls->size() > 2 * in.size() + 2 || urls->find("%00") != std::string::npos) __builtin_trap();
  if (urls->find('\0') != std::string::npos || urls->substr(urls->size() - 2) != "\r\n") {
    __builtin_trap();
  }
  if (x11::file_urls_from_gnome(x11::gnome_from_file_urls(*urls)) != urls) __builtin_trap();
  return 0;
}
