// PNG through libpng, writing into memory. Errors longjmp back into write_rows, which holds
// only plain data.
#include <png.h>

#include <csetjmp>
#include <cstring>
#include <new>
#include <vector>

#include "encoders.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/error.hpp"

namespace image_tools {

namespace {

// The state shared by the callbacks, reached through libpng's error and I/O pointers. It lives in
// write_png, outside the function that a jump leaves.
struct PngOutput {
  std::vector<std::uint8_t>* bytes;
  char message[256];
};

// libpng does not allow an error handler to return, so this ends in a jump. The text is copied
// first, for write_png to throw later; copying at most 255 bytes keeps the final zero set by `{}`.
[[noreturn]] void on_error(png_structp png, png_const_charp text) {
  auto* out = static_cast<PngOutput*>(png_get_error_ptr(png));
  std::strncpy(out->message, text != nullptr ? text : "unknown error", sizeof out->message - 1);
  png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

// A C++ exception must not unwind through libpng's C frames, so a failed allocation becomes a
// png_error. That call waits until the catch block has ended, since a jump out of the block would
// leave the exception unfinished.
void on_write(png_structp png, png_bytep data, std::size_t n) {
  auto* out = static_cast<PngOutput*>(png_get_io_ptr(png));
  bool ok = true;
  try {
    out->bytes->insert(out->bytes->end(), data, data + n);
  } catch (const std::bad_alloc&) {
    ok = false;
  }
  if (!ok) png_error(png, "out of memory");
}

// Has to exist even though it does nothing: given a null flush function, libpng falls back to one
// that treats the I/O pointer as a FILE.
void on_flush(png_structp) {}

// Writes all rows; `row` has room for one output row when the layout must be converted.
bool write_rows(png_structp png, png_infop info, const ImageView* image, int level, int filters,
                std::uint8_t* row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const bool alpha = image->has_alpha();
  png_set_IHDR(png, info, image->width, image->height, 8,
               alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_compression_level(png, level);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, filters);
  png_write_info(png, info);
  for (std::uint32_t y = 0; y < image->height; ++y) {
    const std::uint8_t* src = image->row(y);
    // The header declares only RGB or RGBA, so gray samples are repeated three times, and a second
    // channel is carried over as alpha.
    if (image->channels == 1 || image->channels == 2) {
      for (std::uint32_t x = 0; x < image->width; ++x) {
        if (image->channels == 1) {
          row[3 * x] = row[3 * x + 1] = row[3 * x + 2] = src[x];
        } else {
          row[4 * x] = row[4 * x + 1] = row[4 * x + 2] = src[2 * x];
          row[4 * x + 3] = src[2 * x + 1];
        }
      }
      src = row;
    }
    png_write_row(png, src);
  }
  png_write_end(png, info);
  return true;
}

// Destroys the libpng structs on every way out of write_png, throws included. The info struct is
// passed only once it exists, because its creation can fail after the first one succeeded.
struct PngGuard {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngGuard() { png_destroy_write_struct(&png, info != nullptr ? &info : nullptr); }
};

std::vector<std::uint8_t> write_png(ImageView image, int level, int filters) {
  std::vector<std::uint8_t> bytes;
  PngOutput out{&bytes, {}};
  PngGuard g;
  g.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_error, on_warning);
  if (g.png == nullptr) throw ImageError::encode("out of memory");
  g.info = png_create_info_struct(g.png);
  if (g.info == nullptr) throw ImageError::encode("out of memory");
  png_set_write_fn(g.png, &out, on_write, on_flush);
  // Four bytes per pixel cover both gray layouts: a width of 10 gives 40 bytes, of which a
  // one-channel row uses 30. Other layouts are written straight from the image and need no buffer.
  std::vector<std::uint8_t> row(image.channels <= 2 ? std::size_t{image.width} * 4 : 0);
  if (!write_rows(g.png, g.info, &image, level, filters, row.data()))
    throw ImageError::encode(out.message);
  return bytes;
}

}  // namespace

// Spends time to save bytes: the highest compression level, with libpng free to choose among all
// filters for each row.
std::vector<std::uint8_t> encode_png(ImageView image) {
  return write_png(image, 9, PNG_ALL_FILTERS);
}

// The pixels are as exact as from encode_png; only speed and file size differ.
std::vector<std::uint8_t> encode_png_fast(ImageView rgba) {
  // Trying every filter on every row costs more than the compression itself; the left-neighbour
  // filter alone encodes much faster into a file a little larger.
  return write_png(rgba, 1, PNG_FILTER_SUB);
}

}  // namespace image_tools
