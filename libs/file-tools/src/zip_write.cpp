#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <utility>

#include "file_tools/error.hpp"
#include "file_tools/zip.hpp"
#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "sys.hpp"

namespace file_tools {

namespace paths = foundation::paths;

namespace {

// The fixed options of every entry: 1980-01-01 00:00:00, Unix modes, deflate level 6.
constexpr zip_uint16_t kDosDate = 0x0021;
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;
constexpr zip_uint32_t kDirAttributes = (040755u << 16) | 0x10;  // 0x10: the DOS folder bit
constexpr zip_uint32_t kDeflateLevel = 6;

struct Writer;

// One file's data, opened only when the writer reaches it while finishing the archive (so that
// thousands of entries do not hold thousands of descriptors) and handed to libzip already
// deflated, with its CRC-32 and size reported once the data is read. Compressing here lets every
// entry share one deflate stream: a fresh stream per entry (libzip's way) costs more in memory
// churn than compressing a small file does.
struct FileSource {
  Writer* writer;
  std::string path;
  zip_uint64_t size_hint;  // from lstat; tells libzip whether a ZIP64 header is needed
  int fd = -1;
  bool input_done = false;
  bool output_done = false;
  uLong crc = 0;
  zip_uint64_t size = 0;
  zip_error_t error;
};

struct Writer {
  zip_t* za = nullptr;
  std::deque<FileSource> sources;          // stable addresses for the callbacks
  std::set<std::pair<dev_t, ino_t>> skip;  // the archive itself
  // The first source that failed, so the error names that file.
  std::string failed_path;
  int failed_errno = 0;

  z_stream z{};
  bool z_ready = false;
  std::unique_ptr<unsigned char[]> input;  // read buffer shared by all sources
  static constexpr std::size_t kInput = 256 * 1024;

