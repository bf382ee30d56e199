// The image commands, over the image tools, taking history entries by id:
//   images_process      {job}            -> {"results","errors","outputDir","beforeBytes",
//                                            "afterBytes"}; one failed image is an entry of
//                                            `errors` ("{file name}: {message}"), not a failure
//   image_to_clipboard  {id, options}    -> the processed result; the image becomes a history
//                                            entry and goes on the clipboard; "history-changed"
//   images_pdf          {ids, outPath}   -> the document's size in bytes
//   images_zip          {ids, outPath}   -> the archive's size in bytes
//   images_save         {ids, dir}       -> the written paths; history images are named
//                                            "VORLIX Image {n}.{ext}", files keep their names
//   image_info          {path}           -> {"width","height","format","bytes"}
//   image_presets       {}               -> the presets
//
// New files get free names and never replace anything, except the outPath of images_pdf and
// images_zip: the user picked that path in a save dialog and asked for it to be replaced.
// Images, documents, archives and copies are made on the worker pool (the command table says
// which); the store lock is held only while entries are read or saved.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/state.hpp"
#include "base/clipboard_writer.hpp"
#include "commands/dispatcher.hpp"
#include "foundation/json.hpp"
#include "image_tools/options.hpp"

namespace vorlix::commands {

// The argument of images_process. Read from {"ids","options","outDir","suffix"} in any order
// (unknown keys ignored, a key given twice refused, `suffix` may be left out or null), or from
// an array of exactly those four in that order, the last of which may be null.
struct ImageJob {
  std::vector<std::int64_t> ids;
  image_tools::ImageOptions options;
  std::string out_dir;
  std::optional<std::string> suffix;  // appended to each output's stem; none is ""
};

// Throws foundation::json::Error.
ImageJob read_image_job(const foundation::json::Value& v);

// The image files behind history entries, in the order of `ids`: an image entry's stored image
// (whether or not the file is still there), then each file of a file entry that has an image
// extension and exists. The same path may come twice. Holds the store lock throughout.
// Throws the store's error for an id that cannot be read (the first one stops the walk), and
// CommandError "No images selected." when nothing is found.
std::vector<std::string> image_paths(AppState& state, const std::vector<std::int64_t>& ids);

// `writer` must outlive the dispatcher; image_to_clipboard puts its image on the clipboard
// through it.
void register_image_commands(Dispatcher& d, base::ClipboardWriter& writer);

}  // namespace vorlix::commands
