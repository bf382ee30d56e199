#include "app/data_folder.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <system_error>

#include "app/front_app.hpp"
#include "foundation/paths.hpp"
#include "shell/autostart.hpp"

namespace vorlix {

namespace fs = std::filesystem;
namespace paths = foundation::paths;

namespace {

[[noreturn]] void fail(std::string_view path, int error) {
  throw DataFolderError(paths::display(path) + ": " + paths::os_error_text(error));
}

void make_private_dir(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  if (ec) fail(dir, ec.value());
  if (::chmod(dir.c_str(), 0700) != 0) fail(dir, errno);
}

// Whether `path` names an entry below `dir`; both canonical.
bool inside(const fs::path& dir, const fs::path& path) {
  auto d = dir.begin();
  auto p = path.begin();
  for (; d != dir.end(); ++d, ++p) {
    if (p == path.end() || *d != *p) return false;
  }
  return p != path.end();
}

bool is_part_file(const std::string& name) {
  return name.size() > 5 && name.compare(name.size() - 5, 5, ".part") == 0;
}

}  // namespace

std::string default_data_dir() {
  const char* data = ::getenv("XDG_DATA_HOME");
  std::string base;
  if (data != nullptr && *data == '/') {
    base = data;
  } else {
    try {
      base = paths::join(shell::home_dir(), ".local/share");
    } catch (const std::exception& e) {
      throw DataFolderError(e.what());
    }
  }
  return paths::join(base, kAppId);
}

std::string make_data_dirs(const std::string& data_dir) {
  make_private_dir(data_dir);
  const std::string images = paths::join(data_dir, "images");
  make_private_dir(images);
  return images;
}

namespace {

void tighten_entry(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || st.st_uid != ::geteuid()) return;
  if (S_ISDIR(st.st_mode) && (st.st_mode & 07777) != 0700) ::chmod(path.c_str(), 0700);
  if (S_ISREG(st.st_mode) && (st.st_mode & 077) != 0) ::chmod(path.c_str(), st.st_mode & 0700);
}

}  // namespace

void make_private_tree(const std::string& dir) {
  std::error_code ec;
  fs::create_directories(dir, ec);
  tighten_entry(dir);
  // The iterator does not descend through links to folders.
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    tighten_entry(it->path());
  }
}

bool DataLock::acquire(const std::string& data_dir) {
  const std::string path = paths::join(data_dir, kLockName);
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) fail(path, errno);
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    if (error == EWOULDBLOCK) return false;
    fail(path, error);
  }
  return true;  // the descriptor stays open, and the lock held, until the process ends
}

SweepResult sweep_images(const std::string& images_dir,
                         const std::vector<std::string>& referenced) {
  SweepResult result;
  std::error_code ec;
  const fs::path dir = fs::canonical(images_dir, ec);
  if (ec) return result;

  std::set<fs::path> kept;
  for (const std::string& ref : referenced) {
    if (ref.empty()) continue;
    const fs::path p = fs::path(ref).is_absolute() ? fs::weakly_canonical(ref, ec) : fs::path();
    if (ec || p.empty() || !inside(dir, p)) {
      result.skipped = true;
      continue;
    }
    kept.insert(p);
  }

  fs::directory_iterator it(dir, ec);
  if (ec) return result;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path full = dir / it->path().filename();
    std::error_code type_ec;
    const fs::file_status status = it->symlink_status(type_ec);
    if (type_ec) continue;
    if (!fs::is_regular_file(status) && !fs::is_symlink(status)) continue;
    const bool part = is_part_file(full.filename().string());
    if (!part && (result.skipped || kept.count(full) != 0)) continue;
    std::error_code rm_ec;
    if (fs::remove(full, rm_ec)) ++result.removed;
  }
  return result;
}

void remove_tmp(const std::string& data_dir) {
  std::error_code ec;
  // remove_all removes a link itself and does not descend through one.
  fs::remove_all(paths::join(data_dir, "tmp"), ec);
}

}  // namespace vorlix
