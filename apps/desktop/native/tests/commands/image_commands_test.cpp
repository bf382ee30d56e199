/*
 * Drives the image commands as the page would: JSON text goes in through the dispatcher, and a
 * JSON answer or an error message comes out. The fixture registers the commands, and the tests
 * seed history entries, splice their ids and paths into a payload and call ok() or error(). They
 * then look at what is left behind: output files, the temporary folder, the history, the clipboard
 * and the emitted events. Path selection and job parsing are also called directly, where the
 * result or the exception can be examined without the command layer. Where decoding must succeed
 * the input is a real encoded PNG; where it must fail, plain words.
 */
#include "commands/image_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "commands_fixture.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/options.hpp"
#include "image_tools/presets.hpp"
#include "samples.hpp"

namespace vorlix::test_support {
namespace {

namespace fs = std::filesystem;
namespace json = foundation::json;
namespace samples = image_tools::samples;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// The range constructor takes the length from the iterators, so zero bytes inside an encoded
// picture do not cut the text short.
std::string as_text(const samples::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// A file that cannot be opened reads as an empty string, so a comparison with real content fails
// instead of throwing. Binary mode keeps the bytes exact, which the copy checks need.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// File names in a folder, sorted; none when it does not exist.
std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // With the error_code overload a folder that cannot be opened gives the end iterator, so the
  // loop is skipped and no exception leaves the helper at that point.
  for (const fs::directory_entry& e : fs::directory_iterator(dir, ec)) {
    out.push_back(e.path().filename().string());
  }
  // Directory order is unspecified, and callers compare with ElementsAre, which is sensitive to
  // order.
  std::sort(out.begin(), out.end());
  return out;
}

// Throwing ends the test with the name of the absent member instead of dereferencing null. The
// reference points into `v`, so the parsed document has to stay alive in a variable while members
// are read.
const json::Value& at(const json::Value& v, std::string_view key) {
  const json::Value* m = v.find(key);
  if (m == nullptr) throw std::runtime_error("no member " + std::string(key));
  return *m;
}

// Goes through the program's own writer, so a preset reaches a command in the same JSON spelling
// that the writer gives it elsewhere.
std::string options_json(const image_tools::ImageOptions& options) {
  json::Writer w;
  image_tools::write_json(w, options);
  return w.take();
}

class ImageCommandTest : public CommandTest {
 protected:
  ImageCommandTest() { commands::register_image_commands(*dispatcher_, writer_); }

  // A history image whose PNG holds `image`; `name` makes its hash, so distinct names are
  // distinct entries.
  std::int64_t add_png_item(const std::string& name, const image_tools::Image& image) {
    return add_image(name, as_text(samples::png(image)));
  }
  // Stores one entry that holds the whole list. The paths are not checked here, so a test may name
  // a file that does not exist. The id is dereferenced unchecked, so the capture must be one that
  // the store accepts.
  std::int64_t add_files(std::vector<std::string> files) {
    clipboard_core::Capture c;
    c.files = std::move(files);
    auto store = state_->lock_store();
    return *store->save_capture(c).item_id();
  }
  std::string in_dir(std::string_view name) const { return dir_.file(name); }
  std::string tmp_dir() const { return dir_.file("tmp"); }
  static std::string ids(std::initializer_list<std::int64_t> list) {
    std::string out = "[";
    // The length exceeds 1 as soon as an id follows the bracket, which places the commas: 3 and 7
    // give "[3", then "[3,7", and finally "[3,7]". An empty list gives "[]".
    for (std::int64_t id : list) out += (out.size() > 1 ? "," : "") + std::to_string(id);
    return out + "]";
  }
  // Paths are spliced into handwritten JSON, so they need escaping; the result already includes
  // the surrounding quotes.
  static std::string quoted(std::string_view s) { return json::quote(s); }

