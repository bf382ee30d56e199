// The error of every platform operation.
#pragma once

#include <stdexcept>
#include <string>

namespace platform_integration {

// what() describes the failure in words a user can read ("the Secret Service is not running");
// callers put it into their own messages. Callers branch on the kind:
//   Unavailable  the facility is not there at all: no display, no clipboard, no Secret Service
//   Denied       the desktop does not let us: no XTest or XInput2 (what elsewhere is the
//                Accessibility permission)
//   Failed       the request was made and did not succeed: a refused write, a key without a
//                keycode, a program that could not be started
class PlatformError : public std::runtime_error {
 public:
  enum class Kind { Unavailable, Denied, Failed };

  PlatformError(Kind kind, const std::string& message);
  Kind kind() const { return kind_; }

 private:
  Kind kind_;
};

}  // namespace platform_integration
