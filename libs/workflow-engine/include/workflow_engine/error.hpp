// The one error of the droplet and workflow engine.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace workflow_engine {

// Why a droplet or workflow cannot be saved or run. `what()` is the message shown to the user:
//   Invalid       the message itself                       ("a droplet needs a name")
//   OutputFolder  "could not create output folder {path}: {system text}"
//   Shell         "could not start the shell: {reason}"   the shell could not be started or
//                                                         watched; the reason is the system's
//                                                         text or a refusal of the command line
class WorkflowError : public std::runtime_error {
 public:
  enum class Kind { Invalid, OutputFolder, Shell };

  static WorkflowError invalid(std::string message);
  // `path` is shown through foundation::paths::display, `os_error` (an errno value) through
  // foundation::paths::os_error_text.
  static WorkflowError output_folder(std::string_view path, int os_error);
  // `os_error` (an errno value) is shown through foundation::paths::os_error_text.
  static WorkflowError shell(int os_error);
  static WorkflowError shell(std::string reason);

  Kind kind() const { return kind_; }
  // The message of an Invalid error; the folder's display text of an OutputFolder error; the
  // reason of a Shell error.
  const std::string& detail() const { return detail_; }

 private:
  WorkflowError(Kind kind, std::string detail, const std::string& message);
  Kind kind_;
  std::string detail_;
};

}  // namespace workflow_engine
