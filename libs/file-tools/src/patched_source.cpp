/*
 * Serves an archive to libzip through a callback that answers its open, read, seek, tell and stat
 * commands from a heap-allocated State. Reads use pread at the State's own position and clear the
 * patched bits in the returned buffer, so the file itself is never changed. No write commands are
 * offered.
 */
#include "patched_source.hpp"

#include <unistd.h>

#include <cerrno>

namespace file_tools::zipdir {

namespace {

struct State {
  int fd;
  std::uint64_t size;
  std::vector<BitPatch> patches;
  std::uint64_t pos = 0;
  zip_error_t error;
};

zip_int64_t read_at(State& s, void* data, zip_uint64_t len) {
  if (s.pos >= s.size) return 0;
  if (len > s.size - s.pos) len = s.size - s.pos;
  auto* out = static_cast<std::uint8_t*>(data);
  std::uint64_t done = 0;
  while (done < len) {
    const ssize_t n = ::pread(s.fd, out + done, len - done, static_cast<off_t>(s.pos + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      zip_error_set(&s.error, ZIP_ER_READ, errno);
      return -1;
    }
    if (n == 0) break;
    done += static_cast<std::uint64_t>(n);
  }
  // Patches are matched by absolute file offset, so they apply however libzip splits its reads:
  // with pos 100 and 50 bytes read, a patch at 120 alters out[20]. This must happen before pos
  // advances.
  for (const BitPatch& p : s.patches) {
    if (p.offset >= s.pos && p.offset < s.pos + done) out[p.offset - s.pos] &= ~p.clear;
  }
  s.pos += done;
  return static_cast<zip_int64_t>(done);
}

zip_int64_t callback(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
  State& s = *static_cast<State*>(state);
  switch (cmd) {
    case ZIP_SOURCE_OPEN:
      s.pos = 0;
      return 0;
    case ZIP_SOURCE_READ:
      return read_at(s, data, len);
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* st = static_cast<zip_stat_t*>(data);
      zip_stat_init(st);
      st->size = s.size;
      st->valid |= ZIP_STAT_SIZE;
      return sizeof *st;
    }
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&s.error, data, len);
    case ZIP_SOURCE_SEEK: {
      const zip_int64_t to = zip_source_seek_compute_offset(s.pos, s.size, data, len, &s.error);
      if (to < 0) return -1;
      s.pos = static_cast<std::uint64_t>(to);
      return 0;
    }
    case ZIP_SOURCE_TELL:
      return static_cast<zip_int64_t>(s.pos);
    // The State ends here, when libzip releases the source; nothing may use it afterwards.
    case ZIP_SOURCE_FREE:
      zip_error_fini(&s.error);
      delete &s;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      return zip_source_make_command_bitmap(
          ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR,
          ZIP_SOURCE_SEEK, ZIP_SOURCE_TELL, ZIP_SOURCE_FREE, ZIP_SOURCE_SUPPORTS, -1);
    default:
      zip_error_set(&s.error, ZIP_ER_OPNOTSUPP, 0);
      return -1;
  }
}

}  // namespace

zip_source_t* patched_source(int fd, std::uint64_t size, std::vector<BitPatch> patches,
                             zip_error_t* error) {
  auto* state = new State{fd, size, std::move(patches), 0, {}};
  zip_error_init(&state->error);
  zip_source_t* src = zip_source_function_create(callback, state, error);
  // Without a source no free command will arrive, so the State has to be released here. On success
  // it belongs to the source.
  if (src == nullptr) {
    zip_error_fini(&state->error);
    delete state;
  }
  return src;
}

}  // namespace file_tools::zipdir
