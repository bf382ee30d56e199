/*
 * Moves images in two directions. image_paste takes an entry's first image, processes it into a
 * new folder under tmp, puts the result on the clipboard and pastes it; the file is left there,
 * since a file paste hands over a path and not the contents. images_import goes the other way:
 * each file is checked, decoded, stored and saved as a capture, and a failure only moves that file
 * to the skipped list.
 */
#include "commands/image_paste_commands.hpp"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "capture/store_image.hpp"
#include "commands/image_commands.hpp"
#include "file_tools/files.hpp"
#include "foundation/json.hpp"
#include "foundation/paths.hpp"
#include "foundation/time.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/image.hpp"
#include "image_tools/options.hpp"
#include "image_tools/process_file.hpp"

namespace vorlix::commands {

namespace {

namespace json = foundation::json;
namespace paths = foundation::paths;

// Source application of imported images: what the file manager is called where they came from.
constexpr std::string_view kImportSource = "Finder";

std::string image_paste(Call& call, base::ClipboardWriter& writer) {
  const std::int64_t id = call.args().id("id");
  const image_tools::ImageOptions options =
      call.args().record("options", image_tools::read_image_options);
  const bool as_file = call.args().flag("asFile");
  AppState& state = call.state();

  const std::string input = image_paths(state, {id}).front();
  std::string folder_name = "paste-";
  folder_name += std::to_string(foundation::now_ms());
  // The time in milliseconds gives each paste its own folder, so the result can carry a plain name
  // without meeting files of earlier pastes.
  const std::string folder = paths::join(paths::join(state.data_dir, "tmp"), folder_name);
  // The data folder is private: tmp and the paste folder are made 0700, the image 0600.
  const image_tools::ProcessResult result =
      image_tools::process_file(input, options, folder, "", true);
  // The written name is plain UTF-8, so the display text ends in the real file name.
  const std::string output = paths::join(folder, paths::file_name(result.output));

  if (as_file) {
    // The receiving application sees this name. The extension comes from the processed file, not
    // the input, because the options can change the format. unique_path matters since a rename
    // onto an existing file would replace it.
    const std::string target = file_tools::unique_path(folder, "Image " + foundation::today_utc(),
                                                       paths::extension(output).value_or(""));
    std::error_code ec;
    std::filesystem::rename(output, target, ec);
    if (ec) throw base::CommandError(paths::os_error_text(ec.value()));
    writer.write_files({target});
  } else {
    writer.write_image_file(output);
  }
  return to_json(writer.paste_into_previous());
}

// The name an input is reported under.
std::string display_name(const std::string& path) {
  // A path such as "/" has no last component; the whole path is reported then, so no skipped entry
  // is blank.
  const std::string name = paths::file_name(path);
  return name.empty() ? paths::display(path) : paths::display(name);
}

// The decoded picture of an image file whose contents match its extension, or nothing.
std::optional<image_tools::Image> read_import(const std::string& path) {
  const std::optional<image_tools::SourceFormat> named = image_tools::format_from_extension(path);
  if (!named) return std::nullopt;
  // The header alone: a mismatched or oversized image is refused before its pixels are decoded.
  const image_tools::ImageInfo info = image_tools::info(path);
  // A JPEG renamed to photo.png stops here: the extension names PNG, the header says otherwise.
  if (info.format != image_tools::format_name(named)) return std::nullopt;
  // Multiplied in 64 bits, because 70000 x 70000 is 4,900,000,000 and does not fit in 32.
  if (static_cast<std::uint64_t>(info.width) * info.height > image_tools::kMaxPixels) {
    return std::nullopt;
  }
  return image_tools::to_rgba(image_tools::open(path).image);
}

// Turns every standard exception into an empty result, so one bad file cannot end the batch.
// Decoding and storing the pixels come first, without the store lock; only save_capture runs under
// it.
std::optional<std::int64_t> import_one(AppState& state, const std::string& path) {
  std::optional<image_tools::Image> image;
  clipboard_core::Capture capture;
  try {
    image = read_import(path);
    if (!image) return std::nullopt;
    capture.image = capture::store_image(
        state, capture::CapturedImage{image->width, image->height, std::move(image->pixels)});
  } catch (const std::exception&) {
    return std::nullopt;
  }
  capture.source_app = std::string(kImportSource);
  try {
    auto store = state.lock_store();
    return store->save_capture(capture).item_id();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace

std::string to_json(const ImportResult& result) {
  json::Writer w;
  w.begin_object();
  w.key("ids").begin_array();
  for (std::int64_t id : result.ids) w.integer(id);
  w.end_array();
  w.key("skipped").begin_array();
  for (const std::string& name : result.skipped) w.string(name);
  w.end_array();
  w.end_object();
  return w.take();
}

ImportResult import_images(AppState& state, const std::vector<std::string>& paths) {
  ImportResult result;
  const std::size_t n = std::min(paths.size(), kMaxImports);
  for (std::size_t i = 0; i < n; ++i) {
    // Each path tried lands in exactly one list, so the two sizes add up to `n`: three paths with
    // a text file in the middle give two ids and one skipped name.
    if (const std::optional<std::int64_t> id = import_one(state, paths[i])) {
      result.ids.push_back(*id);
    } else {
      result.skipped.push_back(display_name(paths[i]));
    }
  }
  return result;
}

void register_image_paste_commands(Dispatcher& d, base::ClipboardWriter& writer) {
  d.add("image_paste", [&writer](Call& call) { return image_paste(call, writer); });
  d.add("images_import", [](Call& call) {
    const std::vector<std::string> paths = call.args().texts("paths");
    const ImportResult result = import_images(call.state(), paths);
    // Sent once after the whole batch, not per image.
    call.shell().emit("history-changed");
    return to_json(result);
  });
}

}  // namespace vorlix::commands
