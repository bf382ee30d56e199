// Shared helpers of the file-tools tests: a temporary folder, small file helpers and a byte-level
// ZIP builder for archives that no well-behaved writer would produce.
#pragma once

#include <ftw.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace file_tools::test {

// A fresh folder under the system's temporary folder, removed with its contents afterwards.
class TempDir {
 public:
  TempDir() {
    std::string templ = (std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") +
                        std::string("/file-tools-test.XXXXXX");
    char* made = ::mkdtemp(templ.data());
    if (!made) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    ::nftw(
        path_.c_str(),
        [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); }, 16,
        FTW_DEPTH | FTW_PHYS);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline void write_file(const std::string& path, const std::string& data) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << data;
  if (!f) throw std::runtime_error("cannot write " + path);
}

inline std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error("cannot read " + path);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

inline void make_dir(const std::string& path) {
  if (::mkdir(path.c_str(), 0777) != 0) throw std::runtime_error("mkdir " + path);
}

inline bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

inline bool is_dir(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Raw deflate (no zlib header), as ZIP method 8 stores it.
inline std::string deflate_raw(const std::string& data) {
  z_stream z{};
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  std::string out(deflateBound(&z, data.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

inline std::uint32_t crc_of(const std::string& data) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}

// One entry of a hand-made archive. Unset sizes and CRC are computed from `data`; `stored`
// overrides the bytes actually placed in the archive (already compressed, or damaged).
struct Entry {
  std::string name;
  std::string data;
  std::uint16_t method = 0;
  std::uint16_t flags = 0;
  std::optional<std::uint32_t> crc = std::nullopt;
  std::optional<std::uint32_t> size = std::nullopt;
  std::optional<std::string> stored = std::nullopt;
  std::uint32_t external = 0;
  // The central record points at the local record of this earlier entry, and none of its own
  // is written.
  std::optional<std::size_t> shares = std::nullopt;
  std::optional<std::string> local_name = std::nullopt;  // the local header's, when different
};

inline void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
inline void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

inline std::string build_zip(const std::vector<Entry>& entries) {
  std::string out, cd;
  std::vector<std::uint32_t> offsets;
  for (const Entry& own : entries) {
    const Entry& e = own.shares ? entries[*own.shares] : own;
    std::string body = e.stored ? *e.stored : (e.method == 8 ? deflate_raw(e.data) : e.data);
    std::uint32_t crc = e.crc.value_or(crc_of(e.data));
    std::uint32_t size = e.size.value_or(static_cast<std::uint32_t>(e.data.size()));
    std::uint32_t offset =
        own.shares ? offsets[*own.shares] : static_cast<std::uint32_t>(out.size());
    offsets.push_back(offset);
    // The fields local and central records share, from the version needed to the name length.
    auto common = [&](std::string& s, const std::string& name) {
      put16(s, 20);
      put16(s, e.flags);
      put16(s, e.method);
      put16(s, 0);
      put16(s, 0x21);
      put32(s, crc);
      put32(s, static_cast<std::uint32_t>(body.size()));
      put32(s, size);
      put16(s, static_cast<std::uint32_t>(name.size()));
    };
    if (!own.shares) {
      const std::string& local_name = e.local_name ? *e.local_name : e.name;
      put32(out, 0x04034b50);
      common(out, local_name);
      put16(out, 0);
      out += local_name;
      out += body;
    }
    put32(cd, 0x02014b50);
    put16(cd, 0x0314);
    common(cd, e.name);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put32(cd, e.external);
    put32(cd, offset);
    cd += e.name;
  }
  std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
  out += cd;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(cd.size()));
  put32(out, cd_offset);
  put16(out, 0);
  return out;
}

// The message of the exception `fn` throws, or "" when it throws nothing.
template <class F>
std::string error_of(F&& fn) {
  try {
    fn();
  } catch (const std::exception& e) {
    return e.what();
  }
  return "";
}

}  // namespace file_tools::test
