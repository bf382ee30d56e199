// Baseline JPEG through libjpeg-turbo. Errors longjmp back into write_rows, which holds only
// plain data; the compressed bytes are copied out after the jump or the last row.
#include <cstdio>  // jpeglib.h needs FILE and size_t

#include <jpeglib.h>

#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "encoders.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/error.hpp"
#include "jpeg_errors.hpp"

namespace image_tools {

namespace {

using detail::JpegErrors;

// Takes the place of libjpeg's own handler, which can print warnings to stderr; warnings and trace
// messages are dropped.
void on_message(j_common_ptr, int) {}

// jpeg_mem_dest allocates the buffer with malloc and stores its address and size here, so
// encode_jpeg has to release it with free.
struct JpegOutput {
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
};

bool write_rows(jpeg_compress_struct* cinfo, JpegErrors* err, JpegOutput* out,
                const ImageView* image, int quality, std::uint8_t* row) {
  // A library error comes back here as a second, nonzero return. The row buffer belongs to the
  // caller because a jump would skip its destructor.
  if (setjmp(err->jump)) return false;
  jpeg_mem_dest(cinfo, &out->buffer, &out->size);
  cinfo->image_width = image->width;
  cinfo->image_height = image->height;
  cinfo->input_components = 3;
  cinfo->in_color_space = JCS_RGB;
  // The defaults depend on in_color_space, so that is set first. They include a quality of their
  // own, so jpeg_set_quality has to follow.
  jpeg_set_defaults(cinfo);
  jpeg_set_quality(cinfo, quality, TRUE);
  jpeg_start_compress(cinfo, TRUE);
  const int c = image->channels;
  while (cinfo->next_scanline < cinfo->image_height) {
    const std::uint8_t* src = image->row(cinfo->next_scanline);
    // The library's row type is not const, but it only reads the samples, so three-channel rows go
    // in without a copy.
    JSAMPROW target = const_cast<JSAMPROW>(src);
    if (c != 3) {
      for (std::uint32_t x = 0; x < image->width; ++x) {
        std::uint8_t* d = row + 3 * x;
        const std::uint8_t* s = src + static_cast<std::size_t>(c) * x;
        switch (c) {
          case 1:
            d[0] = d[1] = d[2] = s[0];
            break;
          case 2:
            d[0] = d[1] = d[2] = on_white(s[0], s[1]);
            break;
          default:
            // JPEG stores no alpha, so each color sample is combined with the pixel's alpha before
            // it is written.
            d[0] = on_white(s[0], s[3]);
            d[1] = on_white(s[1], s[3]);
            d[2] = on_white(s[2], s[3]);
            break;
        }
      }
      target = row;
    }
    jpeg_write_scanlines(cinfo, &target, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

std::vector<std::uint8_t> encode_jpeg(ImageView image, std::uint8_t quality) {
  jpeg_compress_struct cinfo;
  JpegErrors err;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&err, 0, sizeof err);
  // jpeg_std_error fills in the default handlers, so the two replacements must come after it.
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = detail::jpeg_on_error;
  err.pub.emit_message = on_message;
  jpeg_create_compress(&cinfo);
  JpegOutput out;
  std::vector<std::uint8_t> row(std::size_t{image.width} * 3);
  const bool ok = write_rows(&cinfo, &err, &out, &image, quality, row.data());
  // Releases the library's working memory but not the output buffer, which is still needed for the
  // copy below.
  jpeg_destroy_compress(&cinfo);
  struct Free {
    unsigned char* p;
    ~Free() { std::free(p); }
  } release{out.buffer};
  if (!ok) throw ImageError::encode(err.message);
  return std::vector<std::uint8_t>(out.buffer, out.buffer + out.size);
}

}  // namespace image_tools