  ~Writer() {
    if (za) zip_discard(za);
    for (FileSource& s : sources) {
      if (s.fd >= 0) ::close(s.fd);
      zip_error_fini(&s.error);
    }
    if (z_ready) deflateEnd(&z);
  }
};

void source_failed(FileSource& s, int zip_code, int err) {
  if (s.writer->failed_path.empty()) {
    s.writer->failed_path = s.path;
    s.writer->failed_errno = err;
  }
  zip_error_set(&s.error, zip_code, err);
}

zip_int64_t source_open(FileSource& s) {
  Writer& w = *s.writer;
  if (!w.z_ready) {
    if (deflateInit2(&w.z, kDeflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      zip_error_set(&s.error, ZIP_ER_MEMORY, 0);
      return -1;
    }
    w.z_ready = true;
    w.input.reset(new unsigned char[Writer::kInput]);
  } else if (deflateReset(&w.z) != Z_OK) {
    zip_error_set(&s.error, ZIP_ER_INTERNAL, 0);
    return -1;
  }
  w.z.avail_in = 0;
  // O_NOFOLLOW: a file swapped for a link since listing is not followed; O_NONBLOCK: a FIFO
  // cannot hang the writer.
  s.fd = ::open(s.path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
  if (s.fd < 0) {
    source_failed(s, ZIP_ER_OPEN, errno);
    return -1;
  }
  ::posix_fadvise(s.fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  s.input_done = s.output_done = false;
  s.crc = crc32(0, nullptr, 0);
  s.size = 0;
  return 0;
}

// Fills `out` with deflated data of the file.
zip_int64_t source_read(FileSource& s, void* out, zip_uint64_t len) {
  if (s.output_done) return 0;
  z_stream& z = s.writer->z;
  z.next_out = static_cast<Bytef*>(out);
  z.avail_out = static_cast<uInt>(std::min<zip_uint64_t>(len, 1u << 30));
  const uInt wanted = z.avail_out;
  while (z.avail_out > 0) {
    if (z.avail_in == 0 && !s.input_done) {
      long n = sys::read_some(s.fd, s.writer->input.get(), Writer::kInput);
      if (n < 0) {
        source_failed(s, ZIP_ER_READ, errno);
        return -1;
      }
      if (n == 0) {
        s.input_done = true;
      } else {
        s.crc = crc32(s.crc, s.writer->input.get(), static_cast<uInt>(n));
        s.size += static_cast<zip_uint64_t>(n);
        z.next_in = s.writer->input.get();
        z.avail_in = static_cast<uInt>(n);
      }
    }
    int rc = deflate(&z, s.input_done ? Z_FINISH : Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      s.output_done = true;
      break;
    }
    if (rc != Z_OK && rc != Z_BUF_ERROR) {
      zip_error_set(&s.error, ZIP_ER_ZLIB, rc);
      return -1;
    }
  }
  return static_cast<zip_int64_t>(wanted - z.avail_out);
}

zip_int64_t file_source(void* user, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  FileSource& s = *static_cast<FileSource*>(user);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      return source_open(s);
    case ZIP_SOURCE_READ:
      return source_read(s, data, len);
    case ZIP_SOURCE_CLOSE:
      if (s.fd >= 0) ::close(s.fd);
      s.fd = -1;
      return 0;
    case ZIP_SOURCE_STAT: {
      // Asked before the data (the size decides about ZIP64) and again after it, when the
      // CRC-32 and the size read are known.
      auto* st = static_cast<zip_stat_t*>(data);
      if (len < sizeof *st) return -1;
      zip_stat_init(st);
      st->valid |= ZIP_STAT_SIZE | ZIP_STAT_COMP_METHOD;
      st->comp_method = ZIP_CM_DEFLATE;
      st->size = s.output_done ? s.size : s.size_hint;
      if (s.output_done) {
        st->valid |= ZIP_STAT_CRC;
        st->crc = static_cast<zip_uint32_t>(s.crc);
      }
      return sizeof *st;
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s.error, data, len);
    case ZIP_SOURCE_FREE:
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
      zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

[[noreturn]] void throw_zip(zip_t* za) {
  throw FileError::zip(zip_error_strerror(zip_get_error(za)));
}

void set_options(zip_t* za, zip_int64_t index, bool folder) {
  if (zip_set_file_compression(za, static_cast<zip_uint64_t>(index),
                               folder ? ZIP_CM_STORE : ZIP_CM_DEFLATE,
                               folder ? 0 : kDeflateLevel) != 0 ||
      zip_file_set_dostime(za, static_cast<zip_uint64_t>(index), kDosTime, kDosDate, 0) != 0 ||
      zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       folder ? kDirAttributes : kFileAttributes) != 0)
    throw_zip(za);
}

zip_int64_t add_entry(zip_t* za, const std::string& name, zip_source_t* src) {
  zip_int64_t index = src ? zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8)
                          : zip_dir_add(za, name.c_str(), ZIP_FL_ENC_UTF_8);
  if (index < 0) {
    if (zip_error_code_zip(zip_get_error(za)) == ZIP_ER_EXISTS)
      throw FileError::zip("two entries would be called " + name);
    throw_zip(za);
  }
  return index;
}

// Adds the file or folder at `path` under the entry name `name`; a folder with everything in
// it, its own entry first and its children sorted by name bytes.
void add_to_zip(Writer& w, const std::string& path, const std::string& name) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) throw FileError::io(path, errno);
  if (w.skip.count({st.st_dev, st.st_ino})) return;

  if (S_ISDIR(st.st_mode)) {
    set_options(w.za, add_entry(w.za, name, nullptr), true);
    DIR* dir = ::opendir(path.c_str());
    if (!dir) throw FileError::io(path, errno);
    std::vector<std::string> children;
    // A read error ends the listing; what was read is packed.
    while (dirent* e = ::readdir(dir)) {
      std::string_view n = e->d_name;
      if (n != "." && n != "..") children.emplace_back(n);
    }
    ::closedir(dir);
    std::sort(children.begin(), children.end());
    for (const std::string& child : children)
      add_to_zip(w, paths::join(path, child), name + "/" + foundation::utf8::lossy(child));
    return;
  }
  // Links are never archived, and neither are devices, FIFOs or sockets, whose "contents" are
  // no file's.
  if (!S_ISREG(st.st_mode)) return;

  FileSource& s = w.sources.emplace_back();
  s.writer = &w;
  s.path = path;
  s.size_hint = static_cast<zip_uint64_t>(st.st_size);
  zip_error_init(&s.error);
  zip_source_t* src = zip_source_function(w.za, file_source, &s);
  if (!src) throw_zip(w.za);
  zip_int64_t index;
  try {
    index = add_entry(w.za, name, src);
  } catch (...) {
    zip_source_free(src);
    throw;
  }
  set_options(w.za, index, false);
}

// An archive with no entries: just the end-of-central-directory record. libzip writes no file
// at all for it (and removes an existing one), so it is written here, also through a temporary
// file. A file it replaces keeps its mode, as it would when libzip replaces it.
void write_empty_archive(const std::string& out, std::optional<mode_t> mode) {
  static const char kEmpty[22] = {'P', 'K', 5, 6};
  std::optional<std::string> parent = paths::parent(out);
  const std::string dir = parent && !parent->empty() ? *parent : std::string(1, '.');
  std::string base(1, '.');
  base += paths::file_name(out);
  for (unsigned n = 0;; ++n) {
    char num[32];
    auto r = std::to_chars(num, num + sizeof num, static_cast<long>(::getpid()) * 1000 + n);
    std::string name = base;
    name.push_back('.');
    name.append(num, r.ptr);
    name.append(".part");
    std::string tmp = paths::join(dir, name);
    sys::Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
    if (!fd) {
      if (errno == EEXIST) continue;
      throw FileError::io(out, errno);
    }
    int err = mode && ::fchmod(fd.get(), *mode) != 0 ? errno : 0;
    if (!err) err = sys::write_all(fd.get(), kEmpty, sizeof kEmpty);
    if (!err) err = fd.close();
    if (!err && ::rename(tmp.c_str(), out.c_str()) != 0) err = errno;
    if (err) {
      ::unlink(tmp.c_str());
      throw FileError::io(out, err);
    }
    return;
  }
}

}  // namespace

std::uint64_t zip_paths(const std::vector<std::string>& inputs, std::string_view out_path) {
  if (inputs.empty()) throw FileError::msg("nothing to archive");
  const std::string out(out_path);

  Writer w;
  std::optional<mode_t> existing_mode;
  struct stat st;
  if (::lstat(out.c_str(), &st) == 0) {
    if (S_ISDIR(st.st_mode)) throw FileError::io(out, EISDIR);
    if (S_ISREG(st.st_mode)) {
      w.skip.insert({st.st_dev, st.st_ino});
      existing_mode = st.st_mode & 07777;
    }
  }

  // libzip writes to a temporary file beside `out` and renames it over `out` only when the
  // archive is complete.
  int zerr = 0;
  w.za = zip_open(out.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
  if (!w.za) {
    zip_error_t e;
    zip_error_init_with_code(&e, zerr);
    FileError error = FileError::zip(zip_error_strerror(&e));
    zip_error_fini(&e);
    throw error;
  }

  std::set<std::string> used;
  for (const std::string& path : inputs) {
    std::string base = paths::file_name(path);
    base = base.empty() ? "item" : foundation::utf8::lossy(base);
    std::string name = base;
    for (std::uint64_t n = 2; used.count(name); ++n) name = base + " " + sys::padded(n, 1);
    used.insert(name);
    add_to_zip(w, path, name);
  }

  if (zip_get_num_entries(w.za, 0) == 0) {
    zip_discard(w.za);
    w.za = nullptr;
    write_empty_archive(out, existing_mode);
  } else {
    if (zip_close(w.za) != 0) {
      if (!w.failed_path.empty()) throw FileError::io(w.failed_path, w.failed_errno);
      zip_error_t* e = zip_get_error(w.za);
      if (zip_error_system_type(e) == ZIP_ET_SYS && zip_error_code_system(e) != 0)
        throw FileError::io(out, zip_error_code_system(e));
      throw_zip(w.za);
    }
    w.za = nullptr;
  }

  if (::stat(out.c_str(), &st) != 0) throw FileError::io(out, errno);
  return static_cast<std::uint64_t>(st.st_size);
}

}  // namespace file_tools
