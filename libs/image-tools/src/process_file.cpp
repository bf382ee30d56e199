/*
 * Processes one file from disk to disk: read, decode, process, then write under a free name in the
 * output folder. Failures surface as ImageError. The returned ProcessResult holds sizes before and
 * after, and write_json turns it into JSON.
 */
#include "image_tools/process_file.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/error.hpp"
#include "image_tools/files.hpp"
#include "image_tools/process.hpp"

namespace image_tools {

namespace paths = foundation::paths;

namespace {

// Another writer can take the free name between the test and the rename; the rename then
// refuses and the next free name is tried.
constexpr int kNameAttempts = 100;

// Like create_directories, but each folder it makes is 0700 whatever the umask. 0 or errno.
int make_owner_only_dirs(const std::string& dir) {
  std::string prefix;
  for (std::size_t i = 0; i <= dir.size(); ++i) {
    // Stops at each slash but a leading one, and at the end: "/a/b" gives "/a", then "/a/b".
    if (i < dir.size() && (dir[i] != '/' || i == 0)) continue;
    prefix = dir.substr(0, i);
    struct stat st {};
    if (::stat(prefix.c_str(), &st) == 0) continue;
    if (::mkdir(prefix.c_str(), 0700) == 0) {
      // The umask can strip bits from mkdir's mode, so the mode is set again. Folders that already
      // existed keep theirs.
      if (::chmod(prefix.c_str(), 0700) != 0) return errno;
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  // The loop accepts whatever exists under a prefix, even a plain file; this check makes sure the
  // end result is a folder.
  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) return errno;
  return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
}

// Falls back to "image" when the input has no file name or its stem is not valid UTF-8.
std::string stem_of(const std::string& input) {
  if (paths::file_name(input).empty()) return "image";
  std::string stem = paths::stem(input);
  return foundation::utf8::valid(stem) ? stem : std::string("image");
}

}  // namespace

ProcessResult process_file(const std::string& input, const ImageOptions& options,
                           const std::string& out_dir, std::string_view suffix, bool owner_only) {
  struct stat st {};
  // Taken before decoding; it supplies before_bytes, and a missing file is reported with its
  // errno.
  if (::stat(input.c_str(), &st) != 0) throw ImageError::read(input, errno);
  OpenedImage opened = open(input);
  EncodedImage encoded = process(std::move(opened.image), opened.format, options);

  if (!out_dir.empty() && owner_only) {
    if (int err = make_owner_only_dirs(out_dir); err != 0) throw ImageError::write(out_dir, err);
  } else if (!out_dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(out_dir, ec);
    if (ec) throw ImageError::write(out_dir, ec.value());
  }
  const std::string name = stem_of(input) + std::string(suffix);
  const std::string_view ext = extension(encoded.format);
  std::string output;
  for (int attempt = 1;; ++attempt) {
    output = unique_path(out_dir, name, ext);
    try {
      write_atomic(output, encoded.bytes, WriteOptions{IfExists::Fail, false, owner_only});
      break;
    } catch (const ImageError& e) {
      // Only a name that is already taken leads to another round. Other errors, and the hundredth
      // clash, go to the caller.
      if (e.kind() != ImageError::Kind::Write || e.os_error() != EEXIST ||
          attempt >= kNameAttempts) {
        throw;
      }
    }
  }
  ProcessResult r;
  r.input = paths::display(input);
  r.output = paths::display(output);
  r.before_bytes = static_cast<std::uint64_t>(st.st_size);
  r.after_bytes = encoded.bytes.size();
  r.width = encoded.width;
  r.height = encoded.height;
  r.format = std::string(ext);
  r.target_reached = encoded.target_reached;
  return r;
}

void write_json(foundation::json::Writer& w, const ProcessResult& r) {
  w.begin_object();
  w.key("input").string(r.input);
  w.key("output").string(r.output);
  w.key("beforeBytes").unsigned_integer(r.before_bytes);
  w.key("afterBytes").unsigned_integer(r.after_bytes);
  w.key("width").unsigned_integer(r.width);
  w.key("height").unsigned_integer(r.height);
  w.key("format").string(r.format);
  // Null means no target was set, which differs from false, a target that was missed.
  w.key("targetReached");
  if (r.target_reached) {
    w.boolean(*r.target_reached);
  } else {
    w.null();
  }
  w.end_object();
}

}  // namespace image_tools