  // Already RGBA, so its pixels can be compared directly with a to_rgba copy of a decoded result.
  // Several tests count on the 40 by 30 size.
  const image_tools::Image picture_ = samples::pattern(40, 30, 4);
};

// ---- finding the images of entries --------------------------------------------------------

TEST_F(ImageCommandTest, ImagePathsTakeStoredImagesAndExistingImageFilesInOrder) {
  const std::int64_t image = add_png_item("a", picture_);
  const std::int64_t text = add_text("no picture here");
  // None of these contents is a picture. That shot.png is still accepted below shows that the
  // selection does not decode the files.
  write_file(in_dir("src/photo.heic"), "heic");
  write_file(in_dir("src/shot.png"), "png");
  write_file(in_dir("src/notes.txt"), "txt");
  // Of these five paths just shot.png survives, and it does so twice: duplicates are kept, while
  // the HEIC photo, the absent gone.png and the text file are dropped without an error.
  const std::int64_t files =
      add_files({in_dir("src/photo.heic"), in_dir("src/shot.png"), in_dir("src/gone.png"),
                 in_dir("src/notes.txt"), in_dir("src/shot.png")});
  // A stored image counts even when its file has gone: the tool that opens it says why.
  const std::int64_t missing = add_image("b", "x");
  fs::remove(item(missing).image->path);

  EXPECT_THAT(commands::image_paths(*state_, {image, text, files, missing}),
              ElementsAre(item(image).image->path, in_dir("src/shot.png"), in_dir("src/shot.png"),
                          item(missing).image->path));

  // A selection without pictures and an empty selection must both throw, rather than return an
  // empty list that each command would have to check for.
  for (const std::vector<std::int64_t>& none : std::vector<std::vector<std::int64_t>>{{text}, {}}) {
    try {
      commands::image_paths(*state_, none);
      ADD_FAILURE() << "no error";
    } catch (const base::CommandError& e) {
      EXPECT_STREQ(e.what(), "No images selected.");
    }
  }
}

TEST_F(ImageCommandTest, AnUnknownIdFailsEveryCommandThatTakesIdsWithoutWritingAnything) {
  const std::int64_t image = add_png_item("a", picture_);
  const std::string out = in_dir("out");
  // The valid id comes first, so a command that wrote output while still looking up ids would
  // leave something behind for the checks after the loop.
  const std::string list = ids({image, 999});
  const std::vector<std::pair<std::string, std::string>> calls = {
      {"images_process",
       R"({"job":{"ids":)" + list + R"(,"options":{},"outDir":)" + quoted(out) + "}}"},
      {"image_to_clipboard", R"({"id":999,"options":{}})"},
      {"images_pdf", R"({"ids":)" + list + R"(,"outPath":)" + quoted(out + "/a.pdf") + "}"},
      {"images_zip", R"({"ids":)" + list + R"(,"outPath":)" + quoted(out + "/a.zip") + "}"},
      {"images_save", R"({"ids":)" + list + R"(,"dir":)" + quoted(out) + "}"},
  };
  for (const auto& [name, payload] : calls) {
    EXPECT_EQ(error(name, payload), "not found") << name;
  }
  // Not even the folders may exist, so the ids have to be resolved before any output place is
  // prepared.
  EXPECT_FALSE(exists(out));
  EXPECT_FALSE(exists(tmp_dir()));
  EXPECT_TRUE(events().empty());
}

// ---- images_process -----------------------------------------------------------------------

TEST_F(ImageCommandTest, ProcessReportsEachBadImageAndCountsOnlyTheGoodOnes) {
  const std::int64_t good = add_png_item("good", picture_);
  write_file(in_dir("src/shot.png"), as_text(samples::png(samples::pattern(64, 48, 3))));
  const std::int64_t files = add_files({in_dir("src/shot.png")});
  const std::int64_t bad = add_image("bad", "not an image");
  const std::string out = in_dir("out/nested");  // created on the way
  write_file(out + "/shot.jpg", "keep");         // taken: the output moves on to a free name

  const json::Value answer = json::parse(
      ok("images_process", R"({"job":{"ids":)" + ids({good, files, bad}) +
                               R"(,"options":{"maxWidth":32,"format":"jpeg"},"outDir":)" +
                               quoted(out) + R"(,"suffix":null}})"));

  // The entry that fails has no slot here, so positions in `results` follow the successful inputs
  // and need not line up with the ids passed in. Each result names its input for that reason.
  const std::vector<json::Value>& results = json::as_array(at(answer, "results"));
  ASSERT_EQ(results.size(), 2u);
  const std::string good_path = item(good).image->path;
  const std::string good_out = out + "/" + fs::path(good_path).stem().string() + ".jpg";
  EXPECT_EQ(json::as_string(at(results[0], "input")), good_path);
  EXPECT_EQ(json::as_string(at(results[0], "output")), good_out);
  EXPECT_EQ(json::as_string(at(results[1], "output")), out + "/shot 2.jpg");
  // Both sources are wider than the limit of 32: 40 by 30 shrinks by 0.8 and 64 by 48 by 0.5, so
  // the two end at the same width. The option is spelled "jpeg", but the answer and the file
  // extension use "jpg".
  for (const json::Value& r : results) {
    EXPECT_EQ(json::as_u64(at(r, "width")), 32u);
    EXPECT_EQ(json::as_string(at(r, "format")), "jpg");
  }
  EXPECT_EQ(read_file(out + "/shot.jpg"), "keep");

  const std::vector<std::string> errors = json::as_strings(at(answer, "errors"));
  ASSERT_EQ(errors.size(), 1u);
  // In a batch the message starts with the file name, since the caller must be able to tell which
  // of several images failed.
  EXPECT_THAT(errors[0], StartsWith("bad.png: could not decode image: "));

  EXPECT_EQ(json::as_string(at(answer, "outputDir")), out);
  // Both totals cover the same two images. The size of the undecodable file is left out, as
  // counting it on one side alone would distort the comparison of before and after.
  EXPECT_EQ(json::as_u64(at(answer, "beforeBytes")),
            fs::file_size(good_path) + fs::file_size(in_dir("src/shot.png")));
  EXPECT_EQ(json::as_u64(at(answer, "afterBytes")),
            fs::file_size(good_out) + fs::file_size(out + "/shot 2.jpg"));
  // Processing writes files but leaves the history alone, so the page has nothing to reload.
  EXPECT_TRUE(events().empty());
}

TEST_F(ImageCommandTest, ProcessTakesTheArrayFormAndAppendsTheSuffix) {
  write_file(in_dir("src/shot.png"), as_text(samples::png(picture_)));
  const std::int64_t files = add_files({in_dir("src/shot.png")});
  const std::string out = in_dir("out");

  // Job and options are both given by position here: ids, options, folder, suffix, with the format
  // third inside the options. "keep" retains the PNG type, and the suffix lands between stem and
  // extension, turning shot.png into shot-web.png.
  const json::Value answer =
      json::parse(ok("images_process", R"({"job":[)" + ids({files}) + R"(,[null,null,"keep"],)" +
                                           quoted(out) + R"(,"-web"]})"));
  const std::vector<json::Value>& results = json::as_array(at(answer, "results"));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(json::as_string(at(results[0], "output")), out + "/shot-web.png");
  EXPECT_THAT(names_in(out), ElementsAre("shot-web.png"));
}

TEST(ImageJobTest, ReadsBothFormsAndRefusesBadOnes) {
  // The array form needs exactly four elements, so a null suffix must be written out, while the
  // object form may omit it. The messages are compared in full, so a change of wording in the
  // parser shows up here.
  const std::vector<std::pair<std::string, std::string>> refused = {
      {R"([[1],{},"/o"])", "invalid length 3, expected struct ImageJob with 4 elements"},
      {R"([[1],{},"/o",null,1])", "invalid length 5, expected struct ImageJob with 4 elements"},
      {R"({"ids":[1],"options":{},"outDir":"/o","ids":[2]})", "duplicate field `ids`"},
      {R"({"ids":[1],"options":{}})", "missing field `outDir`"},
      {R"({"options":{},"outDir":"/o"})", "missing field `ids`"},
      {R"({"ids":["1"],"options":{},"outDir":"/o"})", R"(invalid type: string "1", expected i64)"},
      {R"({"ids":[1],"options":{"format":"gif"},"outDir":"/o"})",
       "unknown variant `gif`, expected one of `keep`, `png`, `jpeg`, `webp`"},
      {R"({"ids":[1],"options":{},"outDir":"/o","suffix":3})",
       "invalid type: integer `3`, expected a string"},
      {R"("job")", R"(invalid type: string "job", expected struct ImageJob)"},
  };
  for (const auto& [text, message] : refused) {
    try {
      commands::read_image_job(json::parse(text));
      ADD_FAILURE() << text;
    } catch (const json::Error& e) {
      EXPECT_EQ(e.message(), message) << text;
    }
  }

  // Members may come in any order and the unknown "other" is ignored. The parser checks types, not
  // meaning: the id -1 passes here, and so do an empty id list and an empty folder below.
  const commands::ImageJob object = commands::read_image_job(json::parse(
      R"({"suffix":"-a","outDir":"/o","other":1,"options":{"quality":50},"ids":[3,-1]})"));
  EXPECT_THAT(object.ids, ElementsAre(3, -1));
  EXPECT_EQ(object.options.quality, 50);
  EXPECT_EQ(object.out_dir, "/o");
  EXPECT_EQ(object.suffix, "-a");
  // An omitted suffix and an explicit null both become nullopt, so later code has one case for "no
  // suffix".
  EXPECT_EQ(commands::read_image_job(json::parse(R"({"ids":[],"options":{},"outDir":""})")).suffix,
            std::nullopt);
  EXPECT_EQ(commands::read_image_job(json::parse(R"([[1],{},"/o",null])")).suffix, std::nullopt);
}

TEST_F(ImageCommandTest, ABadJobFailsAsAnArgumentError) {
  // The dispatcher puts the argument and command names in front of the parser's own message, which
  // stays unchanged after the colon.
  EXPECT_EQ(error("images_process", R"({"job":[[1],{},"/o"]})"),
            "invalid args `job` for command `images_process`: invalid length 3, expected struct "
            "ImageJob with 4 elements");
}

// ---- image_to_clipboard -------------------------------------------------------------------

TEST_F(ImageCommandTest, ToClipboardSavesTheImagePutsItOnTheClipboardAndCleansUp) {
  // Seeded under a hash made from its name, not from its pixels, so the command's result becomes a
  // second entry instead of renewing this one.
  const std::int64_t source = add_png_item("src", picture_);
  // The last preset is "hq". The test needs options that change neither size nor pixel values,
  // because the pasted pixels are compared exactly below.
  const std::string hq = options_json(image_tools::presets().back().options);
  const std::string payload = R"({"id":)" + std::to_string(source) + R"(,"options":)" + hq + "}";
  // Empties the record so that the two calls counted below belong to this command alone.
  shell_.clear_calls();

  const json::Value answer = json::parse(ok("image_to_clipboard", payload));
  EXPECT_EQ(json::as_string(at(answer, "format")), "png");
  EXPECT_THAT(json::as_string(at(answer, "output")), StartsWith(tmp_dir() + "/"));
  // The answer still names the output in the temporary folder, but the file is gone by the time
  // the answer arrives, so its path cannot be used to open it.
  EXPECT_TRUE(names_in(tmp_dir()).empty());
  // The event reaches the page before the answer.
  const std::vector<std::string> calls = shell_.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0], "emit history-changed null");
  EXPECT_THAT(calls[1], StartsWith("answer "));

