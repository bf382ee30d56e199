/*
 * Exercises decode, open and info on pictures built in code: a samples writer encodes a known
 * image, and the result must match that image, its PNG twin or an expected ImageError. Some tests
 * first patch header bytes at fixed offsets or assemble a BMP by hand, to get layouts and sizes
 * that the samples writers do not offer. Bytes go straight to decode where possible and through a
 * TempDir where open or info needs a path. The tests share no state, so they can run in any order.
 * The offsets hold only for the layouts that the samples writers produce, so a change there can
 * break the patching helpers here.
 */
#include "image_tools/decode.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "image_tools/error.hpp"
#include "image_tools/rotate.hpp"
#include "samples.hpp"
#include "test_support.hpp"

namespace image_tools {
namespace {

using samples::Bytes;
using ::testing::HasSubstr;
using testing::max_difference;
using ::testing::StartsWith;
using testing::TempDir;

// Runs `f` and returns the ImageError it throws; fails the test when it throws nothing.
ImageError error_of(const std::function<void()>& f) {
  // Other exception types are not caught here, so they leave the helper and GoogleTest reports
  // them as a failure of the running test.
  try {
    f();
  } catch (const ImageError& e) {
    return e;
  }
  // ADD_FAILURE marks the test as failed but does not stop it. The placeholder error below gives
  // the caller something to inspect, so the remaining cases still run.
  ADD_FAILURE() << "no ImageError";
  return ImageError::other("none");
}

// One row of the round-trip table: an image with source_channels is encoded by `write`, decoded,
// and compared with the source. The two channel counts may differ: grey TIFF and 8-bit BMP go in
// with 1 channel and come back with 3.
struct RoundTrip {
  const char* name;
  std::function<Bytes(const Image&)> write;
  int source_channels;
  SourceFormat format;
  int channels;       // layout after decoding
  int tolerance;      // largest channel difference allowed; -1: lossy, judged by the mean
  // The generated alpha falls gradually from 255 to 0, but these files can only say opaque or
  // transparent, split at 128, so the comparison has to be told.
  bool binary_alpha;  // the format keeps one transparent colour
};

// Lossy codecs smear the sharp 8-pixel checker, so only the mean difference tells a right
// decoding (a few levels) from a wrong one (tens).
constexpr int kLossy = -1;
constexpr double kLossyMean = 3.0;

TEST(Decode, EveryFormatAndLayoutComesBackAsWritten) {
  using namespace samples;
  // Tolerances follow from what each format can store. A 6-level colour cube has steps of 51, so
  // rounding to the nearest level moves a channel by at most 25, inside the 26 allowed. Rows with
  // 0 must come back exactly.
  const RoundTrip cases[] = {
      {"png rgb", [](const Image& i) { return png(i); }, 3, SourceFormat::Png, 3, 0, false},
      {"png rgba 16-bit interlaced",
       [](const Image& i) { return png(i, {.bit_depth = 16, .interlaced = true}); }, 4,
       SourceFormat::Png, 4, 0, false},
      {"png palette with tRNS", [](const Image& i) { return png(i, {.palette = true}); }, 4,
       SourceFormat::Png, 4, 26, true},
      {"png grey", [](const Image& i) { return png(i); }, 1, SourceFormat::Png, 1, 0, false},
      {"png grey alpha", [](const Image& i) { return png(i); }, 2, SourceFormat::Png, 2, 0, false},
      {"jpeg rgb", [](const Image& i) { return jpeg(i, {.quality = 100}); }, 3, SourceFormat::Jpeg,
       3, kLossy, false},
      {"jpeg progressive",
       [](const Image& i) { return jpeg(i, {.quality = 100, .progressive = true}); }, 3,
       SourceFormat::Jpeg, 3, kLossy, false},
      {"jpeg cmyk", [](const Image& i) { return jpeg(i, {.quality = 100, .cmyk = true}); }, 3,
       SourceFormat::Jpeg, 3, kLossy, false},
      {"jpeg grey", [](const Image& i) { return jpeg(i, {.quality = 100}); }, 1, SourceFormat::Jpeg,
       1, kLossy, false},
      {"gif interlaced transparent",
       [](const Image& i) { return gif(i, {.interlaced = true, .transparent = true}); }, 4,
       SourceFormat::Gif, 4, 26, true},
      {"webp lossless", [](const Image& i) { return webp(i, {.quality = 100}); }, 3,
       SourceFormat::Webp, 3, 0, false},
      {"webp lossy alpha", [](const Image& i) { return webp(i, {.quality = 95}); }, 4,
       SourceFormat::Webp, 4, kLossy, false},
      {"webp animated", [](const Image& i) { return webp(i, {.quality = 100, .animated = true}); },
       4, SourceFormat::Webp, 4, 2, false},
      {"tiff lzw", [](const Image& i) { return tiff(i, {.compression = 5}); }, 3,
       SourceFormat::Tiff, 3, 0, false},
      {"tiff tiled 16-bit alpha",
       [](const Image& i) { return tiff(i, {.bits = 16, .tiled = true, .compression = 8}); }, 4,
       SourceFormat::Tiff, 4, 1, false},
      {"tiff associated alpha", [](const Image& i) { return tiff(i, {.associated_alpha = true}); },
       4, SourceFormat::Tiff, 4, 0, false},
      {"tiff cmyk", [](const Image& i) { return tiff(i, {.cmyk = true}); }, 3, SourceFormat::Tiff,
       3, 1, false},
      {"tiff grey packbits", [](const Image& i) { return tiff(i, {.compression = 32773}); }, 1,
       SourceFormat::Tiff, 3, 0, false},
      {"bmp 24", [](const Image& i) { return bmp(i); }, 3, SourceFormat::Bmp, 3, 0, false},
      {"bmp 32 with alpha, top down",
       [](const Image& i) { return bmp(i, {.bits = 32, .top_down = true}); }, 4, SourceFormat::Bmp,
       4, 0, false},
      {"bmp 8 grey", [](const Image& i) { return bmp(i, {.bits = 8}); }, 1, SourceFormat::Bmp, 3, 0,
       false},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.name);
    // Neither 37 nor 29 is a multiple of 8, so codecs must handle partial blocks, and a 24-bit BMP
    // row of 111 bytes needs padding to 112.
    const Image source = c.tolerance == kLossy ? samples::photo(37, 29, c.source_channels)
                                               : samples::pattern(37, 29, c.source_channels);
    const OpenedImage opened = decode(c.write(source));
    EXPECT_EQ(opened.format, c.format);
    EXPECT_EQ(opened.image.channels, c.channels);
    // A fatal check: if the buffer does not match the declared layout, the test ends here, before
    // the comparison reads the pixels.
    ASSERT_EQ(opened.image.pixels.size(), opened.image.row_bytes() * opened.image.height);
    const testing::Difference d = testing::difference(source, opened.image, c.binary_alpha);
    if (c.tolerance == kLossy) {
      EXPECT_LE(d.mean, kLossyMean);
    } else {
      EXPECT_LE(d.max, c.tolerance);
    }
  }
}

// The 20 × 10 frame placed at (6, 4) covers columns 6 to 25 and rows 4 to 13 of a 30 × 16 screen.
// The result must have the screen's size, not the frame's, and four channels although the source
// has three.
TEST(Decode, GifFirstFrameIsCompositedOnTransparentScreen) {
  const Image frame = samples::pattern(20, 10, 3);
  const Bytes file = samples::gif(
      frame, {.screen_width = 30, .screen_height = 16, .left = 6, .top = 4, .frames = 2});
  const Image image = decode(file).image;
  ASSERT_EQ(image.width, 30u);
  ASSERT_EQ(image.height, 16u);
  ASSERT_EQ(image.channels, 4);
  // The index assumes a width of 30 and 4 channels, which the fatal checks above guarantee. For
  // (25, 4) it gives (4 × 30 + 25) × 4 = byte 580.
  auto at = [&](std::uint32_t x, std::uint32_t y) { return &image.pixels[(y * 30 + x) * 4]; };
  EXPECT_EQ(at(0, 0)[3], 0);  // outside the frame
  EXPECT_EQ(at(29, 15)[3], 0);
  EXPECT_EQ(at(6, 4)[3], 255);  // the frame's first pixel: black (x = 0, y = 0, checker 0)
  EXPECT_EQ(at(6, 4)[0], 0);
  EXPECT_EQ(at(25, 4)[0], 255);  // its last column is full red, not the inverted second frame
}

// Applies the orientation to the stored picture directly and expects decode to give the same
// result from the recorded tag. Values 5 to 8 swap the sides, so 37 × 29 becomes 29 × 37.
TEST(Decode, RecordedOrientationIsApplied) {
  // Light falls across the photo and its disc is off centre: every turn and mirror shows.
  const Image stored = samples::photo(37, 29, 3);
  struct Case {
    const char* name;
    Bytes file;
    int orientation;
    // JPEG rows allow a mean of 3 because the codec is lossy. The others are lossless, so a mean
    // of 0 demands identical pixels.
    double mean;  // the mean difference allowed
  };
  const Case cases[] = {
      {"jpeg 6", samples::jpeg(stored, {.quality = 100, .exif = samples::exif(6)}), 6, 3},
      {"jpeg 8 big-endian", samples::jpeg(stored, {.quality = 100, .exif = samples::exif(8, true)}),
       8, 3},
      {"png 3", samples::png(stored, {.exif = samples::exif(3)}), 3, 0},
      {"webp 5", samples::webp(stored, {.quality = 100, .exif = samples::exif(5)}), 5, 0},
      {"tiff 6", samples::tiff(stored, {.orientation = 6}), 6, 0},
      {"tiff 7", samples::tiff(stored, {.orientation = 7}), 7, 0},
      {"jpeg 1", samples::jpeg(stored, {.quality = 100, .exif = samples::exif(1)}), 1, 3},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Image image = decode(c.file).image;
    EXPECT_LE(testing::difference(apply_orientation(stored, c.orientation), image).mean, c.mean);
    // info reads the same orientation from the header and reports the upright size.
    const std::string path = dir / "oriented";
    // The path has no extension, so info must recognise each format from its content.
    samples::write_file(path, c.file);
    const ImageInfo facts = info(path);
    EXPECT_EQ(facts.width, image.width);
    EXPECT_EQ(facts.height, image.height);
  }
}

// Checks the order of format detection: signature first, extension second, and a fixed message
// when neither names a codec.
TEST(Decode, ContentDecidesBeforeTheExtension) {
  TempDir dir;
  const Bytes png = samples::png(samples::pattern(8, 6, 3));
  samples::write_file(dir / "really-a-png.jpg", png);
  EXPECT_EQ(open(dir / "really-a-png.jpg").format, SourceFormat::Png);

  // No magic number: the extension decides which codec tries, and its complaint is the error.
  samples::write_file(dir / "noise.png", Bytes(64, 0x42));
  // 0x42 is the letter B, so the noise does not even match the two-byte BM signature. Only the
  // prefix is compared, since the rest is the codec's own wording.
  EXPECT_THAT(error_of([&] { open(dir / "noise.png"); }).what(),
              StartsWith("could not decode image: "));
  samples::write_file(dir / "notes.txt", Bytes{'h', 'i', '\n'});
  EXPECT_STREQ(error_of([&] { open(dir / "notes.txt"); }).what(),
               "could not decode image: the image format could not be determined");
}

TEST(Decode, UnreadableFilesAreReadErrors) {
  TempDir dir;
  const ImageError missing = error_of([&] { open(dir / "missing.png"); });
  EXPECT_EQ(missing.kind(), ImageError::Kind::Read);
  // The full text is compared: the path, the system's message and the error number. ENOENT is 2 on
  // Linux.
  EXPECT_EQ(std::string(missing.what()),
            "could not read " + (dir / "missing.png") + ": No such file or directory (os error 2)");
  // A folder exists but has no bytes to read, so it must be reported as a read error and not reach
  // the codecs as an empty image.
  EXPECT_EQ(error_of([&] { open(dir.path()); }).kind(), ImageError::Kind::Read);  // a folder
  EXPECT_EQ(error_of([&] { info(dir / "missing.png"); }).kind(), ImageError::Kind::Read);
}

TEST(Decode, TruncatedFilesOfEveryKindAreDecodeErrors) {
  for (const samples::Sample& s : samples::all_kinds()) {
    // Keeping 0.0 gives an empty buffer, 0.1 leaves little more than headers, or less, and 0.6
    // tends to cut into the pixel data. The length is rounded down: 0.1 of 255 bytes keeps 25.
    for (double keep : {0.0, 0.1, 0.6}) {
      SCOPED_TRACE(s.name + " cut to " + std::to_string(keep));
      Bytes cut(s.bytes.begin(),
                s.bytes.begin() + static_cast<std::ptrdiff_t>(s.bytes.size() * keep));
      // The part of the sample's name before the first dash becomes the extension, so a format
      // hint remains even when the cut removed the signature. Without a dash, find returns npos
      // and the whole name is used.
      const ImageError e =
          error_of([&] { decode(cut, "cut." + s.name.substr(0, s.name.find('-'))); });
      EXPECT_EQ(e.kind(), ImageError::Kind::Decode) << e.what();
    }
  }
}

// ---- headers that declare too much ----

std::uint32_t crc32(const std::uint8_t* p, std::size_t n) {
  // The CRC-32 that PNG uses, computed bit by bit in reflected form: start with all ones, invert
  // at the end. For n = 0 the result is 0.
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    c ^= p[i];
    // The subtraction turns the low bit into a mask, all ones when it is set and zero otherwise,
    // so the polynomial is mixed in only for a set bit.
    for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
  }
  return ~c;
}

