// Images made in code for the tests, the fuzz targets and the benchmark: every format and the
// layouts the decoders must handle, written through the codec libraries themselves (or by hand
// for BMP). Failures throw std::runtime_error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "image_tools/image.hpp"

namespace image_tools::samples {

using Bytes = std::vector<std::uint8_t>;

// A picture whose every pixel differs from its neighbours in a known way: red follows x, green
// follows y, blue is a checker of 8-pixel squares; alpha (when there is a channel for it) falls
// from 255 on the left to 0 on the right. Grey layouts take the red value.
Image pattern(std::uint32_t width, std::uint32_t height, int channels);

// Photo-like content (smooth light, edges and some grain) for sizes and speeds that look like
// real photographs. Deterministic for a seed.
Image photo(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed = 1);

// An EXIF block ("Exif\0\0" and a TIFF structure) holding only the orientation tag.
Bytes exif(int orientation, bool big_endian = false);

struct PngOptions {
  int bit_depth = 8;        // 8 or 16
  bool interlaced = false;  // Adam7
  bool palette = false;     // 6×6×6 colour cube, alpha below 128 transparent via tRNS
  // From 0: a one-channel image as 4-bit grey (each value / 17), the grey level given here
  // transparent via tRNS.
  int grey4_transparent = -1;
  Bytes exif = {};  // eXIf chunk contents, none when empty
};
Bytes png(const Image& image, const PngOptions& options = {});

struct JpegOptions {
  int quality = 90;
  bool progressive = false;
  bool cmyk = false;  // Adobe-style inverted CMYK
  Bytes exif = {};    // APP1 contents, none when empty
};
Bytes jpeg(const Image& image, const JpegOptions& options = {});

struct GifOptions {
  bool interlaced = false;
  bool transparent = false;        // pixels with alpha below 128 use the transparent index
  std::uint32_t screen_width = 0;  // 0: the image's size
  std::uint32_t screen_height = 0;
  std::uint32_t left = 0;
  std::uint32_t top = 0;
  int frames = 1;  // later frames are the image inverted
};
Bytes gif(const Image& image, const GifOptions& options = {});

struct WebpOptions {
  int quality = 80;       // 100: lossless
  bool animated = false;  // two frames, the second inverted
  Bytes exif = {};
};
Bytes webp(const Image& image, const WebpOptions& options = {});

struct TiffOptions {
  int bits = 8;  // 8 or 16
  bool cmyk = false;
  bool tiled = false;
  bool associated_alpha = false;  // for images with alpha: premultiplied when true
  int compression = 1;            // COMPRESSION_NONE; 5 LZW, 8 deflate, 32773 PackBits
  int orientation = 1;
};
Bytes tiff(const Image& image, const TiffOptions& options = {});

struct BmpOptions {
  int bits = 24;  // 8 (grey palette), 24 or 32 (with an alpha bit field)
  bool top_down = false;
};
Bytes bmp(const Image& image, const BmpOptions& options = {});

// A named, valid file of each kind above, for fuzzing seeds.
struct Sample {
  std::string name;
  Bytes bytes;
};
std::vector<Sample> all_kinds();

// Writes bytes to a file; throws on failure.
void write_file(const std::string& path, const Bytes& bytes);

}  // namespace image_tools::samples
