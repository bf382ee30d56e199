// Pasting and importing images:
//   image_paste    {id, options, asFile}  processes the entry's first image with the options into
//                                         a new folder "tmp/paste-{ms}" of the data folder and
//                                         pastes the result into the previous application, as a
//                                         picture or as the file "Image {YYYY-MM-DD}.{ext}";
//                                         answers the PasteOutcome. The history is not touched.
//   images_import  {paths}                turns up to kMaxImports image files into history
//                                         entries (source "Finder"); answers
//                                         {"ids","skipped"}; "history-changed" in any case
// Both run on the worker pool; the store lock is held only around single store calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/state.hpp"
#include "base/clipboard_writer.hpp"
#include "commands/dispatcher.hpp"

namespace vorlix::commands {

// Paths after this many are ignored by images_import, in neither list of its answer.
inline constexpr std::size_t kMaxImports = 200;

struct ImportResult {
  std::vector<std::int64_t> ids;     // entries made or moved to the top, in input order
  std::vector<std::string> skipped;  // display names of the inputs not imported, in input order
};

// {"ids","skipped"}
std::string to_json(const ImportResult& result);

// Imports the image files among the first kMaxImports `paths`. A file is imported only when its
// extension names an image format and its contents are of that format; its header is checked
// against the image tools' size limits before any pixels are decoded. Every other input is
// skipped under its last path component (the whole path for "/", "." or ".."). Never throws for
// an input file.
ImportResult import_images(AppState& state, const std::vector<std::string>& paths);

// `writer` must outlive the dispatcher.
void register_image_paste_commands(Dispatcher& d, base::ClipboardWriter& writer);

}  // namespace vorlix::commands
