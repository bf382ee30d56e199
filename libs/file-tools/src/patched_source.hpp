// A libzip source reading an archive file with a few bits cleared on the way (internal).
//
// libzip refuses a whole archive when one name flagged UTF-8 is not; clearing the flag of such
// entries lets it open the archive, and the extraction repairs those names itself.
#pragma once

#include <zip.h>

#include <cstdint>
#include <vector>

namespace file_tools::zipdir {

struct BitPatch {
  std::uint64_t offset;  // in the file
  std::uint8_t clear;    // bits cleared in the byte there
};

// A seekable source over the `size` bytes of the open file `fd` (borrowed; it must outlive the
// source). Null with `error` set when libzip cannot make one.
zip_source_t* patched_source(int fd, std::uint64_t size, std::vector<BitPatch> patches,
                             zip_error_t* error);

}  // namespace file_tools::zipdir
