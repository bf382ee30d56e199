/*
 * Chooses the folder a run writes to, without creating it: the target's own folder, else a fixed
 * name beside the first input, else that name under the temporary directory.
 */
#include <cstdlib>
#include <string>
#include <variant>

#include "foundation/paths.hpp"
#include "foundation/time.hpp"
#include "foundation/utf8.hpp"
#include "workflow_engine/run.hpp"

namespace workflow_engine {

namespace {

constexpr std::string_view folder_name = "VORLIX Output";

std::string temp_folder() {
  // An empty TMPDIR would make the output folder relative to wherever the app was started.
  const char* tmp = std::getenv("TMPDIR");
  return tmp != nullptr && tmp[0] != '\0' ? std::string(tmp) : std::string("/tmp");
}

}  // namespace

std::string resolve_output(const OutputTarget& target, const std::vector<std::string>& paths) {
  if (const auto* folder = std::get_if<OutputTarget::Folder>(&target.kind)) {
    // A blank path counts as no choice and falls through to the defaults.
    if (!foundation::utf8::is_blank(folder->path)) return folder->path;
  }
  if (!paths.empty()) {
    // Only the first input decides, even when the others lie in different folders.
    if (std::optional<std::string> parent = foundation::paths::parent(paths.front())) {
      return foundation::paths::join(*parent, folder_name);
    }
  }
  return foundation::paths::join(temp_folder(), folder_name);
}

std::string today_utc() {
  return foundation::today_utc();
}

}  // namespace workflow_engine