// Overwrites four existing bytes, most significant first, as PNG stores numbers. 20000 is 0x4E20
// and becomes 00 00 4E 20. There is no bounds check: the caller must ensure that at + 4 does not
// pass the end.
void put_be32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}
// The same with the least significant byte first, as BMP and little-endian TIFF store numbers:
// 50000 is 0xC350 and becomes 50 C3 00 00.
void put_le32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Makes a small real PNG and changes only the size it declares. After the 8-byte signature and the
// 4-byte chunk length, the IHDR type starts at 12, the width at 16 and the height at 20.
Bytes png_claiming(std::uint32_t w, std::uint32_t h) {
  Bytes b = samples::png(samples::pattern(8, 8, 4));
  put_be32(b, 16, w);
  put_be32(b, 20, h);
  // The checksum covers the 4 type bytes and 13 data bytes, hence 17 from offset 12. Without the
  // new value a decoder could reject the file for its checksum and never reach the size limit.
  put_be32(b, 29, crc32(&b[12], 17));
  return b;
}

Bytes jpeg_claiming(std::uint16_t w, std::uint16_t h, bool progressive) {
  Bytes b = samples::jpeg(samples::pattern(8, 8, 3), {.progressive = progressive});
  // Starts after the two-byte start marker and looks for the frame header, C0 for baseline or C2
  // for progressive. The loop bound keeps b[i + 8] inside the buffer.
  for (std::size_t i = 2; i + 9 < b.size(); ++i) {
    if (b[i] == 0xFF && (b[i + 1] == 0xC0 || b[i + 1] == 0xC2)) {
      // After the marker come two length bytes and one precision byte, then the height before the
      // width, both big-endian: 65000 is written as FD E8.
      b[i + 5] = static_cast<std::uint8_t>(h >> 8), b[i + 6] = static_cast<std::uint8_t>(h);
      b[i + 7] = static_cast<std::uint8_t>(w >> 8), b[i + 8] = static_cast<std::uint8_t>(w);
      break;
    }
  }
  return b;
}