  // A new entry from the program itself, stored under the pixels' hash.
  ASSERT_EQ(item_count(), 2);
  // The lambda limits the life of the store guard to this one read, so the guard is gone before
  // the command runs again. The new entry is expected at the front of the list.
  const clipboard_core::ClipItem saved = [&] {
    auto store = state_->lock_store();
    return store->list({}).front();
  }();
  EXPECT_EQ(saved.kind, clipboard_core::ClipKind::Image);
  EXPECT_EQ(saved.source_app, "VORLIX");
  ASSERT_TRUE(saved.image);
  EXPECT_EQ(saved.image->path, state_->images_dir + "/" + saved.image->hash + ".png");
  EXPECT_EQ(saved.image->thumb, state_->images_dir + "/" + saved.image->hash + "_t.webp");
  EXPECT_TRUE(exists(saved.image->thumb));
  EXPECT_EQ(saved.image->bytes, fs::file_size(saved.image->path));
  EXPECT_EQ(saved.image->width, 40u);

  // The same pixels are on the clipboard, and the capture will not record them again.
  const pi::Offer offer = fake_.desktop.offer();
  // The pointer leads into `offer`, so the offer is held in a variable until the bytes have been
  // decoded.
  const std::string* png = offer.find(pi::kPng);
  ASSERT_NE(png, nullptr);
  const image_tools::Image pasted = image_tools::to_rgba(
      image_tools::decode(
          std::span(reinterpret_cast<const std::uint8_t*>(png->data()), png->size()))
          .image);
  EXPECT_EQ(pasted.pixels, picture_.pixels);
  EXPECT_TRUE(clipboard_is_ours());

