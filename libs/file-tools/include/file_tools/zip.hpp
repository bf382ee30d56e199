// Packing files and folders into a ZIP archive, and extracting an archive into a new folder.
//
// Every entry written gets the same options: files deflated at level 6, folders stored as
// directory entries ("name/") ahead of their contents, the date 1980-01-01 00:00:00, Unix modes
// 0644 and 0755, no encryption, UTF-8 names with "/" between levels. No source time or mode is
// recorded, so packing the same tree twice gives the same bytes.
//
// Errors are FileError: Io with a path, or Zip ("archive error: …") with one of
//   "invalid Zip archive: {reason}"
//   "unsupported Zip archive: Password required to decrypt file"
//   "unsupported Zip archive: Compression method not supported"
// Reading an entry's data fails as Io with the target file's path and "Invalid checksum",
// "corrupt deflate stream", "incomplete deflate stream" or "entry is larger than its declared
// size".
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/json.hpp"

namespace file_tools {

// Packs `paths` (files and folders, in the user's order) into the archive `out` and returns its
// size in bytes. Each path goes in under its file name ("item" for "/", "." or ".."); a name
// used already gets " 2", " 3" … after it ("report.pdf 2"). Folders go in whole, their entries
// sorted by name bytes; symbolic links and special files are left out. The archive itself is
// left out when it lies inside a folder being packed.
//
// The archive is written to a temporary file beside `out` and renamed over it only once
// complete: a failure leaves `out` as it was and no partial archive behind.
// Throws Msg "nothing to archive" for an empty list, Io with the failing source path (or the
// archive path), Zip for a failure of the archive writer.
std::uint64_t zip_paths(const std::vector<std::string>& paths, std::string_view out);

struct ExtractResult {
  std::string folder;         // the new folder (a path)
  std::uint64_t files = 0;    // file entries written
  std::uint64_t skipped = 0;  // entries refused for their names
};

// Free space an extraction leaves on the disk at the least.
inline constexpr std::uint64_t kFreeSpaceMargin = 64u << 20;

// Extracts `archive` into a new folder in `dest`, named after the archive's stem ("photos.zip"
// gives "photos", or "photos 2" when that exists; "archive" when the path has no file name).
// Entries are written in central-directory order; names are UTF-8 when flagged so (invalid
// sequences as U+FFFD), code page 437 otherwise. A name with a NUL, starting at "/", or whose
// ".." would climb out of the folder is skipped and counted. A name ending in "/" or "\" is a
// folder. Nothing follows a symbolic link inside the folder; link entries become ordinary files
// holding the link text; modes and times are not restored. A later entry of the same name
// replaces an earlier one.
//
// A malformed archive fails before anything is created, and so does one whose entries' data
// overlap (one stream inflated many times over) or whose local headers name other files than
// the central directory ("invalid Zip archive: …"), and one whose declared size would leave
// less than kFreeSpaceMargin free in `dest` (Msg "not enough free space in {dest}: the archive
// unpacks to {n} MiB and {m} MiB are free"). While writing, a disk that other writers fill stops
// the extraction the same way. Setting `cancel` stops it with Cancelled. Any failure stops at
// once and leaves what was written.
ExtractResult extract_zip(std::string_view archive, std::string_view dest,
                          const std::atomic<bool>* cancel = nullptr);

// {"folder","files","skipped"} with the folder's display text.
void write_json(foundation::json::Writer& w, const ExtractResult& r);

}  // namespace file_tools
