#include "file_tools/files.hpp"

#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_tools/error.hpp"
#include "foundation/paths.hpp"
#include "foundation/sha256.hpp"
#include "foundation/utf8.hpp"
#include "sys.hpp"

namespace file_tools {

bool exists(std::string_view path) {
  return sys::exists(std::string(path));
}

std::string unique_path(std::string_view dir, std::string_view stem, std::string_view ext) {
  // The plain name, then numbers from 2 on; counting past 99999 rather than ever giving a
  // taken name.
  for (std::uint64_t n = 1;; n = n == 1 ? 2 : n + 1) {
    std::string path = sys::candidate(dir, stem, ext, n);
    if (!sys::exists(path)) return path;
  }
}

namespace {

// Creates a new file under the first free name, exclusively: a name taken in between is skipped
// rather than written over (a dangling link included).
std::pair<sys::Fd, std::string> create_new(std::string_view dir, std::string_view stem,
                                           std::string_view ext, mode_t mode) {
  for (std::uint64_t n = 1;; n = n == 1 ? 2 : n + 1) {
    std::string path = sys::candidate(dir, stem, ext, n);
    if (sys::exists(path)) continue;
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0) return {sys::Fd(fd), std::move(path)};
    if (errno != EEXIST) throw FileError::io(path, errno);
  }
}

// Copies the rest of `in` to `out`. Returns 0, or the errno of a failure with `*on_read` telling
// whether reading failed.
int copy_contents(int in, int out, bool* on_read) {
  bool kernel_copy = true;
  std::unique_ptr<char[]> buf;
  constexpr std::size_t kBuf = 1 << 20;
  for (;;) {
    if (kernel_copy) {
      ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
      if (n > 0) continue;
      if (n == 0) return 0;
      if (errno == EINTR) continue;
      if (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP ||
          errno == EPERM) {
        kernel_copy = false;
        continue;
      }
      *on_read = !(errno == ENOSPC || errno == EDQUOT || errno == EFBIG || errno == EROFS);
      return errno;
    }
    if (!buf) buf.reset(new char[kBuf]);
    long n = sys::read_some(in, buf.get(), kBuf);
    if (n == 0) return 0;
    if (n < 0) {
      *on_read = true;
      return errno;
    }
    if (int err = sys::write_all(out, buf.get(), static_cast<std::size_t>(n))) {
      *on_read = false;
      return err;
    }
  }
}

}  // namespace

std::string write_text(std::string_view dir, std::string_view stem, std::string_view ext,
                       std::string_view text) {
  if (int err = sys::create_dirs(std::string(dir))) throw FileError::io(dir, err);
  auto [fd, path] = create_new(dir, stem, ext, 0666);
  if (int err = sys::write_all(fd.get(), text.data(), text.size())) throw FileError::io(path, err);
  if (int err = fd.close()) throw FileError::io(path, err);
  return path;
}

std::string copy_as(std::string_view src, std::string_view dir, std::string_view name) {
  if (int err = sys::create_dirs(std::string(dir))) throw FileError::io(dir, err);

  std::string file = foundation::paths::file_name(name);
  sys::NameParts parts =
      file.empty() ? sys::NameParts{"file", ""} : sys::split_name(foundation::utf8::lossy(file));

  std::string src_path(src);
  // O_NONBLOCK so that a FIFO given as the source cannot hang the open.
  sys::Fd in(::open(src_path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!in) throw FileError::io(src, errno);
  struct stat st;
  if (::fstat(in.get(), &st) != 0) throw FileError::io(src, errno);
  if (!S_ISREG(st.st_mode)) throw FileError::io(src, S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
  ::fcntl(in.get(), F_SETFL, 0);

  mode_t mode = st.st_mode & 07777;
  auto [out, path] = create_new(dir, parts.stem, parts.ext, mode);
  bool on_read = false;
  int err = copy_contents(in.get(), out.get(), &on_read);
  if (err == 0 && ::fchmod(out.get(), mode) != 0) err = errno;
  if (err == 0) err = out.close();
  if (err != 0) {
    out.close();
    ::unlink(path.c_str());
    throw FileError::io(on_read ? std::string(src) : path, err);
  }
  return path;
}

std::string sha256_file(std::string_view path) {
  std::string p(path);
  // O_NONBLOCK only for the open, so that a FIFO without a writer cannot hang it.
  sys::Fd fd(::open(p.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd) throw FileError::io(path, errno);
  ::fcntl(fd.get(), F_SETFL, 0);
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  // Large reads keep the system-call cost far below the hashing cost; memory stays constant.
  constexpr std::size_t kChunk = 1 << 20;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  foundation::Sha256 hash;
  for (;;) {
    long n = sys::read_some(fd.get(), buf.get(), kChunk);
    if (n < 0) throw FileError::io(path, errno);
    if (n == 0) break;
    hash.update(buf.get(), static_cast<std::size_t>(n));
  }
  return foundation::to_hex(hash.finish());
}

CompareResult compare_files(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  if (::stat(std::string(a).c_str(), &sa) != 0) throw FileError::io(a, errno);
  if (::stat(std::string(b).c_str(), &sb) != 0) throw FileError::io(b, errno);
  CompareResult r;
  r.size_a = static_cast<std::uint64_t>(sa.st_size);
  r.size_b = static_cast<std::uint64_t>(sb.st_size);
  r.sha256_a = sha256_file(a);
  r.sha256_b = sha256_file(b);
  r.identical = r.size_a == r.size_b && r.sha256_a == r.sha256_b;
  return r;
}

void write_json(foundation::json::Writer& w, const CompareResult& r) {
  w.begin_object();
  w.key("identical").boolean(r.identical);
  w.key("sizeA").unsigned_integer(r.size_a);
  w.key("sizeB").unsigned_integer(r.size_b);
  w.key("sha256A").string(r.sha256_a);
  w.key("sha256B").string(r.sha256_b);
  w.end_object();
}

}  // namespace file_tools
