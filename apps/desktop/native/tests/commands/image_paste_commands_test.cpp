/*
 * Checks image_paste and images_import against the fake desktop, a scratch folder and the test
 * store. The paste test goes through the dispatcher and inspects the clipboard offer, the paste
 * count and the temporary folder, then confirms that history and events were left alone. The
 * import test calls import_images directly for the long list and uses the command just for short
 * ones, to see its JSON and its event. Import changes the history, so it announces; paste does
 * not.
 */
#include "commands/image_paste_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "commands_fixture.hpp"
#include "foundation/time.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/options.hpp"
#include "samples.hpp"

namespace vorlix {
namespace {

namespace fs = std::filesystem;
namespace json = foundation::json;
namespace pi = platform_integration;
namespace samples = image_tools::samples;
using ::testing::ElementsAre;

std::string as_text(const samples::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Lists folders as well as files, relative to `dir`, so results do not depend on where the scratch
// folder lies. After sorting, a folder comes before its own contents because its path is a prefix
// of theirs.
std::vector<std::string> entries_in(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(dir, ec)) {
    out.push_back(fs::relative(e.path(), dir).string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

class ImagePasteCommandsTest : public test_support::CommandTest {
 protected:
  ImagePasteCommandsTest() { commands::register_image_paste_commands(*dispatcher_, writer_); }
  // The format is inserted unescaped, so it must be a plain word. With 7, "png" and true the
  // result is {"id":7,"options":{"format":"png"},"asFile":true}.
  std::string paste_args(std::int64_t id, std::string_view format, bool as_file) {
    return R"({"id":)" + std::to_string(id) + R"(,"options":{"format":")" + std::string(format) +
           R"("},"asFile":)" + (as_file ? "true" : "false") + "}";
  }
  std::string tmp() const { return dir_.file("tmp"); }
};

TEST_F(ImagePasteCommandsTest, ImagePasteAsFileOrPicture) {
  const std::int64_t id = add_image("a1", as_text(samples::png(samples::pattern(40, 30, 4))));
  const std::int64_t items = item_count();
  shell_.clear_calls();

  const std::string pasted =
      R"({"copied":true,"pasted":true,"needsPermission":false,"message":null})";
  EXPECT_EQ(ok("image_paste", paste_args(id, "png", true)), pasted);
  const std::vector<std::string> made = entries_in(tmp());
  ASSERT_EQ(made.size(), 2u);  // the folder and the one file in it
  // Index 0 is the folder, index 1 the file inside it.
  const std::string file = made[1];
  EXPECT_EQ(file.rfind("paste-", 0), 0u);
  EXPECT_EQ(fs::path(file).filename().string(), "Image " + foundation::today_utc() + ".png");
  const pi::Offer offer = fake_.desktop.offer();
  ASSERT_NE(offer.find(pi::kFileUrls), nullptr);
  // Cutting six characters drops "Image " with its space, which a file URL writes in percent form,
  // and leaves the date and extension to search for.
  EXPECT_NE(offer.find(pi::kFileUrls)->find(fs::path(file).filename().string().substr(6)),
            std::string::npos);
  // A file paste offers no picture beside it, so the receiving program cannot pick the image
  // instead of the file.
  EXPECT_EQ(offer.find(pi::kPng), nullptr);
  EXPECT_EQ(writer_.pastes.load(), 1);
  EXPECT_TRUE(clipboard_is_ours());

  EXPECT_EQ(ok("image_paste", paste_args(id, "jpeg", false)), pasted);
  const pi::Offer picture = fake_.desktop.offer();
  ASSERT_NE(picture.find(pi::kPng), nullptr);
  // JPEG was requested, yet the clipboard carries PNG. Since JPEG is lossy, just the size is
  // compared, not the pixels.
  const image_tools::Image decoded =
      image_tools::decode(
          std::span(reinterpret_cast<const std::uint8_t*>(picture.find(pi::kPng)->data()),
                    picture.find(pi::kPng)->size()))
          .image;
  EXPECT_EQ(decoded.width, 40u);
  EXPECT_EQ(decoded.height, 30u);
  EXPECT_EQ(writer_.pastes.load(), 2);

  // The history is not touched, and nothing is announced.
  EXPECT_EQ(item_count(), items);
  EXPECT_TRUE(events().empty());

  // Adds a text entry, so it has to come after the check that the history count is unchanged.
  EXPECT_EQ(error("image_paste", paste_args(add_text("words"), "png", false)),
            "No images selected.");
  EXPECT_EQ(error("image_paste", paste_args(9999, "png", false)), "not found");
  EXPECT_EQ(error("image_paste", R"({"id":1,"options":{}})").rfind("invalid args `asFile`", 0), 0u);
  // Still 2: none of the three failed calls reached the paste step.
  EXPECT_EQ(writer_.pastes.load(), 2);
}

TEST_F(ImagePasteCommandsTest, ImportTakesTheFirst200MatchingImages) {
  std::vector<std::string> inputs;
  auto put = [&](const std::string& name, const std::string& bytes) {
    test_support::write_file(dir_.file("in/" + name), bytes);
    inputs.push_back(dir_.file("in/" + name));
  };
  put("notes.txt", "just words");
  put("fake.jpg", as_text(samples::png(samples::pattern(3, 3, 4))));  // PNG data, JPEG name
  put("photo.jpg", as_text(samples::jpeg(samples::pattern(8, 8, 3))));
  put("damaged.png", "\x89PNG\r\n\x1a\n broken");
  inputs.push_back("/");
  // Five inputs exist already, so this adds 194 images, p0 to p193. Width and height come from the
  // remainder and quotient by 20, from 1 by 1 up to 14 by 10 for the last, so no two are alike and
  // none merges with another.
  for (int i = 0; static_cast<int>(inputs.size()) < 199; ++i) {
    put("p" + std::to_string(i) + ".png",
        as_text(samples::png(samples::pattern(1 + i % 20, 1 + i / 20, 4))));
  }
  inputs.push_back(inputs[2]);  // the 200th: the same photo again
  put("ignored.txt", "beyond the limit");
  ASSERT_EQ(inputs.size(), 201u);
  shell_.clear_calls();

  // The body directly: under the sanitizers 200 imports can outlast the command helper's wait.
  const commands::ImportResult result = commands::import_images(*state_, inputs);
  // The limit counts paths, not successes. The 201st path is cut off before it is looked at, so
  // ignored.txt is not reported as skipped.
  EXPECT_THAT(result.skipped, ElementsAre("notes.txt", "fake.jpg", "damaged.png", "/"));
  // 200 paths less 4 skipped leave 196. The photo's id is listed twice because the list has one id
  // per accepted path, not per entry.
  ASSERT_EQ(result.ids.size(), 196u);
  EXPECT_EQ(result.ids.front(), result.ids.back());  // the photo, moved to the top

  const clipboard_core::ClipItem photo = item(result.ids.front());
  EXPECT_EQ(photo.kind, clipboard_core::ClipKind::Image);
  EXPECT_EQ(photo.source_app, "Finder");
  EXPECT_EQ(photo.image->width, 8u);

  // The command answers the same record and announces it, also when nothing was imported.
  EXPECT_EQ(ok("images_import",
               R"({"paths":[)" + json::quote(inputs[2]) + "," + json::quote(inputs[0]) + "]}"),
            R"({"ids":[)" + std::to_string(result.ids.front()) + R"(],"skipped":["notes.txt"]})");
  // The record was cleared before the direct call, so a single event also shows that import_images
  // announces nothing itself; the command does.
  EXPECT_THAT(events(), ElementsAre("emit history-changed null"));
  // Nothing imported is still announced.
  shell_.clear_calls();
  EXPECT_EQ(ok("images_import", R"({"paths":[]})"), R"({"ids":[],"skipped":[]})");
  EXPECT_THAT(events(), ElementsAre("emit history-changed null"));
}

}  // namespace
}  // namespace vorlix
