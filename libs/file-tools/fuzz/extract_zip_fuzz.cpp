// Extracts ZIP archives built from the input: raw bytes, or well-formed archives whose entries
// (names, methods, flags, sizes, checksums, modes) come from the input, optionally with bytes
// patched afterwards to break the directory. libzip is not instrumented, so building archives
// here is what lets the fuzzer reach the entry handling at all. Whatever the input, nothing may
// appear outside the new folder, and every failure must be a FileError.
#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "file_tools/error.hpp"
#include "file_tools/zip.hpp"

namespace {

// Deletes contents before their folder (FTW_DEPTH), as remove() refuses a folder that is not
// empty, and removes symbolic links without following them (FTW_PHYS). The first failed removal
// ends the walk; the result is ignored, so a missing path does no harm.
void remove_tree(const std::string& path) {
  ::nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
      16, FTW_DEPTH | FTW_PHYS);
}

// Creates the working folder on the first call and returns the same one for the rest of the
// process.
const std::string& work_dir() {
  static const std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base ? base : "/tmp") + "/extract-fuzz.XXXXXX";
    if (!::mkdtemp(templ.data())) std::abort();
    return templ;
  }();
  // Registered once, after `dir` is built, so at exit the handler runs before that string is
  // destroyed and can still call work_dir().
  static const bool cleanup = (std::atexit([] { remove_tree(work_dir()); }), true);
  (void)cleanup;
  return dir;
}

// Appends the low 16 bits, low byte first as ZIP requires; higher bits are dropped.
void put16(std::string& s, std::uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first: 0x04034b50 becomes the bytes 50 4B 03 04, "PK" and two more.
void put32(std::string& s, std::uint32_t v) {
  put16(s, v & 0xFFFF);
  put16(s, v >> 16);
}

std::string deflate_raw(const std::string& data) {
  z_stream z{};
  // Negative window bits give a raw deflate stream without zlib header or trailer, the form ZIP
  // entries hold.
  deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  // With deflateBound's room, one Z_FINISH call completes the stream; the string is then cut to
  // the bytes produced.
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

// Grows local headers with their data in `out` and the matching directory records in `cd`, then
// joins them and adds the end record.
std::string build(FuzzedDataProvider& in) {
  static const char* const kNames[] = {"../x", "a/../../x", "/abs", "a/../b.txt", "dir\\",
                                       "dir/", "a/b/c.txt", "",     ".",          "..",
                                       "a",    "a/",        "a/x",  "./a//b"};
  std::string out, cd;
  int count = in.ConsumeIntegralInRange(0, 6);
  for (int i = 0; i < count; ++i) {
    std::string name =
        in.ConsumeBool() ? kNames[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kNames) - 1)]
                         : in.ConsumeRandomLengthString(40);
    std::string data = in.ConsumeRandomLengthString(300);
    // 8 is listed twice, so deflate comes up in two of five picks.
    std::uint16_t method = in.PickValueInArray<std::uint16_t>({0, 8, 8, 12, 99});
    std::uint16_t flags = in.ConsumeBool() ? in.ConsumeIntegral<std::uint16_t>() : 0;
    // Method 8 may also keep the plain data, which gives the decompressor a body that was never
    // deflated.
    std::string body = method == 8 && in.ConsumeBool() ? deflate_raw(data) : data;
    // ZIP checksums cover the uncompressed data, hence `data` and not `body`.
    std::uint32_t crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    if (in.ConsumeBool()) crc = in.ConsumeIntegral<std::uint32_t>();
    // The declared size may reach 1 MiB although the data has at most 300 bytes.
    std::uint32_t size = in.ConsumeBool() ? in.ConsumeIntegralInRange<std::uint32_t>(0, 1 << 20)
                                          : static_cast<std::uint32_t>(data.size());
    std::uint32_t csize = in.ConsumeBool() ? in.ConsumeIntegral<std::uint32_t>()
                                           : static_cast<std::uint32_t>(body.size());
    std::uint32_t external = in.ConsumeBool() ? in.ConsumeIntegral<std::uint32_t>() : 0;
    // Entries may share or overlap local data: point back at an earlier offset.
    std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    // The first entry always writes local data, as `out` is still empty. A later one that points
    // back adds only a directory record, with its own name and sizes.
    if (offset > 0 && in.ConsumeBool())
      offset = in.ConsumeIntegralInRange<std::uint32_t>(0, offset);
    else {
      put32(out, 0x04034b50);
      put16(out, 20);
      put16(out, flags);
      put16(out, method);
      put16(out, 0);
      // DOS date for 1 January 1980: month 1 shifted left by 5 is 32, plus day 1 is 33, or 0x21.
      put16(out, 0x21);
      put32(out, crc);
      put32(out, csize);
      put32(out, size);
      put16(out, static_cast<std::uint32_t>(name.size()));
      put16(out, 0);
      out += name;
      out += body;
    }
    put32(cd, 0x02014b50);
    // The high byte 3 names Unix as the creating system, so the upper half of `external` is read
    // as a file mode, file type included.
    put16(cd, 0x0314);
    put16(cd, 20);
    put16(cd, flags);
    put16(cd, method);
    put16(cd, 0);
    put16(cd, 0x21);
    put32(cd, crc);
    put32(cd, csize);
    put32(cd, size);
    put16(cd, static_cast<std::uint32_t>(name.size()));
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put16(cd, 0);
    put32(cd, external);
    put32(cd, offset);
    cd += name;
  }
  // Has to be taken before `cd` is appended, while the size of `out` is still the directory's
  // start.
  std::uint32_t cd_offset = static_cast<std::uint32_t>(out.size());
  out += cd;
  put32(out, 0x06054b50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(count));
  put16(out, static_cast<std::uint32_t>(count));
  put32(out, static_cast<std::uint32_t>(cd.size()));
  put32(out, cd_offset);
  put16(out, 0);
  // Patches that break headers, the directory or the end record.
  while (in.remaining_bytes() >= 3 && in.ConsumeBool()) {
    // The end record alone is 22 bytes, so the divisor is never zero.
    std::size_t at = in.ConsumeIntegral<std::uint16_t>() % out.size();
    out[at] = static_cast<char>(in.ConsumeIntegral<std::uint8_t>());
  }
  return out;
}

}  // namespace

// Each run writes one archive, extracts it beside itself and inspects the working folder; abort()
// reports a broken rule or a failed setup to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  std::string bytes = in.ConsumeBool() ? build(in) : in.ConsumeRemainingBytesAsString();

  const std::string& dir = work_dir();
  const std::string archive = dir + "/input.zip";
  int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) std::abort();
  if (!bytes.empty() &&
      ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()))
    std::abort();
  ::close(fd);

  try {
    // Only FileError is caught; any other exception leaves the function and counts as a crash.
    file_tools::extract_zip(archive, dir);
  } catch (const file_tools::FileError&) {
  }
  // Only the archive and its folder may be in the working folder.
  DIR* d = ::opendir(dir.c_str());
  // Looks at the top level only: "../x" resolved from the "input" folder would turn up here as
  // "x".
  while (dirent* e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name != "." && name != ".." && name != "input.zip" && name != "input") {
      std::fprintf(stderr, "extraction escaped its folder: %s\n", name.c_str());
      std::abort();
    }
  }
  ::closedir(d);
  // Frees the name "input" for the next run; a folder under another name would trip the check
  // above.
  remove_tree(dir + "/input");
  ::unlink(archive.c_str());
  return 0;
}
