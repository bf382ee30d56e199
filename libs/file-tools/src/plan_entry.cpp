#include <cerrno>
#include <cstdio>
#include <unordered_map>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_tools/error.hpp"
#include "file_tools/rename.hpp"
#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "sys.hpp"

namespace file_tools {

namespace paths = foundation::paths;

bool RenameTargets::insert(std::string_view path) {
  return keys_.insert(sys::path_key(path)).second;
}

bool RenameTargets::contains(std::string_view path) const {
  return keys_.count(sys::path_key(path)) != 0;
}

// The folder last looked in. Lookups go relative to its descriptor; once a plan has looked up
// many names in it, the folder is listed once and names missing from the listing are known to
// be absent without asking the system. Listed links (and entries of unknown type) are still
// looked up, since a link counts only when its destination exists. Folders that match names
// regardless of case are never judged by the listing: the system's own lookup decides there.
struct RenameTargets::Folder {
  static constexpr unsigned kListAfter = 64;

  std::string path;
  sys::Fd fd;
  unsigned lookups = 0;
  bool listed = false;
  bool use_listing = false;
  std::unordered_map<std::string, unsigned char> entries;  // name -> d_type

  bool exists(const std::string& leaf) {
    if (!listed && ++lookups > kListAfter) {
      listed = true;
      use_listing = list();
    }
    if (use_listing) {
      auto it = entries.find(leaf);
      if (it == entries.end()) return false;
      if (it->second != DT_LNK && it->second != DT_UNKNOWN) return true;
    }
    struct stat st;
    return ::fstatat(fd.get(), leaf.c_str(), &st, 0) == 0;
  }

  // Reads the listing; false when it cannot stand in for lookups.
  bool list() {
    int dup_fd = ::openat(fd.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dup_fd < 0) return false;
    DIR* dir = ::fdopendir(dup_fd);
    if (!dir) {
      ::close(dup_fd);
      return false;
    }
    errno = 0;
    while (dirent* e = ::readdir(dir)) entries.emplace(e->d_name, e->d_type);
    bool complete = errno == 0;
    ::closedir(dir);
    return complete && case_sensitive();
  }

  // Looks up one listed name with its ASCII letters' case swapped: found while not listed means
  // the folder ignores case. Without such a name there is no telling, and the listing is unused.
  bool case_sensitive() const {
    for (const auto& [name, type] : entries) {
      std::string swapped = name;
      bool letters = false;
      for (char& c : swapped) {
        bool lower = c >= 'a' && c <= 'z';
        bool upper = c >= 'A' && c <= 'Z';
        if (lower || upper) {
          c = static_cast<char>(c ^ 0x20);
          letters = true;
        }
      }
      if (!letters || entries.count(swapped)) continue;
      struct stat st;
      return ::fstatat(fd.get(), swapped.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 && errno == ENOENT;
    }
    return false;
  }
};

RenameTargets::RenameTargets() = default;
RenameTargets::~RenameTargets() = default;

bool RenameTargets::exists_on_disk(std::string_view path) {
  std::size_t slash = path.rfind('/');
  std::string leaf(slash == std::string_view::npos ? path : path.substr(slash + 1));
  if (slash == std::string_view::npos || leaf.empty() || leaf == "." || leaf == "..")
    return sys::exists(std::string(path));
  std::string_view folder = slash == 0 ? std::string_view("/") : path.substr(0, slash);
  if (!folder_ || folder_->path != folder) {
    auto f = std::make_unique<Folder>();
    f->path.assign(folder);
    f->fd = sys::Fd(::open(f->path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!f->fd) {
      folder_.reset();
      return sys::exists(std::string(path));
    }
    folder_ = std::move(f);
  }
  return folder_->exists(leaf);
}

bool valid_file_name(std::string_view name) {
  if (foundation::utf8::is_blank(name) || name == "." || name == "..") return false;
  if (name.find_first_of(std::string_view("/:\\\0", 4)) != std::string_view::npos) return false;
  return !foundation::utf8::is_blank(sys::split_name(name).stem);
}

namespace {

// `from` with its last component replaced by `name`; a path without a file name gets `name`
// appended.
std::string target_path(std::string_view from, std::string_view name) {
  if (paths::file_name(from).empty()) return paths::join(from, name);
  return paths::join(paths::parent(from).value_or(""), name);
}

}  // namespace

RenamePlan plan_entry(std::string_view from, std::string_view name, RenameTargets& taken) {
  RenamePlan plan;
  plan.from = std::string(from);
  plan.to = target_path(from, name);
  if (!valid_file_name(name)) {
    plan.problem = "invalid file name";
  } else if (!taken.insert(plan.to)) {
    plan.problem = "two files would get the same name";
  } else if (sys::path_key(plan.to) != sys::path_key(from) && taken.exists_on_disk(plan.to)) {
    plan.problem = "a file with this name already exists";
  }
  return plan;
}

namespace {

[[noreturn]] void refuse(const RenamePlan& entry, std::string_view why) {
  std::string message = paths::display(entry.from);
  message += ": ";
  message += why;
  throw FileError::msg(std::move(message));
}

// The entry renames a file within its own folder to a valid name. A plan built here always
// does; one that came back from the page may not.
void check_target(const RenamePlan& entry) {
  std::string_view to = entry.to;
  std::size_t slash = to.rfind('/');
  std::string_view leaf = slash == std::string_view::npos ? to : to.substr(slash + 1);
  std::string_view dir = slash == std::string_view::npos ? std::string_view() : to.substr(0, slash);
  if (slash == 0) dir = "/";
  if (!valid_file_name(leaf)) refuse(entry, "invalid file name");
  if (paths::file_name(entry.from).empty() ||
      sys::path_key(dir) != sys::path_key(paths::parent(entry.from).value_or("")))
    refuse(entry, "the new name must stay in the same folder");
}

}  // namespace

std::uint64_t apply_rename(const std::vector<RenamePlan>& plan) {
  for (const RenamePlan& entry : plan)
    if (entry.problem) refuse(entry, *entry.problem);

  RenameTargets seen;
  for (const RenamePlan& entry : plan) {
    if (sys::path_key(entry.to) != sys::path_key(entry.from)) check_target(entry);
    if (!seen.insert(entry.to)) refuse(entry, "two files would get the same name");
  }

  std::uint64_t renamed = 0;
  for (const RenamePlan& entry : plan) {
    if (sys::path_key(entry.to) == sys::path_key(entry.from)) continue;
    int rc =
        ::renameat2(AT_FDCWD, entry.from.c_str(), AT_FDCWD, entry.to.c_str(), RENAME_NOREPLACE);
    if (rc != 0 && errno == EINVAL) {
      // File systems without RENAME_NOREPLACE: test, then rename.
      struct stat st;
      if (::lstat(entry.to.c_str(), &st) == 0)
        errno = EEXIST;
      else
        rc = ::rename(entry.from.c_str(), entry.to.c_str());
    }
    if (rc != 0) {
      if (errno == EEXIST) throw FileError::msg(paths::display(entry.to) + " already exists");
      throw FileError::io(entry.from, errno);
    }
    ++renamed;
  }
  return renamed;
}

}  // namespace file_tools