// Sets a SHORT or LONG tag of the first directory of a little-endian TIFF.
Bytes tiff_claiming(std::uint32_t w, std::uint32_t h) {
  Bytes b = samples::tiff(samples::pattern(8, 8, 3));
  // Bytes 4 to 7 hold the offset of the first directory, which starts with a 16-bit entry count
  // followed by 12-byte entries.
  const std::uint32_t ifd = b[4] | (b[5] << 8) | (b[6] << 16) | (b[7] << 24);
  const unsigned count = b[ifd] | (b[ifd + 1] << 8);
  for (unsigned i = 0; i < count; ++i) {
    const std::size_t e = ifd + 2 + 12 * i;
    const unsigned tag = b[e] | (b[e + 1] << 8);
    // 256 is the image width and 257 its height. Other tags stay as written, so the strip data
    // still describes the 8 × 8 picture.
    if (tag != 256 && tag != 257) continue;
    // With type LONG all four value bytes count, whichever type the writer chose, so the 32-bit
    // write below replaces the value completely.
    b[e + 2] = 4, b[e + 3] = 0;  // LONG
    put_le32(b, e + 8, tag == 256 ? w : h);
  }
  return b;
}

// Each file is a tiny picture with an inflated size, so a decoder that trusted the header would
// allocate for pixels that are not there. The 12000 × 9000 case, 108 megapixels, sits just above
// the limit that 90 megapixels pass.
TEST(Decode, HeadersDeclaringTooMuchAreRefusedBeforeDecoding) {
  Bytes gif = samples::gif(samples::pattern(8, 8, 3));
  gif[6] = gif[7] = gif[8] = gif[9] = 0xFF;  // 65535 × 65535 screen
  Bytes bmp = samples::bmp(samples::pattern(8, 8, 3));
  put_le32(bmp, 18, 30000);
  put_le32(bmp, 22, 30000);
  // A quality below 100 matters here: lossless WebP uses another bitstream, where these offsets
  // would not hold the size.
  Bytes webp = samples::webp(samples::pattern(8, 8, 3), {.quality = 80});
  // The VP8 key frame's 14-bit sizes sit 6 bytes into its payload.
  webp[26] = 0xFF, webp[27] = 0x3F, webp[28] = 0xFF, webp[29] = 0x3F;
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"png 20000 x 20000", png_claiming(20000, 20000)},
      {"png 12000 x 9000", png_claiming(12000, 9000)},
      {"jpeg 65000 x 65000", jpeg_claiming(65000, 65000, false)},
      // 90 megapixels pass the pixel limit, but a progressive file keeps all coefficients too.
      {"progressive jpeg 10000 x 9000", jpeg_claiming(10000, 9000, true)},
      {"gif screen", gif},
      {"bmp 30000 x 30000", bmp},
      {"webp 16383 x 16383", webp},
      {"tiff 50000 x 50000", tiff_claiming(50000, 50000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ImageError e = error_of([&] { decode(c.file); });
    EXPECT_EQ(e.kind(), ImageError::Kind::Decode);
    // The kind alone would prove little, because the data no longer fits the header and could fail
    // as corrupt. The wording shows that the size check caused the refusal.
    EXPECT_THAT(e.what(), HasSubstr("too large")) << e.what();
  }
}

