/*
 * Serves the image commands: a handler reads its arguments, turns entry ids into file paths with
 * image_paths, hands those paths to the image or file tools and answers with JSON text.
 * image_paths takes the store lock itself and has released it when it returns, so processing,
 * packing and copying run unlocked; image_to_clipboard locks once more to save its result as an
 * entry. images_process collects failures per image, while in the other handlers an exception ends
 * the command. image_info and image_presets use neither the store nor the state.
 */
#include "commands/image_commands.hpp"

#include <array>
#include <charconv>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "base/answers.hpp"
#include "capture/store_image.hpp"
#include "clipboard_core/model.hpp"
#include "file_tools/files.hpp"
#include "file_tools/zip.hpp"
#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/files.hpp"
#include "image_tools/image.hpp"
#include "image_tools/pdf.hpp"
#include "image_tools/presets.hpp"
#include "image_tools/process_file.hpp"

namespace vorlix::commands {

namespace json = foundation::json;
namespace paths = foundation::paths;

namespace {

constexpr std::string_view kNoImages = "No images selected.";
constexpr std::string_view kOwnSource = "VORLIX";
constexpr std::uint8_t kPdfQuality = 88;

// The path's components as the file system reads them: repeated "/" and inner "." do not count.
std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
  // A leading "/" becomes a component of its own, so the absolute "/a" and the relative "a"
  // differ.
  if (!path.empty() && path.front() == '/') out.emplace_back("/");
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view c = path.substr(start, end - start);
    // Drops the empty pieces left by leading, doubled or trailing slashes, and "." except as the
    // very first component: "/a//b/./c/" gives "/", "a", "b", "c", while "./a" keeps its ".". A
    // ".." is kept as written, not resolved.
    if (!c.empty() && (c != "." || (start == 0 && out.empty()))) out.push_back(c);
    start = end + 1;
  }
  return out;
}

// Whether `path` lies in `folder`, compared component by component without touching the disk.
bool lies_in(std::string_view path, std::string_view folder) {
  const std::vector<std::string_view> p = components(path);
  const std::vector<std::string_view> f = components(folder);
  // The folder itself does not count as inside, and an empty folder matches nothing. Whole
  // components are compared, so "/d/images2/x.png" is not in "/d/images", though a plain prefix
  // test would say it is.
  if (f.empty() || p.size() <= f.size()) return false;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (p[i] != f[i]) return false;
  }
  return true;
}

// Removes a temporary file however the work around it ends.
class RemoveOnExit {
 public:
  explicit RemoveOnExit(std::string path) : path_(std::move(path)) {}
  ~RemoveOnExit() {
    // With an error code, remove reports a failure instead of throwing, which in a destructor
    // would end the program. The failure is ignored.
    std::error_code ec;
    std::filesystem::remove(path_, ec);
  }
  // With a copy, the first of the two to go out of scope would delete the file under the other.
  RemoveOnExit(const RemoveOnExit&) = delete;
  RemoveOnExit& operator=(const RemoveOnExit&) = delete;

 private:
  std::string path_;
};

// A bad job or an error from image_paths fails the whole command before any image is processed;
// after that, a failed input only adds a line to `errors`. With three inputs of which the second
// cannot be processed, `results` holds two objects, `errors` one string, and the byte totals cover
// the first and third.
std::string process(Call& call) {
  const ImageJob job = call.args().record("job", read_image_job);
  const std::vector<std::string> inputs = image_paths(call.state(), job.ids);
  const std::string suffix = job.suffix.value_or("");

  // Successes and failures come interleaved, so each kind fills its own array; both are joined as
  // raw JSON at the end.
  json::Writer results;
  json::Writer errors;
  results.begin_array();
  errors.begin_array();
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  for (const std::string& input : inputs) {
    try {
      const image_tools::ProcessResult r =
          image_tools::process_file(input, job.options, job.out_dir, suffix);
      before += r.before_bytes;
      after += r.after_bytes;
      image_tools::write_json(results, r);
    } catch (const std::exception& e) {
      errors.string(paths::display(paths::file_name(input)) + ": " + e.what());
    }
  }
  results.end_array();
  errors.end_array();

  json::Writer w;
  w.begin_object();
  w.key("results").raw(results.str());
  w.key("errors").raw(errors.str());
  w.key("outputDir").string(paths::display(job.out_dir));
  w.key("beforeBytes").unsigned_integer(before);
  w.key("afterBytes").unsigned_integer(after);
  w.end_object();
  return w.take();
}

// The processed file is only a step on the way: it is written to tmp, decoded again to RGBA
// pixels, stored as a capture and saved as an entry. The clipboard then gets the stored image,
// which outlives the temporary file.
std::string to_clipboard(Call& call, base::ClipboardWriter& writer) {
  const std::int64_t id = call.args().id("id");
  const image_tools::ImageOptions options =
      call.args().record("options", image_tools::read_image_options);
  AppState& state = call.state();
  // There is always a front element, since image_paths throws rather than return an empty list. Of
  // an entry with several image files only the first is used.
  const std::string input = image_paths(state, {id}).front();
  const std::string tmp = paths::join(state.data_dir, "tmp");

  const image_tools::ProcessResult result = image_tools::process_file(input, options, tmp, "");
  // The written name is plain UTF-8 (a non-UTF-8 stem becomes "image"), so the display text
  // ends in the real file name even when the data folder's path is not UTF-8.
  const std::string output = paths::join(tmp, paths::file_name(result.output));
  // Declared before the file is opened, so it is also removed when decoding, storing or the
  // clipboard write throws.
  const RemoveOnExit temporary(output);

  image_tools::Image rgba = image_tools::to_rgba(image_tools::open(output).image);
  clipboard_core::Capture capture;
  capture.image = capture::store_image(
      state, capture::CapturedImage{rgba.width, rgba.height, std::move(rgba.pixels)});
  capture.source_app = std::string(kOwnSource);

  // Tells the handler below which step threw: it is still false when save_capture failed, and then
  // no event is sent.
  bool history_changed = false;
  try {
    clipboard_core::ClipItem item;
    {
      // The inner block ends the store lock before the clipboard is written.
      auto store = state.lock_store();
      item.id = store->save_capture(capture).id;
    }
    history_changed = true;
    item.kind = clipboard_core::ClipKind::Image;
    item.image = capture.image;
    writer.write_item(item, false);
  } catch (...) {
    // The entry was saved even though the clipboard refused it: the list must show it.
    if (history_changed) call.shell().emit("history-changed");
    throw;
  }
  call.shell().emit("history-changed");

  json::Writer w;
  image_tools::write_json(w, result);
  return w.take();
}

