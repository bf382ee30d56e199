// File names and file writing for the images the tools make.
//
// Nothing here overwrites a file by accident: free names are tested without following links,
// bytes go to a temporary ".part" file created exclusively, and the final rename refuses to
// replace what is there unless the caller says the path was chosen to be replaced.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace image_tools {

// `name` fit for a file name: each of / \ : * ? " < > | and every control character
// (U+0000–U+001F, U+007F–U+009F) becomes "_", then white space and then full stops are
// removed from both ends; "image" when nothing is left.
std::string sanitize(std::string_view name);

// The first free path in `folder` for sanitize(name) and `extension`: "{base}.{ext}", then
// "{base} 2.{ext}", "{base} 3.{ext}" and on. A name is taken when anything is there, a
// dangling link included. Should the folder itself not be examinable, the candidate is
// returned and the write that follows reports why. Creates nothing.
std::string unique_path(std::string_view folder, std::string_view name, std::string_view extension);

// Whether the file name's last extension is png, jpg, jpeg, gif, bmp, tif, tiff or webp, ASCII
// case ignored. Only the name is looked at.
bool is_supported_image(std::string_view path);

enum class IfExists {
  Fail,          // the path must be new: "File exists (os error 17)" otherwise
  Replace,       // the user chose this path in a save dialog
  KeepExisting,  // the name is derived from the contents: what is there is the same file
};

struct WriteOptions {
  IfExists if_exists = IfExists::Fail;
  bool sync = false;  // flush the data to disk before the file gets its name
  // Readable and writable by the owner only (0600) whatever the umask: for files in the
  // application's data folder. Otherwise 0666 less the umask, as users expect of their files.
  bool owner_only = false;
};

// Writes `bytes` to a temporary file beside `path` ("a.png.part", "notes.tmp.part"; a free
// variant "a.png.2.part" … when that exists), then renames it to `path` as `options` says.
// Throws ImageError::Write with the temporary path (writing; the partial file is removed) or
// with `path` (renaming; the temporary file is removed).
void write_atomic(const std::string& path, std::span<const std::uint8_t> bytes,
                  WriteOptions options = {});

}  // namespace image_tools
