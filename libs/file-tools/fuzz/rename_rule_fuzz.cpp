// Rename rules as the page sends them, and regular expressions as users type them. Reading
// either refuses with a message or yields a rule; planning with it never fails, and
// pathological expressions stay linear (a backtracking engine would time out here).
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_tools/rename.hpp"
#include "foundation/json.hpp"

namespace {

const std::vector<std::string> kPaths = {
    "/nonexistent-fuzz/IMG_0001.jpg", "/nonexistent-fuzz/archive.tar.gz",
    "/nonexistent-fuzz/\xC3\xA9t\xC3\xA9 \xCE\xA3\xCE\xA3.txt", "/nonexistent-fuzz/README",
    "/nonexistent-fuzz/" + std::string(200, 'a') + "!.txt"};

void plan(const file_tools::RenameRule& rule) {
  auto plans = file_tools::rename::plan_rename_rule(kPaths, rule, "2025-03-04");
  if (plans.size() != kPaths.size()) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string input(reinterpret_cast<const char*>(data), size);
  try {
    plan(foundation::json::decode_text(input, file_tools::read_rename_rule));
  } catch (const foundation::json::Error&) {
  }
  // The same bytes as a regular expression and as a wildcard, split at the first newline into
  // pattern and replacement template.
  std::size_t nl = input.find('\n');
  std::string pattern = input.substr(0, nl);
  std::string with = nl == std::string::npos ? "$1x" : input.substr(nl + 1);
  using R = file_tools::RenameRule;
  plan(R{R::Regex{pattern, with, size % 2 == 0}});
  plan(R{R::Wildcard{pattern, with}});
  plan(R{R::Replace{pattern, with, file_tools::RenameOccurrence::Last, true}});
  return 0;
}