  // Again: the identical entry is renewed, not added twice.
  shell_.clear_calls();
  // The same source and options give the same pixels and thus the same hash, which is how the
  // store recognises the entry. The page is told all the same.
  ok("image_to_clipboard", payload);
  EXPECT_EQ(item_count(), 2);
  EXPECT_THAT(events(), ElementsAre("emit history-changed null"));
  EXPECT_TRUE(names_in(tmp_dir()).empty());
}

TEST_F(ImageCommandTest, ToClipboardFailuresLeaveNoTemporaryFileAndTellWhenTheHistoryChanged) {
  const std::int64_t source = add_png_item("src", picture_);
  const std::string payload = R"({"id":)" + std::to_string(source) + R"(,"options":{}})";

  // The clipboard refuses after the entry was saved: the page still hears of the new entry.
  fake_.desktop.refuse(pi::fake::Op::Publish, "clipboard taken");
  EXPECT_THAT(error("image_to_clipboard", payload), HasSubstr("clipboard taken"));
  EXPECT_THAT(events(), ElementsAre("emit history-changed null"));
  EXPECT_EQ(item_count(), 2);
  EXPECT_FALSE(clipboard_is_ours());
  EXPECT_TRUE(names_in(tmp_dir()).empty());
  // Lifts the refusal, so that the failures below come from their own causes and not from the
  // clipboard.
  fake_.desktop.allow(pi::fake::Op::Publish);

  // Nothing saved, nothing told.
  shell_.clear_calls();
  const std::int64_t bad = add_image("bad", "not an image");
  // With a single image the decoder's message comes without the file name that images_process puts
  // in front.
  EXPECT_THAT(error("image_to_clipboard", R"({"id":)" + std::to_string(bad) + R"(,"options":{}})"),
              StartsWith("could not decode image: "));
  const std::int64_t text = add_text("words");
  EXPECT_EQ(error("image_to_clipboard", R"({"id":)" + std::to_string(text) + R"(,"options":{}})"),
            "No images selected.");
  EXPECT_TRUE(events().empty());
  // The four are the source, the entry saved before the clipboard refused, the broken image and
  // the text. The two failed calls added none.
  EXPECT_EQ(item_count(), 4);
  EXPECT_TRUE(names_in(tmp_dir()).empty());
}

