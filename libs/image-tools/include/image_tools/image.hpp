// The decoded image that every operation passes along, and the formats a file can be in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace image_tools {

// 8 bits per channel, rows top to bottom, each row directly after the previous one, alpha not
// premultiplied. `channels` keeps the layout the source had: 1 grey, 2 grey and alpha, 3 RGB,
// 4 RGBA. Deeper sources (16-bit, floating point) are reduced to 8 bits when decoded: every
// output is 8-bit, and nothing in between needs more.
struct Image {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 4;
  std::vector<std::uint8_t> pixels;

  bool has_alpha() const { return channels == 2 || channels == 4; }
  std::size_t row_bytes() const { return std::size_t{width} * static_cast<std::size_t>(channels); }
};

// A width × height image of `channels` channels with every byte 0. The caller has checked the
// size against the decoding limits.
Image make_image(std::uint32_t width, std::uint32_t height, int channels);

// The same picture as 8-bit RGBA (grey spread to the three colours, opaque where there was no
// alpha). Takes the image over; an RGBA image comes back as it is.
Image to_rgba(Image image);

// A borrowed, read-only image of the same layout; lets callers hand over pixels they own (a
// clipboard buffer) without a copy.
struct ImageView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  int channels = 4;
  const std::uint8_t* pixels = nullptr;

  bool has_alpha() const { return channels == 2 || channels == 4; }
  std::size_t row_bytes() const { return std::size_t{width} * static_cast<std::size_t>(channels); }
  const std::uint8_t* row(std::uint32_t y) const { return pixels + row_bytes() * y; }
};

inline ImageView view(const Image& image) {
  return {image.width, image.height, image.channels, image.pixels.data()};
}

// The format a file was recognised as.
enum class SourceFormat { Png, Jpeg, Gif, Webp, Tiff, Bmp };

// "png", "jpeg", "gif", "webp", "tiff", "bmp"; "other" for none.
std::string_view format_name(std::optional<SourceFormat> format);

}  // namespace image_tools
