/*
 * Builds the library's exceptions through named factories, each fixing the kind and the message
 * prefix; only io keeps an errno, the others store 0.
 */
#include "file_tools/error.hpp"

#include "foundation/paths.hpp"

namespace file_tools {

FileError::FileError(Kind kind, int os_error, const std::string& message)
    : std::runtime_error(message), kind_(kind), os_error_(os_error) {}

FileError FileError::io(std::string_view path, int os_error) {
  return FileError(
      Kind::Io, os_error,
      foundation::paths::display(path) + ": " + foundation::paths::os_error_text(os_error));
}

// For failures described by a text instead of an errno. The kind is still Io, so handlers that
// look at os_error must expect 0 here.
FileError FileError::io_text(std::string_view path, std::string_view text) {
  std::string message = foundation::paths::display(path);
  message += ": ";
  message += text;
  return FileError(Kind::Io, 0, message);
}

FileError FileError::zip(std::string_view text) {
  std::string message = "archive error: ";
  message += text;
  return FileError(Kind::Zip, 0, message);
}

FileError FileError::msg(std::string message) {
  return FileError(Kind::Msg, 0, message);
}

FileError FileError::cancelled() {
  return FileError(Kind::Cancelled, 0, "cancelled");
}

}  // namespace file_tools
