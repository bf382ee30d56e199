// The one error of the file tools.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace file_tools {

// Why a file operation failed. `what()` is the message shown to the user:
//   Io         "{path}: {error}"      the path's display text and the system's description
//                                     ("No such file or directory (os error 2)"), or the text of
//                                     an archive entry that could not be read ("Invalid checksum")
//   Zip        "archive error: {text}"  ("unsupported Zip archive: Compression method not
//   supported") Msg        the message itself     ("nothing to archive") Cancelled  "cancelled"
class FileError : public std::runtime_error {
 public:
  enum class Kind { Io, Zip, Msg, Cancelled };

  // `path` is shown through foundation::paths::display, `os_error` is an errno value.
  static FileError io(std::string_view path, int os_error);
  static FileError io_text(std::string_view path, std::string_view text);
  static FileError zip(std::string_view text);
  static FileError msg(std::string message);
  static FileError cancelled();

  Kind kind() const { return kind_; }
  // The errno value of an Io error from the system; 0 otherwise.
  int os_error() const { return os_error_; }

 private:
  FileError(Kind kind, int os_error, const std::string& message);
  Kind kind_;
  int os_error_;
};

}  // namespace file_tools
