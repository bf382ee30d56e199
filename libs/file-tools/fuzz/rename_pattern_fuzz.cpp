// Token patterns straight from the user: width tokens of any shape, tokens inside inserted
// stems. Planning must never fail and must give one entry per path.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_tools/rename.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::uint32_t start;
  std::memcpy(&start, data, 4);
  std::string input(reinterpret_cast<const char*>(data) + 4, size - 4);
  // The first line is the pattern, the rest a file name, so tokens also arrive inside stems.
  std::size_t nl = input.find('\n');
  std::string pattern = input.substr(0, nl);
  std::string name = nl == std::string::npos ? "x.txt" : input.substr(nl + 1);
  const std::vector<std::string> paths = {"/nonexistent-fuzz/a.txt", "/nonexistent-fuzz/" + name,
                                          "/nonexistent-fuzz/.profile", "/nonexistent-fuzz/b."};
  auto plans = file_tools::plan_rename(paths, pattern, start, "2025-03-04");
  if (plans.size() != paths.size()) std::abort();
  for (std::size_t i = 0; i < plans.size(); ++i) {
    if (plans[i].from != paths[i] || plans[i].to.empty()) std::abort();
  }
  return 0;
}
