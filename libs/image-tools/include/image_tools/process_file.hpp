// Processing one image file into a new file in an output folder.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "foundation/json.hpp"
#include "image_tools/options.hpp"

namespace image_tools {

struct ProcessResult {
  std::string input;   // display text of the input path
  std::string output;  // display text of the written file
  std::uint64_t before_bytes = 0;
  std::uint64_t after_bytes = 0;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::string format;  // "png", "jpg" or "webp"
  std::optional<bool> target_reached;
};

// Opens `input`, processes it with `options` and writes the result into `out_dir` (created with
// its parents) under a free name: the input's stem ("image" when it has none or it is not
// UTF-8) followed by `suffix`, with the output format's extension. Should another writer take
// that name in the meantime, the next free name is used. Throws ImageError: Read (input),
// Decode, Encode, Write (folder, temporary or output path). Nothing is written before the
// image is encoded. With `owner_only` the file is written 0600 and missing folders are made
// 0700, whatever the umask (for the application's data folder).
ProcessResult process_file(const std::string& input, const ImageOptions& options,
                           const std::string& out_dir, std::string_view suffix,
                           bool owner_only = false);

// {"input","output","beforeBytes","afterBytes","width","height","format","targetReached"}
void write_json(foundation::json::Writer& w, const ProcessResult& result);

}  // namespace image_tools
