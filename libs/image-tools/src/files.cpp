/*
 * Chooses output names and writes files so that the target name never shows half-written content.
 * unique_path cleans a name with sanitize and numbers it until it looks free, but reserves
 * nothing. write_atomic fills a temporary file beside the target and then renames it; if_exists
 * decides what happens when the target is already there.
 */
#include "image_tools/files.hpp"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "image_tools/error.hpp"
#include "text.hpp"

namespace image_tools {

namespace paths = foundation::paths;
namespace utf8 = foundation::utf8;

namespace {

// Refuses path separators, the other characters that Windows reserves in file names, and the
// control characters, including DEL and 0x80–0x9F.
bool allowed(char32_t c) {
  switch (c) {
    case U'/':
    case U'\\':
    case U':':
    case U'*':
    case U'?':
    case U'"':
    case U'<':
    case U'>':
    case U'|':
      return false;
    default:
      return c > 0x1F && (c < 0x7F || c > 0x9F);
  }
}

// 0 when the rename happened; otherwise the errno value (EEXIST when `to` exists).
int rename_no_replace(const char* from, const char* to) {
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return 0;
  int err = errno;
  // These three values can mean that the flag is not supported. Any other, EEXIST included, is the
  // final answer.
  if (err != EINVAL && err != ENOSYS && err != EOPNOTSUPP) return err;
  // The file system lacks the flag: a hard link never replaces anything either.
  if (::link(from, to) == 0) {
    ::unlink(from);
    return 0;
  }
  err = errno;
  if (err != EPERM && err != EOPNOTSUPP) return err;
  // No hard links either (FAT and the like): look, then rename.
  struct stat st {};
  if (::lstat(to, &st) == 0) return EEXIST;
  return ::rename(from, to) == 0 ? 0 : errno;
}

// Creates a new temporary file beside `path`; returns its descriptor and sets `temp`.
int create_temporary(const std::string& path, std::string& temp, bool owner_only) {
  const std::optional<std::string> ext = paths::extension(path);
  const bool usable = ext && utf8::valid(*ext);
  // `a/photo.png` gives `a/photo.png.part`, then `a/photo.png.2.part`; without a usable extension,
  // `a/photo` gives `a/photo.tmp.part`. Staying in the same folder keeps the later rename within
  // one file system.
  const std::string base = path.substr(0, ext ? path.size() - ext->size() - 1 : path.size()) + "." +
                           (usable ? *ext : "tmp");
  for (unsigned n = 1;; ++n) {
    temp = n == 1 ? base + ".part" : base + "." + detail::decimal(n) + ".part";
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, owner_only ? 0600 : 0666);
    if (fd >= 0) {
      // The mode given to open is narrowed by the umask, never widened: set it exactly.
      if (owner_only && ::fchmod(fd, 0600) != 0) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        throw ImageError::write(temp, err);
      }
      return fd;
    }
    // O_EXCL refuses a name that exists, so another writer's temporary file is never reused; the
    // next number is tried instead, up to 10000.
    if (errno != EEXIST || n >= 10000) throw ImageError::write(temp, errno);
  }
}

}  // namespace

std::string sanitize(std::string_view name) {
  std::string cleaned;
  cleaned.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const char32_t c = utf8::next(name, i);
    if (allowed(c)) {
      utf8::append(cleaned, c);
    } else {
      cleaned += '_';
    }
  }
  std::string_view s = utf8::trim(cleaned);
  while (!s.empty() && s.front() == '.') s.remove_prefix(1);
  while (!s.empty() && s.back() == '.') s.remove_suffix(1);
  // A name made only of dots, such as `..`, ends up empty here and gets a fixed name.
  return s.empty() ? std::string("image") : std::string(s);
}

std::string unique_path(std::string_view folder, std::string_view name,
                        std::string_view extension) {
  const std::string base = sanitize(name);
  const std::string ext(extension);
  for (std::uint64_t n = 1;; ++n) {
    const std::string file =
        n == 1 ? base + "." + ext : base + " " + detail::decimal(n) + "." + ext;
    std::string candidate = paths::join(folder, file);
    // lstat does not follow links, so a dangling symbolic link counts as taken. The names tried
    // are `photo.png`, `photo 2.png`, `photo 3.png` and so on.
    struct stat st {};
    if (::lstat(candidate.c_str(), &st) != 0) return candidate;  // free, or not examinable
  }
}

// Looks only at the extension and never opens the file. Letter case is ignored for ASCII, so `JPG`
// passes.
bool is_supported_image(std::string_view path) {
  std::optional<std::string> ext = paths::extension(path);
  if (!ext || ext->empty() || !utf8::valid(*ext)) return false;
  for (char& c : *ext) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view known : {"png", "jpg", "jpeg", "gif", "bmp", "tif", "tiff", "webp"}) {
    if (*ext == known) return true;
  }
  return false;
}

void write_atomic(const std::string& path, std::span<const std::uint8_t> bytes,
                  WriteOptions options) {
  std::string temp;
  const int fd = create_temporary(path, temp, options.owner_only);
  // Takes the error by value, because close and unlink may overwrite errno before the throw.
  auto abandon = [&](int err) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw ImageError::write(temp, err);
  };
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      abandon(errno);
    }
    // A write may accept fewer bytes than asked; the loop goes on from there.
    done += static_cast<std::size_t>(n);
  }
  // Has to precede the rename: otherwise a crash could leave the final name on data that never
  // reached the disk.
  if (options.sync && ::fsync(fd) != 0) abandon(errno);
  // After a failed close the descriptor must not be closed again, so `abandon` is not used here.
  if (::close(fd) != 0) {
    const int err = errno;
    ::unlink(temp.c_str());
    throw ImageError::write(temp, err);
  }

  int err = 0;
  if (options.if_exists == IfExists::Replace) {
    if (::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  } else {
    err = rename_no_replace(temp.c_str(), path.c_str());
  }
  if (err == 0) return;
  ::unlink(temp.c_str());
  // With KeepExisting, a file already in place counts as success and the new bytes are dropped.
  if (err == EEXIST && options.if_exists == IfExists::KeepExisting) return;
  throw ImageError::write(path, err);
}

}  // namespace image_tools
