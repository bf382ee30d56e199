/*
 * Wraps the POSIX file calls that the runners use: making folders, looking at metadata and reading
 * text. The queries share stat_of and turn a failure into 0 or false, while make_dirs returns an
 * errno value and read_utf8 fills an error text.
 */
#include "files.hpp"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"

namespace workflow_engine::detail {

namespace paths = foundation::paths;

namespace {

bool stat_of(std::string_view path, struct stat& st) {
  return ::stat(std::string(path).c_str(), &st) == 0;
}

}  // namespace

int make_dirs(std::string_view path) {
  if (path.empty()) return 0;
  const std::string p(path);
  if (::mkdir(p.c_str(), 0777) == 0) return 0;
  // Saved at once, since later calls may overwrite errno.
  int error = errno;
  if (error == ENOENT) {
    // ENOENT means a parent is missing. For "a/b/c" with only "a" present, the call for "a/b" runs
    // first and then "c" is tried again. An empty parent ends the recursion.
    std::optional<std::string> parent = paths::parent(path);
    if (parent && !parent->empty()) {
      if (int e = make_dirs(*parent); e != 0) return e;
    }
    if (::mkdir(p.c_str(), 0777) == 0) return 0;
    error = errno;
  }
  // Another run may have made it meanwhile, or it was there already.
  return is_folder(path) ? 0 : error;
}

std::uint64_t file_size(std::string_view path) {
  struct stat st {};
  return stat_of(path, st) ? static_cast<std::uint64_t>(st.st_size) : 0;
}

bool is_regular_file(std::string_view path) {
  struct stat st {};
  return stat_of(path, st) && S_ISREG(st.st_mode);
}

bool is_folder(std::string_view path) {
  struct stat st {};
  return stat_of(path, st) && S_ISDIR(st.st_mode);
}

std::optional<std::string> read_utf8(std::string_view path, std::string& error) {
  const std::string prefix = "not readable as UTF-8 text: ";
  int fd = ::open(std::string(path).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = prefix + paths::os_error_text(errno);
    return std::nullopt;
  }
  const std::string too_large = prefix + "the file is larger than 64 MiB";
  struct stat st {};
  // A failed fstat does not end the read, as the loop below applies the same limit. A file of
  // exactly 64 MiB is still accepted.
  if (::fstat(fd, &st) == 0 && static_cast<std::uint64_t>(st.st_size) > kMaxTextFileBytes) {
    error = too_large;
    ::close(fd);
    return std::nullopt;
  }
  std::string text;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    // A signal interrupted the call before it read anything, so it is simply repeated.
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = prefix + paths::os_error_text(errno);
      ::close(fd);
      return std::nullopt;
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // The file may have grown since, or be no regular file.
    if (text.size() > kMaxTextFileBytes) {
      error = too_large;
      ::close(fd);
      return std::nullopt;
    }
  }
  ::close(fd);
  // Checked on the whole text, because a multi-byte character may be split between two chunks.
  if (!foundation::utf8::valid(text)) {
    error = prefix + "stream did not contain valid UTF-8";
    return std::nullopt;
  }
  return text;
}

std::string extension_text(std::string_view name) {
  return paths::extension(name).value_or("");
}

}  // namespace workflow_engine::detail
