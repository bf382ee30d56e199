// PNG through libpng. libpng reports errors by longjmp; the two functions that call setjmp
// hold nothing that needs a destructor, so the jump skips no C++ clean-up.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "codec.hpp"
#include "image_tools/error.hpp"
#include "image_tools/rotate.hpp"

namespace image_tools::detail {

namespace {

struct PngContext {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
  char message[256];
};

[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  auto* ctx = static_cast<PngContext*>(png_get_error_ptr(png));
  std::strncpy(ctx->message, text != nullptr ? text : "unknown error", sizeof ctx->message - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

void on_read(png_structp png, png_bytep out, std::size_t n) {
  auto* ctx = static_cast<PngContext*>(png_get_io_ptr(png));
  if (n > ctx->size - ctx->pos) png_error(png, "unexpected end of the file");
  std::memcpy(out, ctx->data + ctx->pos, n);
  ctx->pos += n;
}

// Reads the header and sets the conversions to 8 bits per channel with tRNS as alpha.
bool read_header(png_structp png, png_infop info) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_info(png, info);
  png_set_expand(png);
  if (png_get_bit_depth(png, info) == 16) png_set_scale_16(png);
  png_set_interlace_handling(png);
  png_read_update_info(png, info);
  return true;
}

bool read_rows(png_structp png, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_image(png, rows);
  return true;
}

bool read_row(png_structp png, png_bytep row) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_read_row(png, row, nullptr);
  return true;
}

struct PngGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngGuard() { png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr); }
};

}  // namespace

Image decode_png(std::span<const std::uint8_t> bytes, const Limits& limits) {
  PngContext ctx{bytes.data(), bytes.size(), 0, {}};
  PngGuard g;
  g.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &ctx, on_error, on_warning);
  if (g.png == nullptr) throw ImageError::decode("out of memory");
  g.info = png_create_info_struct(g.png);
  if (g.info == nullptr) throw ImageError::decode("out of memory");
  png_set_read_fn(g.png, &ctx, on_read);
  if (!read_header(g.png, g.info)) throw ImageError::decode(ctx.message);

  const std::uint32_t width = png_get_image_width(g.png, g.info);
  const std::uint32_t height = png_get_image_height(g.png, g.info);
  const int channels = png_get_channels(g.png, g.info);
  if (channels < 1 || channels > 4) throw ImageError::decode("unsupported PNG layout");
  check_size(limits, width, height, static_cast<std::uint64_t>(channels),
             std::uint64_t{height} * sizeof(png_bytep));
  if (png_get_rowbytes(g.png, g.info) != std::size_t{width} * channels) {
    throw ImageError::decode("unsupported PNG layout");
  }

  int orientation = 1;
  png_uint_32 exif_size = 0;
  png_bytep exif = nullptr;
  if (png_get_eXIf_1(g.png, g.info, &exif_size, &exif) != 0 && exif != nullptr) {
    orientation = exif_orientation({exif, exif_size});
  }

  Image image;
  image.width = width;
  image.height = height;
  image.channels = channels;
  const std::size_t row_bytes = image.row_bytes();
  if (png_get_interlace_type(g.png, g.info) != PNG_INTERLACE_NONE) {
    // Every pass touches rows all over the picture: it is held whole from the start.
    image.pixels.resize(row_bytes * height);
    std::vector<png_bytep> rows(height);
    for (std::uint32_t y = 0; y < height; ++y) rows[y] = image.pixels.data() + row_bytes * y;
    if (!read_rows(g.png, rows.data())) throw ImageError::decode(ctx.message);
  } else {
    // Rows are taken into memory as they are read: the space is reserved, not filled, so a
    // file cut short costs what it held, not what its header declared.
    image.pixels.reserve(row_bytes * height);
    for (std::uint32_t y = 0; y < height; ++y) {
      image.pixels.resize(image.pixels.size() + row_bytes);
      if (!read_row(g.png, image.pixels.data() + row_bytes * y))
        throw ImageError::decode(ctx.message);
    }
  }
  return apply_orientation(std::move(image), orientation);
}

}  // namespace image_tools::detail