// ---- images_pdf and images_zip ------------------------------------------------------------

TEST_F(ImageCommandTest, PdfAndZipReplaceTheChosenOutputAndAnswerItsSize) {
  const std::int64_t a = add_png_item("a", picture_);
  const std::int64_t b = add_png_item("b", samples::pattern(30, 40, 3));
  // Both commands take the same payload and answer alike, so one body serves them. The third value
  // is the text with which a file of that type begins.
  for (const auto& [command, name, magic] : {std::tuple{"images_pdf", "album.pdf", "%PDF-1.4"},
                                             std::tuple{"images_zip", "album.zip", "PK"}}) {
    const std::string out = in_dir(std::string("out/") + name);
    // Old content is put in place first; if it were kept or appended to, the check of the opening
    // bytes would fail.
    write_file(out, "the user chose to replace this");
    const std::string answer =
        ok(command, R"({"ids":)" + ids({a, b}) + R"(,"outPath":)" + quoted(out) + "}");
    EXPECT_EQ(answer, std::to_string(fs::file_size(out))) << command;
    EXPECT_THAT(read_file(out), StartsWith(magic)) << command;
  }
  // Exactly these two names: the old files were replaced under their own names, with no numbered
  // copy or working file left beside them.
  EXPECT_THAT(names_in(in_dir("out")), ElementsAre("album.pdf", "album.zip"));
  EXPECT_TRUE(events().empty());
}

