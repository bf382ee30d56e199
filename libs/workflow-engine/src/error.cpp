/*
 * Builds workflow exceptions through one factory for each kind of failure. Each carries the kind,
 * a bare detail and the full sentence that what() returns.
 */
#include "workflow_engine/error.hpp"

#include <utility>

#include "foundation/paths.hpp"

namespace workflow_engine {

namespace paths = foundation::paths;

WorkflowError::WorkflowError(Kind kind, std::string detail, const std::string& message)
    : std::runtime_error(message), kind_(kind), detail_(std::move(detail)) {}

WorkflowError WorkflowError::invalid(std::string message) {
  // Two copies are needed because the same text serves as the detail and as what().
  std::string text = message;
  return WorkflowError(Kind::Invalid, std::move(message), text);
}

WorkflowError WorkflowError::output_folder(std::string_view path, int os_error) {
  std::string shown = paths::display(path);
  // Must be composed before shown is moved into the detail.
  std::string text =
      "could not create output folder " + shown + ": " + paths::os_error_text(os_error);
  return WorkflowError(Kind::OutputFolder, std::move(shown), text);
}

WorkflowError WorkflowError::shell(int os_error) {
  // Passes the system's text to the overload below, which adds the common prefix.
  return shell(paths::os_error_text(os_error));
}

WorkflowError WorkflowError::shell(std::string reason) {
  std::string text = "could not start the shell: " + reason;
  return WorkflowError(Kind::Shell, std::move(reason), text);
}

}  // namespace workflow_engine