// A 32-bit BMP with a 124-byte header whose colour masks are written once more after it, as
// some image editors do, so that the pixels start 16 bytes after the headers.
Bytes bmp_v5_with_repeated_masks(const Image& rgba) {
  const std::uint32_t masks[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  // 14 bytes of file header, 124 of info header and 16 of repeated masks put the pixels at 154.
  // Rows need no padding, since 4-byte pixels are already aligned to 4.
  const std::uint32_t offset = 14 + 124 + 16;
  const std::uint32_t row = rgba.width * 4;
  Bytes b(offset + row * rgba.height, 0);
  b[0] = 'B', b[1] = 'M';
  put_le32(b, 2, static_cast<std::uint32_t>(b.size()));
  put_le32(b, 10, offset);
  put_le32(b, 14, 124);
  put_le32(b, 18, rgba.width);
  put_le32(b, 22, rgba.height);  // rows bottom up
  b[26] = 1;
  b[28] = 32;
  put_le32(b, 30, 3);  // bit fields
  put_le32(b, 34, row * rgba.height);
  for (int i = 0; i < 4; ++i) {
    // The masks belong to the info header at 54. The second copy starts at 138, right behind that
    // header, where a reader ignoring the pixel offset would take it for four pixels.
    put_le32(b, 54 + 4 * i, masks[i]);
    put_le32(b, 138 + 4 * i, masks[i]);
  }
  put_le32(b, 70, 0x73524742);  // sRGB
  for (std::uint32_t y = 0; y < rgba.height; ++y) {
    // The first row in the file is the bottom row of the picture, so the source is read from its
    // last row upwards.
    const std::uint8_t* in = rgba.pixels.data() + rgba.row_bytes() * (rgba.height - 1 - y);
    std::uint8_t* out = &b[offset + row * y];
    for (std::uint32_t x = 0; x < rgba.width; ++x, in += 4, out += 4) {
      // Read as a little-endian number, the red mask 0x00FF0000 selects the third byte, so RGBA is
      // stored as B, G, R, A.
      out[0] = in[2], out[1] = in[1], out[2] = in[0], out[3] = in[3];
    }
  }
  return b;
}

TEST(Decode, BmpPixelsMayStartAfterAGap) {
  const Image rgba = samples::pattern(13, 7, 4);
  const Image rgb = samples::pattern(13, 7, 3);
  Bytes spaced = samples::bmp(rgb);
  // Two bytes are enough to read the offset, as the headers of this small file are short. The
  // filler goes in front of the pixels and the offset field grows by the same 2000, so only a
  // reader that follows the field finds the picture.
  const std::uint32_t offset = spaced[10] | (spaced[11] << 8);
  spaced.insert(spaced.begin() + offset, 2000, 0xAB);  // far beyond any palette
  put_le32(spaced, 10, offset + 2000);
  const struct {
    const char* name;
    Bytes bmp;
    const Image& picture;
  } cases[] = {
      {"124-byte header, masks repeated", bmp_v5_with_repeated_masks(rgba), rgba},
      {"40-byte header, 2000-byte gap", spaced, rgb},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The PNG of the same picture is the reference, so both decoders must agree on size, layout
    // and every byte.
    const OpenedImage from_png = decode(samples::png(c.picture));
    const OpenedImage from_bmp = decode(c.bmp);
    EXPECT_EQ(from_bmp.format, SourceFormat::Bmp);
    EXPECT_EQ(from_bmp.image.width, from_png.image.width);
    EXPECT_EQ(from_bmp.image.height, from_png.image.height);
    EXPECT_EQ(from_bmp.image.channels, from_png.image.channels);
    EXPECT_TRUE(from_bmp.image.pixels == from_png.image.pixels);
  }
}

// A 4-bit grey picture with one transparent grey level, as a converter writes it to BMP: a
// 124-byte header declaring an alpha mask, sixteen grey palette entries whose fourth byte is the
// entry's alpha, rows bottom up. `reserved_alpha` writes 0 in every fourth byte instead, as an
// ordinary palette does.
Bytes grey4_bmp(const Image& grey, int transparent_level, bool reserved_alpha = false) {
  const std::uint32_t offset = 14 + 124 + 16 * 4;
  // Rows are rounded up to whole 32-bit words: 32 pixels take 128 bits, so 16 bytes, while 13
  // pixels take 52 bits and are padded to 8 bytes.
  const std::uint32_t row = (grey.width * 4 + 31) / 32 * 4;
  Bytes b(offset + row * grey.height, 0);
  b[0] = 'B', b[1] = 'M';
  put_le32(b, 2, static_cast<std::uint32_t>(b.size()));
  put_le32(b, 10, offset);
  put_le32(b, 14, 124);
  put_le32(b, 18, grey.width);
  put_le32(b, 22, grey.height);
  b[26] = 1;
  b[28] = 4;
  put_le32(b, 34, row * grey.height);
  put_le32(b, 46, 16);
  const std::uint32_t masks[] = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000};
  for (int i = 0; i < 4; ++i) put_le32(b, 54 + 4 * i, masks[i]);
  put_le32(b, 70, 0x73524742);  // sRGB
  for (int level = 0; level < 16; ++level) {
    std::uint8_t* entry = &b[138 + level * 4];
    // Levels 0 to 15 spread over the full range in steps of 17, so level 15 becomes 255. The same
    // factor is divided out again when the pixels are packed.
    entry[0] = entry[1] = entry[2] = static_cast<std::uint8_t>(level * 17);
    entry[3] = reserved_alpha ? 0 : level == transparent_level ? 0 : 255;
  }
  for (std::uint32_t y = 0; y < grey.height; ++y) {
    const std::uint8_t* in = grey.pixels.data() + grey.row_bytes() * (grey.height - 1 - y);
    for (std::uint32_t x = 0; x < grey.width; ++x) {
      // Two pixels share a byte, the left one in the high half: x = 2 and x = 3 both go to byte 1.
      // OR-ing works because the buffer starts zeroed.
      b[offset + row * y + x / 2] |= static_cast<std::uint8_t>((in[x] / 17) << (x % 2 ? 0 : 4));
    }
  }
  return b;
}