TEST_F(ImageCommandTest, PdfFailsAtTheFirstBadImageAndKeepsTheOldFile) {
  const std::int64_t a = add_png_item("a", picture_);
  // The broken image comes second, so the failure strikes after a good page was already possible.
  // The old file must be intact even then, so it cannot be overwritten before all images have been
  // read.
  const std::int64_t bad = add_image("bad", "not an image");
  const std::string out = in_dir("album.pdf");
  write_file(out, "old");
  EXPECT_THAT(
      error("images_pdf", R"({"ids":)" + ids({a, bad}) + R"(,"outPath":)" + quoted(out) + "}"),
      StartsWith("could not decode image: "));
  EXPECT_EQ(read_file(out), "old");
}

// ---- images_save --------------------------------------------------------------------------

TEST_F(ImageCommandTest, SaveNamesHistoryImagesByCountAndKeepsFileNamesWithoutOverwriting) {
  const std::int64_t a = add_png_item("a", picture_);
  write_file(in_dir("src/photo.jpg"), "jpeg bytes");
  const std::int64_t files = add_files({in_dir("src/photo.jpg")});
  const std::int64_t b = add_png_item("b", samples::pattern(8, 8, 3));
  const std::string dir = in_dir("saved");
  write_file(dir + "/VORLIX Image 1.png", "old");

  const std::vector<std::string> written = json::as_strings(json::parse(
      ok("images_save", R"({"ids":)" + ids({a, files, b}) + R"(,"dir":)" + quoted(dir) + "}")));
  // The number is the position in the whole selection: the photo keeps its own name but uses up 2,
  // so the last image gets 3. In "Image 1 2" the 1 is the position and the 2 comes from stepping
  // past the taken name.
  EXPECT_THAT(written, ElementsAre(dir + "/VORLIX Image 1 2.png", dir + "/photo.jpg",
                                   dir + "/VORLIX Image 3.png"));
  // Saving copies bytes and does not encode again; photo.jpg holds plain words and still goes
  // through.
  EXPECT_EQ(read_file(written[0]), read_file(item(a).image->path));
  EXPECT_EQ(read_file(written[1]), "jpeg bytes");
  EXPECT_EQ(read_file(written[2]), read_file(item(b).image->path));
  EXPECT_EQ(read_file(dir + "/VORLIX Image 1.png"), "old");
}

TEST_F(ImageCommandTest, SaveStopsAtTheFirstFailureAndKeepsEarlierCopies) {
  const std::int64_t a = add_png_item("a", picture_);
  const std::int64_t gone = add_image("gone", "x");
  const std::string gone_path = item(gone).image->path;
  fs::remove(gone_path);
  const std::int64_t b = add_png_item("b", picture_);
  const std::string dir = in_dir("saved");

  // Unlike images_process, saving gives up at the first problem, and the message starts with the
  // full source path.
  EXPECT_EQ(
      error("images_save", R"({"ids":)" + ids({a, gone, b}) + R"(,"dir":)" + quoted(dir) + "}"),
      gone_path + ": No such file or directory (os error 2)");
  // The copy made before the failure stays, and the image after it is not attempted.
  EXPECT_THAT(names_in(dir), ElementsAre("VORLIX Image 1.png"));
}

// ---- image_info and image_presets ---------------------------------------------------------

TEST_F(ImageCommandTest, InfoReadsTheHeaderOrSaysWhyItCannot) {
  const std::string path = in_dir("pic.png");
  write_file(path, as_text(samples::png(picture_)));
  // Takes a path, not a history id. The answer is compared as text, so the order of its members is
  // fixed too.
  EXPECT_EQ(ok("image_info", R"({"path":)" + quoted(path) + "}"),
            R"({"width":40,"height":30,"format":"png","bytes":)" +
                std::to_string(fs::file_size(path)) + "}");
  const std::string missing = in_dir("missing.png");
  EXPECT_EQ(error("image_info", R"({"path":)" + quoted(missing) + "}"),
            "could not read " + missing + ": No such file or directory (os error 2)");
}

TEST_F(ImageCommandTest, PresetsListsTheFiveInOrder) {
  const json::Value answer = json::parse(ok("image_presets"));
  std::vector<std::string> names;
  for (const json::Value& p : json::as_array(answer)) names.push_back(json::as_string(at(p, "id")));
  // The order matters beyond display: the clipboard test takes the last preset and relies on it
  // being "hq".
  EXPECT_THAT(names, ElementsAre("email", "web", "social", "small", "hq"));
}

}  // namespace
}  // namespace vorlix::test_support