// The inputs keep the order of `ids`, and an entry with several image files passes on all of them.
std::string pdf(Call& call) {
  const std::vector<std::int64_t> ids = call.args().ids("ids");
  const std::string out = call.args().text("outPath");
  const std::vector<std::string> inputs = image_paths(call.state(), ids);
  return base::count_answer(
      image_tools::pdf::images_to_pdf(inputs, out, kPdfQuality, image_tools::IfExists::Replace));
}

std::string zip(Call& call) {
  const std::vector<std::int64_t> ids = call.args().ids("ids");
  const std::string out = call.args().text("outPath");
  const std::vector<std::string> inputs = image_paths(call.state(), ids);
  return base::count_answer(file_tools::zip_paths(inputs, out));
}

std::string save(Call& call) {
  const std::vector<std::int64_t> ids = call.args().ids("ids");
  const std::string dir = call.args().text("dir");
  AppState& state = call.state();
  const std::vector<std::string> inputs = image_paths(state, ids);

  json::Writer w;
  w.begin_array();
  std::uint64_t n = 0;
  for (const std::string& input : inputs) {
    // Counts every input, also files that keep their own names, so the numbers can have gaps: a
    // PNG from the history, photo.jpg and another history PNG become "VORLIX Image 1.png",
    // "photo.jpg" and "VORLIX Image 3.png".
    ++n;
    std::string name;
    if (lies_in(input, state.images_dir)) {
      const std::optional<std::string> ext = paths::extension(input);
      // Holds the 20 digits of the largest 64-bit number, so to_chars cannot run out of room. It
      // writes no terminating zero, hence the string is built up to `end`.
      char digits[24];
      const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
      name = "VORLIX Image " + std::string(digits, end) + "." +
             (ext && foundation::utf8::valid(*ext) ? *ext : std::string("png"));
    } else {
      name = paths::display(paths::file_name(input));
    }
    // Answers the path copy_as returns, because a taken `name` leads to another one. An exception
    // here ends the command, but the copies already made stay.
    w.string(paths::display(file_tools::copy_as(input, dir, name)));
  }
  w.end_array();
  return w.take();
}

std::string info(Call& call) {
  const std::string path = call.args().text("path");
  json::Writer w;
  image_tools::write_json(w, image_tools::info(path));
  return w.take();
}

std::string presets(Call&) {
  json::Writer w;
  w.begin_array();
  for (const image_tools::ImagePreset& p : image_tools::presets()) image_tools::write_json(w, p);
  w.end_array();
  return w.take();
}

}  // namespace

ImageJob read_image_job(const json::Value& v) {
  constexpr std::size_t kFields = 4;
  json::Record r(v, "struct ImageJob", {"ids", "options", "outDir", "suffix"});
  // Every element is needed in the array form, the last one as null at least.
  if (v.type == json::Type::Array && v.items.size() < kFields) {
    // An object may leave out `suffix`, but an array of three elements is refused here even when
    // all three are valid.
    json::invalid_length(v, v.items.size(), "struct ImageJob with 4 elements");
  }
  ImageJob job;
  for (const json::Value& id : json::as_array(r.required("ids")))
    job.ids.push_back(json::as_i64(id));
  job.options = image_tools::read_image_options(r.required("options"));
  job.out_dir = json::as_string(r.required("outDir"));
  if (const json::Value* s = r.non_null("suffix")) job.suffix = json::as_string(*s);
  return job;
}

std::vector<std::string> image_paths(AppState& state, const std::vector<std::int64_t>& ids) {
  std::vector<std::string> out;
  {
    auto store = state.lock_store();
    for (const std::int64_t id : ids) {
      const clipboard_core::ClipItem item = store->get(id);
      if (item.image) out.push_back(item.image->path);
      for (const std::string& file : item.files) {
        // The extension is tested first, so the disk is asked only about files named like images.
        if (image_tools::is_supported_image(file) && file_tools::exists(file)) out.push_back(file);
      }
    }
  }
  // Thrown after the lock is released. Callers that take front() without a check depend on this
  // never returning an empty list.
  if (out.empty()) throw base::CommandError(std::string(kNoImages));
  return out;
}

void register_image_commands(Dispatcher& d, base::ClipboardWriter& writer) {
  d.add("images_process", process);
  // A handler receives only the Call, so the lambda adds the writer, held by reference.
  d.add("image_to_clipboard", [&writer](Call& call) { return to_clipboard(call, writer); });
  d.add("images_pdf", pdf);
  d.add("images_zip", zip);
  d.add("images_save", save);
  d.add("image_info", info);
  d.add("image_presets", presets);
}

}  // namespace vorlix::commands
