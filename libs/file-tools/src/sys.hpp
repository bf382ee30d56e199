// Small system-call helpers shared by the file tools. Internal.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace file_tools::sys {

// An owned file descriptor, closed on destruction.
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(Fd&& o) noexcept : fd_(o.release()) {}
  Fd& operator=(Fd&& o) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd();

  int get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  int release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes now; returns the errno of a failed close, else 0.
  int close();

 private:
  int fd_ = -1;
};

// Writes all of `size` bytes, retrying interrupted and short writes. Returns 0 or an errno value
// (EIO when the system accepts nothing).
int write_all(int fd, const void* data, std::size_t size);

// Reads up to `size` bytes, retrying interruptions. Returns the count, or -1 with errno set.
long read_some(int fd, void* data, std::size_t size);

// Creates `dir` and every missing parent (mode 0777 less the umask). Returns 0 or an errno value;
// an existing folder is fine, an existing non-folder is ENOTDIR.
int create_dirs(const std::string& dir);

// Something exists at `path`, links followed.
bool exists(const std::string& path);

// The free-name candidates for `stem` and `ext` in `dir`: number 1 is the plain name
// ("{stem}.{ext}" or "{stem}"), number n >= 2 is "{stem} {n}.{ext}" or "{stem} {n}".
std::string candidate(std::string_view dir, std::string_view stem, std::string_view ext,
                      std::uint64_t n);

// Stem and extension of a file name for naming a new file: the extension is the text after the
// last dot unless that dot starts the name; "report." has stem "report" and an empty extension.
struct NameParts {
  std::string stem;
  std::string ext;
};
NameParts split_name(std::string_view name);

// A path in the form used to compare paths component by component: "a//b", "a/./b" and "a/b/"
// all give "a/b"; a leading "/" is kept and so is a leading "." of a relative path.
std::string path_key(std::string_view path);

// The decimal text of `n`, padded on the left with zeros to at least `width` digits.
std::string padded(std::uint64_t n, std::size_t width);

}  // namespace file_tools::sys
