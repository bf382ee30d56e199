// An x-special/gnome-copied-files value from another program: either refused or a list of local
// file URLs that reads the same as a uri-list.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "x11/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace x11 = platform_integration::x11;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> urls =
      x11::from_target("x-special/gnome-copied-files", std::string(in));
  if (urls && x11::local_file_urls(*urls) != urls) __builtin_trap();
  return 0;
}
