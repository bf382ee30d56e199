/*
 * Trims a folder text and replaces a leading "~" with the home folder, leaving other texts,
 * "~name" included, as they stand.
 */
#include <cstdlib>
#include <string>

#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "workflow_engine/shell.hpp"

namespace workflow_engine::flow {

std::string expand_home(std::string_view text) {
  std::string_view t = foundation::utf8::trim(text);
  if (t.empty()) return {};
  const char* home = std::getenv("HOME");
  if (t == "~") return home != nullptr ? std::string(home) : std::string(t);
  if (t.size() >= 2 && t[0] == '~' && (t[1] == '/' || t[1] == '\\')) {
    // Only the prefixed form falls back to USERPROFILE; a bare "~" without HOME stays "~".
    const char* base = home != nullptr ? home : std::getenv("USERPROFILE");
    if (base == nullptr) return std::string(t);
    return foundation::paths::join(base, t.substr(2));
  }
  return std::string(t);
}

}  // namespace workflow_engine::flow
