// JPEG through libjpeg-turbo. The library's default error handler ends the process; ours
// longjmps back into the function that called setjmp, which holds only plain data.
#include <cstdio>  // jpeglib.h needs FILE and size_t

#include <jerror.h>
#include <jpeglib.h>

#include <csetjmp>
#include <cstring>
#include <vector>

#include "codec.hpp"
#include "image_tools/error.hpp"
#include "image_tools/rotate.hpp"
#include "jpeg_errors.hpp"

namespace image_tools::detail {

namespace {

// Progressive files can repeat scans without end; real ones have a few dozen.
constexpr int kMaxScans = 500;

void on_message(j_common_ptr cinfo, int level) {
  // Corrupt-data warnings are tolerated as every viewer does, but a file that ends early would
  // be completed with grey: that is a damaged file.
  if (level == -1 && cinfo->err->msg_code == JWRN_JPEG_EOF) jpeg_on_error(cinfo);
}

void on_progress(j_common_ptr cinfo) {
  auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
  if (d->input_scan_number > kMaxScans) {
    auto* err = reinterpret_cast<JpegErrors*>(cinfo->err);
    std::strcpy(err->message, "too many scans in a progressive JPEG");
    std::longjmp(err->jump, 1);
  }
}

bool read_header(jpeg_decompress_struct* cinfo, JpegErrors* err,
                 std::span<const std::uint8_t> bytes) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(cinfo, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(cinfo, TRUE);
  return true;
}

// Decodes into `out` (rows of `out_stride` bytes). CMYK comes through `cmyk_row` and is
// converted to RGB here.
bool read_pixels(jpeg_decompress_struct* cinfo, JpegErrors* err, std::uint8_t* out,
                 std::size_t out_stride, std::uint8_t* cmyk_row) {
  if (setjmp(err->jump)) return false;
  jpeg_start_decompress(cinfo);
  const int components =
      cmyk_row != nullptr ? 4 : static_cast<int>(out_stride / cinfo->image_width);
  if (cinfo->output_width != cinfo->image_width || cinfo->output_height != cinfo->image_height ||
      cinfo->output_components != components) {
    std::strcpy(err->message, "unsupported JPEG layout");
    return false;
  }
  const bool inverted = cinfo->saw_Adobe_marker;
  while (cinfo->output_scanline < cinfo->output_height) {
    std::uint8_t* row = out + out_stride * cinfo->output_scanline;
    JSAMPROW target = cmyk_row != nullptr ? cmyk_row : row;
    if (jpeg_read_scanlines(cinfo, &target, 1) != 1) return false;
    if (cmyk_row != nullptr) {
      for (JDIMENSION x = 0; x < cinfo->output_width; ++x) {
        const std::uint8_t* p = cmyk_row + 4 * x;
        // Adobe files store the inks inverted.
        const unsigned k = inverted ? p[3] : 255u - p[3];
        for (int c = 0; c < 3; ++c) {
          const unsigned v = inverted ? p[c] : 255u - p[c];
          row[3 * x + c] = static_cast<std::uint8_t>((v * k + 127) / 255);
        }
      }
    }
  }
  return true;
}

struct JpegGuard {
  jpeg_decompress_struct* cinfo;
  ~JpegGuard() { jpeg_destroy_decompress(cinfo); }
};

int orientation_of(const jpeg_decompress_struct& cinfo) {
  for (jpeg_saved_marker_ptr m = cinfo.marker_list; m != nullptr; m = m->next) {
    if (m->marker == JPEG_APP0 + 1 && m->data_length >= 6 &&
        std::memcmp(m->data, "Exif\0\0", 6) == 0) {
      return exif_orientation({m->data, m->data_length});
    }
  }
  return 1;
}

}  // namespace

Image decode_jpeg(std::span<const std::uint8_t> bytes, const Limits& limits) {
  jpeg_decompress_struct cinfo;
  JpegErrors err;
  std::memset(&cinfo, 0, sizeof cinfo);
  std::memset(&err, 0, sizeof err);
  cinfo.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpeg_on_error;
  err.pub.emit_message = on_message;
  jpeg_create_decompress(&cinfo);
  JpegGuard guard{&cinfo};
  jpeg_progress_mgr progress;
  std::memset(&progress, 0, sizeof progress);
  progress.progress_monitor = on_progress;
  cinfo.progress = &progress;

  if (!read_header(&cinfo, &err, bytes)) throw ImageError::decode(err.message);

  bool cmyk = false;
  int channels = 3;
  switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
      cinfo.out_color_space = JCS_GRAYSCALE;
      channels = 1;
      break;
    case JCS_CMYK:
    case JCS_YCCK:
      cinfo.out_color_space = JCS_CMYK;
      cmyk = true;
      break;
    default:
      cinfo.out_color_space = JCS_RGB;
      break;
  }
  // A progressive file keeps every coefficient (two bytes each) until the last scan.
  const std::uint64_t pixels = std::uint64_t{cinfo.image_width} * cinfo.image_height;
  const std::uint64_t coefficients =
      cinfo.progressive_mode ? pixels * 2 * static_cast<std::uint64_t>(cinfo.num_components) : 0;
  check_size(limits, cinfo.image_width, cinfo.image_height, static_cast<std::uint64_t>(channels),
             coefficients);
  cinfo.mem->max_memory_to_use = static_cast<long>(limits.max_bytes);
  const int orientation = orientation_of(cinfo);

  Image image = make_image(cinfo.image_width, cinfo.image_height, channels);
  std::vector<std::uint8_t> cmyk_row(cmyk ? std::size_t{cinfo.image_width} * 4 : 0);
  if (!read_pixels(&cinfo, &err, image.pixels.data(), image.row_bytes(),
                   cmyk ? cmyk_row.data() : nullptr)) {
    throw ImageError::decode(err.message[0] != 0 ? err.message : "damaged JPEG data");
  }
  return apply_orientation(std::move(image), orientation);
}

}  // namespace image_tools::detail
