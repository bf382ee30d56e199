#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <charconv>
#include <cstdint>
#include <memory>

#include "central_directory.hpp"
#include "file_tools/error.hpp"
#include "file_tools/files.hpp"
#include "file_tools/zip.hpp"
#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "patched_source.hpp"
#include "sys.hpp"

namespace file_tools {

namespace paths = foundation::paths;

namespace {

constexpr const char* kPassword = "unsupported Zip archive: Password required to decrypt file";
constexpr const char* kMethod = "unsupported Zip archive: Compression method not supported";

struct ZipCloser {
  void operator()(zip_t* za) const { zip_discard(za); }
};
struct FileCloser {
  void operator()(zip_file_t* f) const { zip_fclose(f); }
};

bool is_system_error(const zip_error_t* e) {
  return zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0;
}

// An error of libzip while opening the archive or an entry.
[[noreturn]] void throw_open_error(zip_error_t* e, std::string_view archive) {
  switch (zip_error_code_zip(e)) {
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
    case ZIP_ER_ENCRNOTSUPP:
      throw FileError::zip(kPassword);
    case ZIP_ER_COMPNOTSUPP:
      throw FileError::zip(kMethod);
    case ZIP_ER_MULTIDISK:
      throw FileError::zip(std::string("unsupported Zip archive: ") + zip_error_strerror(e));
    default:
      break;
  }
  if (is_system_error(e)) throw FileError::io(archive, zip_error_code_system(e));
  throw FileError::zip(std::string("invalid Zip archive: ") + zip_error_strerror(e));
}

// An error of libzip while an entry's data is read: reported against the file being written.
[[noreturn]] void throw_read_error(zip_error_t* e, bool deflated, bool short_of_size,
                                   const std::string& target) {
  switch (zip_error_code_zip(e)) {
    case ZIP_ER_CRC:
      // A deflate stream cut short ends early and then fails its checksum.
      throw FileError::io_text(
          target, deflated && short_of_size ? "incomplete deflate stream" : "Invalid checksum");
    case ZIP_ER_ZLIB:
      throw FileError::io_text(target, zip_error_code_system(e) == Z_BUF_ERROR
                                           ? "incomplete deflate stream"
                                           : "corrupt deflate stream");
    case ZIP_ER_COMPRESSED_DATA:
      throw FileError::io_text(target, "corrupt deflate stream");
    case ZIP_ER_EOF:
      throw FileError::io_text(
          target, deflated ? "incomplete deflate stream" : "unexpected end of archive");
    default:
      break;
  }
  if (is_system_error(e)) throw FileError::io(target, zip_error_code_system(e));
  throw FileError::io_text(target, zip_error_strerror(e));
}

// The entry name as folder levels inside the extraction folder, or nullopt when it must not be
// written: a NUL, a leading "/", or a ".." that would climb above the folder. "." and empty
// levels are dropped and ".." folds its level away, so the result never leaves the folder.
std::optional<std::vector<std::string>> enclosed_levels(std::string_view name) {
  if (name.empty() || name.front() == '/' || name.find('\0') != std::string_view::npos)
    return std::nullopt;
  std::vector<std::string> levels;
  std::size_t i = 0;
  while (i <= name.size()) {
    std::size_t j = name.find('/', i);
    if (j == std::string_view::npos) j = name.size();
    std::string_view level = name.substr(i, j - i);
    i = j + 1;
    if (level.empty() || level == ".") continue;
    if (level == "..") {
      if (levels.empty()) return std::nullopt;
      levels.pop_back();
    } else {
      levels.emplace_back(level);
    }
  }
  return levels;
}

std::string joined(const std::string& folder, const std::vector<std::string>& levels,
                   std::size_t count) {
  std::string path = folder;
  for (std::size_t k = 0; k < count; ++k) path = paths::join(path, levels[k]);
  return path;
}

// Folders inside the extraction folder, created and opened level by level relative to the
// folder's descriptor and never through a symbolic link. The last folder opened is kept, since
// archives list a folder's files together.
class Folders {
 public:
  Folders(std::string root_path, sys::Fd root)
      : root_path_(std::move(root_path)), root_(std::move(root)) {}

