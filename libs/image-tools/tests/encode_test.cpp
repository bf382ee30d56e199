/*
 * Encodes small synthetic images in memory and judges the result two ways: by reading marker bytes
 * straight from the output, and by decoding it again to compare pixels or channel counts. The byte
 * checks pin which variant of a format was chosen, which the decoded picture alone would not show.
 * Quality limits are tested by comparing whole outputs, so those checks also need the encoders to
 * be deterministic.
 */
#include "image_tools/encode.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string_view>

#include "image_tools/decode.hpp"
#include "image_tools/error.hpp"
#include "samples.hpp"
#include "test_support.hpp"

namespace image_tools {
namespace {

using ::testing::HasSubstr;

// Does no bounds check, and the view borrows from b, so the vector has to outlive it.
std::string_view text(const std::vector<std::uint8_t>& b, std::size_t at, std::size_t n) {
  return {reinterpret_cast<const char*>(b.data()) + at, n};
}

bool contains(const std::vector<std::uint8_t>& b, std::string_view what) {
  return std::string_view(reinterpret_cast<const char*>(b.data()), b.size()).find(what) !=
         std::string_view::npos;
}

TEST(EncodePng, ColourTypeFollowsTheAlphaChannel) {
  // IHDR colour type: 2 RGB, 6 RGBA. An RGBA image stays RGBA even when fully opaque.
  const struct {
    int channels;
    int colour_type;
  } cases[] = {{1, 2}, {2, 6}, {3, 2}, {4, 6}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.channels);
    Image in = samples::pattern(20, 10, c.channels);
    if (c.channels == 4) {
      for (std::size_t i = 3; i < in.pixels.size(); i += 4) in.pixels[i] = 255;
    }
    for (OutFormat f : {OutFormat::png, OutFormat::keep}) {
      const std::vector<std::uint8_t> png = encode(in, f, 50);
      // A PNG has 8 signature bytes, 8 of chunk length and type, then width and height at 16 to
      // 23. Bit depth is therefore byte 24 and colour type byte 25, the last index read below.
      ASSERT_GT(png.size(), 26u);
      EXPECT_EQ(png[24], 8);  // bit depth
      EXPECT_EQ(png[25], c.colour_type);
      const Image back = decode(png).image;
      EXPECT_EQ(testing::max_difference(in, back), 0);
    }
  }
}

TEST(EncodeJpeg, AlphaIsLaidOnWhite) {
  EXPECT_EQ(on_white(0, 128), 127);
  EXPECT_EQ(on_white(0, 0), 255);
  EXPECT_EQ(on_white(200, 255), 200);
  EXPECT_EQ(on_white(100, 1), 254);  // (100 + 255 × 254) / 255 = 254.39…

  // A flat half-transparent black image comes out a flat 127 grey; a transparent one white.
  for (const auto& [alpha, expected] : {std::pair{128, 127}, std::pair{0, 255}}) {
    Image in = make_image(16, 16, 4);
    // Only alpha is written; the expected greys depend on make_image leaving the colour bytes at
    // zero.
    for (std::size_t i = 3; i < in.pixels.size(); i += 4)
      in.pixels[i] = static_cast<std::uint8_t>(alpha);
    const std::vector<std::uint8_t> jpeg = encode(in, OutFormat::jpeg, 95);
    const Image back = decode(jpeg).image;
    ASSERT_EQ(back.channels, 3);
    for (std::uint8_t v : back.pixels) ASSERT_NEAR(v, expected, 1);
  }
}

TEST(EncodeJpeg, BaselineRgbAtTheGivenQuality) {
  const Image in = samples::photo(64, 48, 1);
  const std::vector<std::uint8_t> low = encode(in, OutFormat::jpeg, 10);
  const std::vector<std::uint8_t> high = encode(in, OutFormat::jpeg, 90);
  EXPECT_LT(low.size(), high.size());
  EXPECT_TRUE(contains(high, "\xFF\xC0"));    // baseline frame
  // Searching the whole file is sound here: inside JPEG scan data an FF byte is followed by 00 or
  // a restart marker, so FF C2 cannot appear there by chance.
  EXPECT_FALSE(contains(high, "\xFF\xC2"));   // never progressive
  EXPECT_EQ(decode(high).image.channels, 3);  // grey sources become RGB
  // Quality 0 counts as 1 and anything above 100 as 100.
  EXPECT_EQ(encode(in, OutFormat::jpeg, 0), encode(in, OutFormat::jpeg, 1));
  EXPECT_EQ(encode(in, OutFormat::jpeg, 255), encode(in, OutFormat::jpeg, 100));
}

TEST(EncodeWebp, LosslessAtHundredLossyBelow) {
  const Image rgba = samples::pattern(40, 30, 4);
  const std::vector<std::uint8_t> lossless = encode(rgba, OutFormat::webp, 100);
  // The RIFF tag, file size and WEBP tag take 12 bytes, so the first chunk's four-letter name
  // starts at 12.
  EXPECT_EQ(text(lossless, 12, 4), "VP8L");
  EXPECT_EQ(testing::max_difference(rgba, decode(lossless).image), 0);
  EXPECT_EQ(encode(rgba, OutFormat::webp, 255), lossless);

  const std::vector<std::uint8_t> lossy = encode(rgba, OutFormat::webp, 99);
  // Lossy WebP keeps alpha in a separate ALPH chunk, which requires the extended VP8X header in
  // front.
  EXPECT_EQ(text(lossy, 12, 4), "VP8X");
  EXPECT_TRUE(contains(lossy, "ALPH"));
  EXPECT_TRUE(contains(lossy, "VP8 "));
  EXPECT_EQ(decode(lossy).image.channels, 4);

  // Opaque pictures need no alpha chunk, and come out as from opaque RGBA.
  const Image rgb = samples::pattern(40, 30, 3);
  const std::vector<std::uint8_t> opaque = encode(rgb, OutFormat::webp, 80);
  EXPECT_EQ(text(opaque, 12, 4), "VP8 ");
  EXPECT_EQ(opaque, encode(to_rgba(rgb), OutFormat::webp, 80));
  EXPECT_EQ(encode(rgb, OutFormat::webp, 100), encode(to_rgba(rgb), OutFormat::webp, 100));
}

TEST(Encode, CodecLimitsAreEncodeErrors) {
  // WebP allows at most 16383 pixels a side. The 70000 used below for JPEG exceeds the 65500 that
  // libjpeg accepts.
  const Image wide = make_image(20000, 1, 3);
  try {
    encode(wide, OutFormat::webp, 80);
    FAIL();
  } catch (const ImageError& e) {
    EXPECT_EQ(e.kind(), ImageError::Kind::Encode);
    EXPECT_THAT(e.what(), HasSubstr("could not encode image: picture has invalid width"));
  }
  const Image wider = make_image(70000, 1, 3);
  try {
    encode(wider, OutFormat::jpeg, 80);
    FAIL();
  } catch (const ImageError& e) {
    EXPECT_EQ(e.kind(), ImageError::Kind::Encode);
    EXPECT_THAT(e.what(), HasSubstr("65500"));
  }
}

}  // namespace
}  // namespace image_tools
