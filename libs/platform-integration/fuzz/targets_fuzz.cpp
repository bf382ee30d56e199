// A TARGETS list of arbitrary names (NUL-separated): the types never repeat, never name a
// protocol target, and every type asked for again maps back to itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "x11/targets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace x11 = platform_integration::x11;
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  std::vector<std::string> names;
  std::size_t start = 0;
  while (start <= in.size() && names.size() < x11::kMaxTargets) {
    std::size_t end = in.find('\0', start);
    if (end == std::string_view::npos) end = in.size();
    names.emplace_back(in.substr(start, end - start));
    start = end + 1;
  }
  const std::vector<std::string> types = x11::types_of_targets(names);
  for (std::size_t i = 0; i < types.size(); ++i) {
    if (x11::is_protocol_target(types[i]) || types[i].empty()) __builtin_trap();
    for (std::size_t j = 0; j < i; ++j) {
      if (types[i] == types[j]) __builtin_trap();
    }
    for (const std::string& target : x11::fetch_targets(types[i])) {
      if (x11::type_of_target(target) != types[i]) __builtin_trap();
    }
  }
  return 0;
}
