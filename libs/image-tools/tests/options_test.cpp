/*
 * Checks how image options are read from JSON, refused with an exact message and written back, and
 * that the presets keep their order and values. Text goes through read(), which decodes it into
 * ImageOptions; refusal() wraps that and turns a json::Error into its message. The writing tests
 * compare the complete output text, so key order and spelling matter.
 */
#include "image_tools/options.hpp"

#include <gtest/gtest.h>

#include "image_tools/presets.hpp"

namespace image_tools {
namespace {

namespace json = foundation::json;

ImageOptions read(std::string_view text) {
  return json::decode_text(text, [](const json::Value& v) { return read_image_options(v); });
}

// Returns a word instead of failing when the text is accepted, so an unexpected success shows up
// in the comparison with the expected message. Exceptions other than json::Error pass through to
// the test framework.
std::string refusal(std::string_view text) {
  try {
    read(text);
  } catch (const json::Error& e) {
    return e.what();
  }
  return "accepted";
}

TEST(ImageOptions, ObjectAndArrayForms) {
  EXPECT_EQ(read("{}"), ImageOptions{});
  ImageOptions w800;
  w800.max_width = 800;
  // A short array sets the leading fields; the five left out keep their defaults.
  EXPECT_EQ(read("[800]"), w800);

  ImageOptions full;
  full.max_width = 1;
  full.max_height = 2;
  full.format = OutFormat::webp;
  full.quality = 255;
  full.target_kb = 3;
  // More than a full turn: 450 has to come back unreduced, not as 90.
  full.rotate = 450;
  // Keys may come in reverse order, and the unknown key x is skipped together with its array.
  EXPECT_EQ(
      read(
          R"({"rotate":450,"targetKb":3,"quality":255,"format":"webp","maxHeight":2,"maxWidth":1,"x":[]})"),
      full);
  EXPECT_EQ(read(R"([1,2,"webp",255,3,450])"), full);
  // null is absent for the optional fields, in both forms.
  EXPECT_EQ(read(R"({"maxWidth":null,"targetKb":null})"), ImageOptions{});
  EXPECT_EQ(read(R"([null,null,"keep"])"), ImageOptions{});
}

TEST(ImageOptions, Refusals) {
  // The column is that of the last character read: the closing bracket of this 19-character array,
  // or the final digit of 256 further down.
  EXPECT_EQ(refusal("[1,2,\"png\",3,4,5,6]"),
            "invalid length 7, expected struct ImageOptions with 6 elements at line 1 column 19");
  EXPECT_EQ(refusal(R"({"quality":1,"quality":2})"),
            "duplicate field `quality` at line 1 column 24");
  EXPECT_EQ(
      refusal(R"({"format":"gif"})"),
      "unknown variant `gif`, expected one of `keep`, `png`, `jpeg`, `webp` at line 1 column 15");
  EXPECT_EQ(refusal(R"({"quality":256})"),
            "invalid value: integer `256`, expected u8 at line 1 column 14");
  EXPECT_EQ(refusal(R"({"quality":null})"), "invalid type: null, expected u8 at line 1 column 15");
  EXPECT_EQ(refusal(R"({"rotate":65536})"),
            "invalid value: integer `65536`, expected u16 at line 1 column 15");
  EXPECT_EQ(refusal(R"("fast")"),
            "invalid type: string \"fast\", expected struct ImageOptions at line 1 column 6");
}

TEST(ImageOptions, WrittenWithAllKeysInOrder) {
  json::Writer w;
  ImageOptions o;
  o.max_height = 10;
  write_json(w, o);
  EXPECT_EQ(
      w.str(),
      R"({"maxWidth":null,"maxHeight":10,"format":"keep","quality":82,"targetKb":null,"rotate":0})");
}

TEST(Presets, FiveInOrder) {
  const std::vector<ImagePreset> list = presets();
  // Ends the test on a wrong size, because the code below indexes the list unchecked.
  ASSERT_EQ(list.size(), 5u);
  const char* ids[] = {"email", "web", "social", "small", "hq"};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(list[i].id, ids[i]);
    EXPECT_EQ(list[i].options.rotate, 0);
  }
  json::Writer w;
  write_json(w, list[0]);
  EXPECT_EQ(
      w.str(),
      "{\"id\":\"email\",\"name\":\"Email Optimized\",\"description\":\"Max 1600 px, JPEG, aims "
      "for "
      "\u2264 400 KB each\",\"options\":{\"maxWidth\":1600,\"maxHeight\":1600,\"format\":\"jpeg\","
      "\"quality\":78,\"targetKb\":400,\"rotate\":0}}");
  const ImageOptions& small = list[3].options;
  EXPECT_EQ(small.format, OutFormat::webp);
  EXPECT_EQ(small.quality, 70);
  EXPECT_EQ(small.target_kb, 150u);
  EXPECT_EQ(small.max_width, 1280u);
  const ImageOptions& hq = list[4].options;
  EXPECT_EQ(hq.format, OutFormat::keep);
  EXPECT_EQ(hq.quality, 92);
  EXPECT_FALSE(hq.max_width.has_value());
}

}  // namespace
}  // namespace image_tools