TEST(Decode, FourBitGreyBmpWithTransparencyDecodesAsItsPng) {
  // 32 × 32 like the reference picture: every level of grey, the lightest one transparent.
  Image grey = make_image(32, 32, 1);
  for (std::uint32_t i = 0; i < 32 * 32; ++i) {
    // Levels run along diagonals: x = 1, y = 1 gives level 2, value 34. In the first row, pixel 15
    // has level 15, the transparent one.
    grey.pixels[i] = static_cast<std::uint8_t>(((i % 32 + i / 32) % 16) * 17);
  }
  const Image from_png = to_rgba(decode(samples::png(grey, {.grey4_transparent = 15})).image);
  // Guards the reference itself: if the PNG lost its transparency, two opaque pictures could agree
  // and the test would prove nothing.
  ASSERT_EQ(from_png.pixels[4 * 15 + 3], 0);  // the transparent level is transparent
  const Image from_bmp = to_rgba(decode(grey4_bmp(grey, 15)).image);
  EXPECT_TRUE(from_bmp.pixels == from_png.pixels);

  // Without alpha in the palette the picture is opaque, as before.
  const Image opaque = to_rgba(decode(grey4_bmp(grey, 15, true)).image);
  EXPECT_TRUE(opaque.pixels == to_rgba(Image(grey)).pixels);
}

