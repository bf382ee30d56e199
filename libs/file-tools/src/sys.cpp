/*
 * Wraps POSIX file calls and builds names and paths for the file tools. Fd owns one descriptor,
 * with -1 meaning none, and its destructor and move assignment both go through close(). The
 * remaining functions are independent of each other and keep no state; those that make system
 * calls report failure by return value and do not throw on it.
 */
#include "sys.hpp"

#include <charconv>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace file_tools::sys {

Fd& Fd::operator=(Fd&& o) noexcept {
  if (this != &o) {
    // The descriptor held so far is closed first, or it would leak; its close result is dropped.
    // The self-check keeps an object from closing its own descriptor here.
    close();
    fd_ = o.release();
  }
  return *this;
}

Fd::~Fd() {
  close();
}

int Fd::close() {
  if (fd_ < 0) return 0;
  int rc = ::close(fd_);
  fd_ = -1;
  // Linux releases the descriptor even when close reports EINTR; never retry.
  return rc == 0 || errno == EINTR ? 0 : errno;
}

int write_all(int fd, const void* data, std::size_t size) {
  const char* p = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t n = ::write(fd, p, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    // Returning here keeps a write that makes no progress from looping forever.
    if (n == 0) return EIO;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return 0;
}

long read_some(int fd, void* data, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(fd, data, size);
    if (n >= 0 || errno != EINTR) return static_cast<long>(n);
  }
}

int create_dirs(const std::string& dir) {
  if (dir.empty()) return 0;
  if (::mkdir(dir.c_str(), 0777) == 0) return 0;
  int err = errno;
  // Parents are made only when the direct attempt says one is missing. For "a/b/c" with only "a"
  // present, the first mkdir fails, the recursive call makes "a/b", and the second mkdir makes
  // "a/b/c".
  if (err == ENOENT) {
    std::string parent = dir;
    while (!parent.empty() && parent.back() == '/') parent.pop_back();
    std::size_t slash = parent.rfind('/');
    if (slash != std::string::npos) {
      parent.resize(slash);
      if (!parent.empty()) {
        if (int e = create_dirs(parent)) return e;
      }
      if (::mkdir(dir.c_str(), 0777) == 0) return 0;
      err = errno;
    }
  }
  // Also reached when another process created the folder in the meantime, which counts as success.
  if (err == EEXIST) {
    struct stat st;
    if (::stat(dir.c_str(), &st) == 0) return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
  }
  return err;
}

bool exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string candidate(std::string_view dir, std::string_view stem, std::string_view ext,
                      std::uint64_t n) {
  std::string name(stem);
  if (n >= 2) {
    char buf[24];
    auto r = std::to_chars(buf, buf + sizeof buf, n);
    name += ' ';
    name.append(buf, r.ptr);
  }
  if (!ext.empty()) {
    name += '.';
    name += ext;
  }
  std::string path(dir);
  if (path.empty()) return name;
  if (path.back() != '/') path += '/';
  return path + name;
}

NameParts split_name(std::string_view name) {
  std::size_t dot = name.rfind('.');
  // ".bashrc" is all stem, while "a.tar.gz" splits into "a.tar" and "gz".
  if (dot == std::string_view::npos || dot == 0) return {std::string(name), {}};
  return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

// Works on the text alone: ".." is kept, since folding it could name another folder when links are
// involved.
std::string path_key(std::string_view path) {
  const bool absolute = !path.empty() && path.front() == '/';
  std::vector<std::string_view> parts;
  std::size_t i = 0;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view comp = path.substr(i, j - i);
    i = j + 1;
    if (comp.empty()) continue;
    // "." counts only as the first component of a relative path ("./a").
    if (comp == "." && (absolute || !parts.empty())) continue;
    parts.push_back(comp);
  }
  std::string key(absolute ? 1 : 0, '/');
  for (std::size_t k = 0; k < parts.size(); ++k) {
    if (k > 0) key.push_back('/');
    key.append(parts[k].data(), parts[k].size());
  }
  return key;
}

std::string padded(std::uint64_t n, std::size_t width) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  std::size_t len = static_cast<std::size_t>(r.ptr - buf);
  std::string out;
  if (width > len) out.assign(width - len, '0');
  out.append(buf, len);
  return out;
}

}  // namespace file_tools::sys