  // The descriptor of the folder made of the first `count` levels.
  int open(const std::vector<std::string>& levels, std::size_t count) {
    if (count == 0) return root_.get();
    std::string key;
    for (std::size_t k = 0; k < count; ++k) key.append(levels[k]).push_back('/');
    if (key == cached_key_) return cached_.get();
    int fd = root_.get();
    sys::Fd owned;
    for (std::size_t k = 0; k < count; ++k) {
      const char* level = levels[k].c_str();
      if (::mkdirat(fd, level, 0777) != 0 && errno != EEXIST)
        throw FileError::io(joined(root_path_, levels, k + 1), errno);
      sys::Fd next(::openat(fd, level, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
      if (!next) throw FileError::io(joined(root_path_, levels, k + 1), errno);
      owned = std::move(next);
      fd = owned.get();
    }
    cached_ = std::move(owned);
    cached_key_ = std::move(key);
    return cached_.get();
  }

 private:
  std::string root_path_;
  sys::Fd root_;
  std::string cached_key_;
  sys::Fd cached_;
};

// The new folder: the first free name, made with a plain mkdir so that a folder appearing under
// that name in the meantime is never reused.
std::string make_folder(const std::string& dest, const std::string& stem) {
  if (int err = sys::create_dirs(dest)) throw FileError::io(dest, err);
  for (std::uint64_t n = 1;; n = n == 1 ? 2 : n + 1) {
    std::string path = sys::candidate(dest, stem, "", n);
    if (sys::exists(path)) continue;
    if (::mkdir(path.c_str(), 0777) == 0) return path;
    if (errno != EEXIST) throw FileError::io(path, errno);
  }
}

std::string mib(std::uint64_t bytes, bool round_up) {
  std::uint64_t n = bytes >> 20;
  if (round_up && (bytes & ((1u << 20) - 1)) != 0) ++n;
  char buf[24];
  return std::string(buf, std::to_chars(buf, buf + sizeof buf, n).ptr) + " MiB";
}

// Bytes free to an ordinary user on the file system holding `path`; none when unknown.
std::optional<std::uint64_t> free_bytes(const std::string& path) {
  struct statvfs fs {};
  if (::statvfs(path.c_str(), &fs) != 0) return std::nullopt;
  const std::uint64_t blocks = fs.f_bavail;
  const std::uint64_t size = fs.f_frsize != 0 ? fs.f_frsize : fs.f_bsize;
  return size != 0 && blocks > UINT64_MAX / size ? UINT64_MAX : blocks * size;
}

// Refuses an archive whose declared contents would leave less than the margin free.
void check_room(const std::string& dest, std::uint64_t declared) {
  // The destination may not exist yet: its nearest existing parent tells.
  std::string probe = dest;
  std::optional<std::uint64_t> free = free_bytes(probe);
  while (!free) {
    std::optional<std::string> parent = paths::parent(probe);
    if (!parent || parent->empty() || *parent == probe) return;
    probe = *parent;
    free = free_bytes(probe);
  }
  if (*free < kFreeSpaceMargin || declared > *free - kFreeSpaceMargin) {
    throw FileError::msg("not enough free space in " + paths::display(dest) +
                         ": the archive unpacks to " + mib(declared, true) + " and " +
                         mib(*free, false) + " are free");
  }
}

// Stops a running extraction once the disk is nearly full.
void keep_room(const std::string& folder) {
  std::optional<std::uint64_t> free = free_bytes(folder);
  if (free && *free < kFreeSpaceMargin) {
    throw FileError::msg("not enough free space in " + paths::display(folder) +
                         ": extraction stopped with " + mib(*free, false) + " left");
  }
}

void stop_if_cancelled(const std::atomic<bool>* cancel) {
  if (cancel != nullptr && cancel->load(std::memory_order_relaxed)) throw FileError::cancelled();
}

}  // namespace

ExtractResult extract_zip(std::string_view archive_path, std::string_view dest,
                          const std::atomic<bool>* cancel) {
  const std::string archive(archive_path);
  sys::Fd fd(::open(archive.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) throw FileError::io(archive, errno);
  struct stat st;
  if (::fstat(fd.get(), &st) != 0) throw FileError::io(archive, errno);
  if (S_ISDIR(st.st_mode)) throw FileError::io(archive, EISDIR);
  // libzip takes an empty file for an empty archive; it is no archive at all.
  if (st.st_size == 0) throw FileError::zip("invalid Zip archive: Not a zip archive");

  const auto file_size = static_cast<std::uint64_t>(st.st_size);
  // libzip refuses a whole archive for one name flagged UTF-8 that is not; unflagged, such names
  // reach the loop below, which repairs them.
  std::vector<zipdir::BitPatch> patches;
  if (auto first = zipdir::read_central_directory(
          fd.get(), file_size, [](const std::vector<zipdir::RawEntry>&) { return true; })) {
    for (const zipdir::RawEntry& e : *first) {
      if (!(e.flags & 0x800) || foundation::utf8::valid(e.name)) continue;
      patches.push_back({e.central_offset + 9, 0x08});
      patches.push_back({e.local_offset + 7, 0x08});
    }
  }
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* src = zipdir::patched_source(fd.get(), file_size, std::move(patches), &error);
  if (!src) throw_open_error(&error, archive);
  std::unique_ptr<zip_t, ZipCloser> za(zip_open_from_source(src, ZIP_RDONLY, &error));
  if (!za) {
    zip_source_free(src);
    throw_open_error(&error, archive);
  }
  zip_error_fini(&error);

  const auto count = static_cast<std::uint64_t>(zip_get_num_entries(za.get(), 0));
  std::vector<zip_stat_t> stats(count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (zip_stat_index(za.get(), i, 0, &stats[i]) != 0)
      throw_open_error(zip_get_error(za.get()), archive);
  }
  // NULs in names, names flagged UTF-8 and where the data lies are only seen in the raw
  // directory; it is used only when it lists the same entries as libzip.
  auto raw = zipdir::read_central_directory(
      fd.get(), file_size, [&](const std::vector<zipdir::RawEntry>& e) {
        if (e.size() != count) return false;
        for (std::uint64_t i = 0; i < count; ++i) {
          if (e[i].crc != stats[i].crc || e[i].method != stats[i].comp_method) return false;
        }
        return true;
      });
  if (!raw) throw FileError::zip("invalid Zip archive: the central directory could not be read");
  if (std::string why = zipdir::check_local_headers(fd.get(), file_size, *raw); !why.empty())
    throw FileError::zip("invalid Zip archive: " + why);

  std::uint64_t declared = 0;
  for (const zip_stat_t& s : stats) {
    if (s.valid & ZIP_STAT_SIZE)
      declared = s.size > UINT64_MAX - declared ? UINT64_MAX : declared + s.size;
  }
  const std::string dest_path(dest);
  check_room(dest_path, declared);
  stop_if_cancelled(cancel);

  std::string stem = paths::file_name(archive).empty()
                         ? std::string("archive")
                         : foundation::utf8::lossy(paths::stem(archive));
  ExtractResult result;
  result.folder = make_folder(dest_path, stem);
  sys::Fd root(::open(result.folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!root) throw FileError::io(result.folder, errno);
  Folders folders(result.folder, std::move(root));

  constexpr std::size_t kChunk = 256 * 1024;
  std::unique_ptr<char[]> buf(new char[kChunk]);
  // Other writers may fill the disk meanwhile: the free space is looked at again as we go.
  constexpr std::uint64_t kRecheckEvery = 16u << 20;
  std::uint64_t since_check = 0;

  for (std::uint64_t i = 0; i < count; ++i) {
    const zip_stat_t& s = stats[i];
    if ((s.valid & ZIP_STAT_ENCRYPTION_METHOD) && s.encryption_method != ZIP_EM_NONE)
      throw FileError::zip(kPassword);
    if ((s.valid & ZIP_STAT_COMP_METHOD) && s.comp_method != ZIP_CM_STORE &&
        s.comp_method != ZIP_CM_DEFLATE)
      throw FileError::zip(kMethod);
    std::unique_ptr<zip_file_t, FileCloser> entry(zip_fopen_index(za.get(), i, 0));
    if (!entry) throw_open_error(zip_get_error(za.get()), archive);

    stop_if_cancelled(cancel);
    const zipdir::RawEntry& stored = (*raw)[i];
    const char* decoded = zip_get_name(za.get(), i, ZIP_FL_ENC_STRICT);
    if (!decoded) throw_open_error(zip_get_error(za.get()), archive);
    // libzip reads a name flagged UTF-8 that is not as code page 437; it is UTF-8 repaired.
    std::string repaired;
    if ((stored.flags & 0x800) && !foundation::utf8::valid(stored.name))
      repaired = foundation::utf8::lossy(stored.name);
    std::string_view name = repaired.empty() ? std::string_view(decoded) : repaired;
    auto levels = stored.name_has_nul ? std::nullopt : enclosed_levels(name);
    const bool folder = !name.empty() && (name.back() == '/' || name.back() == '\\');
    if (!levels || (!folder && levels->empty())) {
      ++result.skipped;
      continue;
    }
    if (folder) {
      folders.open(*levels, levels->size());
      continue;
    }

    const std::string target = joined(result.folder, *levels, levels->size());
    int dir = folders.open(*levels, levels->size() - 1);
    sys::Fd out(::openat(dir, levels->back().c_str(),
                         O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out) throw FileError::io(target, errno);

    const bool deflated = s.comp_method == ZIP_CM_DEFLATE;
    const bool sized = s.valid & ZIP_STAT_SIZE;
    std::uint64_t written = 0;
    for (;;) {
      stop_if_cancelled(cancel);
      zip_int64_t n = zip_fread(entry.get(), buf.get(), kChunk);
      if (n < 0)
        throw_read_error(zip_file_get_error(entry.get()), deflated, sized && written < s.size,
                         target);
      if (n == 0) break;
      written += static_cast<std::uint64_t>(n);
      if (sized && written > s.size)
        throw FileError::io_text(target, "entry is larger than its declared size");
      if (int err = sys::write_all(out.get(), buf.get(), static_cast<std::size_t>(n)))
        throw FileError::io(target, err);
      since_check += static_cast<std::uint64_t>(n);
      if (since_check >= kRecheckEvery) {
        since_check = 0;
        keep_room(result.folder);
      }
    }
    if (int err = out.close()) throw FileError::io(target, err);
    ++result.files;
  }
  return result;
}

void write_json(foundation::json::Writer& w, const ExtractResult& r) {
  w.begin_object();
  w.key("folder").string(paths::display(r.folder));
  w.key("files").unsigned_integer(r.files);
  w.key("skipped").unsigned_integer(r.skipped);
  w.end_object();
}

}  // namespace file_tools