TEST(Info, ReadsTheHeaderOnly) {
  TempDir dir;
  const struct {
    const char* name;
    Bytes file;
    const char* format;
  } cases[] = {
      {"a.png", samples::png(samples::pattern(31, 17, 4)), "png"},
      {"a.jpg", samples::jpeg(samples::pattern(31, 17, 3)), "jpeg"},
      {"a.gif", samples::gif(samples::pattern(31, 17, 3)), "gif"},
      {"a.webp", samples::webp(samples::pattern(31, 17, 4), {.animated = true}), "webp"},
      {"a.tif", samples::tiff(samples::pattern(31, 17, 3), {.tiled = true}), "tiff"},
      {"a.bmp", samples::bmp(samples::pattern(31, 17, 3)), "bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    samples::write_file(dir / c.name, c.file);
    const ImageInfo facts = info(dir / c.name);
    EXPECT_EQ(facts.width, 31u);
    EXPECT_EQ(facts.height, 17u);
    EXPECT_EQ(facts.format, c.format);
    // The byte count is the size of the file on disk, not of the decoded pixels.
    EXPECT_EQ(facts.bytes, c.file.size());
  }
  // A header that promises a huge picture is reported, not decoded.
  samples::write_file(dir / "huge.png", png_claiming(20000, 15000));
  // At 300 megapixels decode would refuse this picture, but info allocates no pixels and so has no
  // reason to.
  const ImageInfo huge = info(dir / "huge.png");
  EXPECT_EQ(huge.width, 20000u);
  EXPECT_EQ(huge.height, 15000u);

  samples::write_file(dir / "notes.txt", Bytes{'h', 'i'});
  EXPECT_EQ(error_of([&] { info(dir / "notes.txt"); }).kind(), ImageError::Kind::Decode);
}

// Damages one byte per file and expects open and info to agree. The extensions still name the
// right format, so the codec's own header check has to notice the damage.
TEST(Info, RefusesWhatOpenRefuses) {
  TempDir dir;
  const Image picture = samples::pattern(9, 5, 3);
  Bytes png_signature = samples::png(picture);
  png_signature[1] = 'Q';
  Bytes png_checksum = samples::png(picture);
  // The width changes from 9 to 8, still a believable size, so only the checksum reveals the
  // damage.
  png_checksum[19] ^= 1;  // the width, under the IHDR checksum
  Bytes jpeg = samples::jpeg(picture);
  // Turns the start-of-image marker FF D8 into FF D9, the end-of-image marker.
  jpeg[1] = 0xD9;
  Bytes gif = samples::gif(picture);
  gif[0] = 'J';
  Bytes bmp = samples::bmp(picture);
  bmp[1] = 'N';
  const struct {
    const char* name;
    Bytes file;
  } cases[] = {
      {"signature.png", png_signature},
      {"checksum.png", png_checksum},
      {"a.jpg", jpeg},
      {"a.gif", gif},
      {"a.bmp", bmp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    samples::write_file(dir / c.name, c.file);
    EXPECT_EQ(error_of([&] { open(dir / c.name); }).kind(), ImageError::Kind::Decode);
    EXPECT_EQ(error_of([&] { info(dir / c.name); }).kind(), ImageError::Kind::Decode);
  }

  foundation::json::Writer w;
  write_json(w, ImageInfo{3, 2, "png", 99});
  // Compares the exact text, so key order, spacing and numbers written without quotes are all part
  // of the expected output.
  EXPECT_EQ(w.str(), R"({"width":3,"height":2,"format":"png","bytes":99})");
}

}  // namespace
}  // namespace image_tools
