// TIFF through libtiff: the first page, any layout libtiff's RGBA interface reads (strips or
// tiles, 1 to 16 bits, palette, grey, RGB, CMYK, YCbCr, with or without alpha).
//
// libtiff's messages are caught per file (its re-entrant handlers) and become the error text;
// none reach standard error.
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <exception>
#include <mutex>

#include "codec.hpp"
#include "image_tools/error.hpp"
#include "image_tools/rotate.hpp"

namespace image_tools::detail {

namespace {

struct TiffInput {
  const Source* source = nullptr;
  std::uint64_t pos = 0;
  std::exception_ptr failure;  // an I/O error of the source, rethrown after libtiff returns
  char message[512] = {};
};

tmsize_t on_read(thandle_t handle, void* buf, tmsize_t n) {
  auto* in = static_cast<TiffInput*>(handle);
  if (n < 0) return -1;
  try {
    const std::size_t got = in->source->read_at(in->pos, buf, static_cast<std::size_t>(n));
    in->pos += got;
    return static_cast<tmsize_t>(got);
  } catch (...) {
    in->failure = std::current_exception();
    return -1;
  }
}

tmsize_t on_write(thandle_t, void*, tmsize_t) {
  return -1;
}

toff_t on_seek(thandle_t handle, toff_t offset, int whence) {
  auto* in = static_cast<TiffInput*>(handle);
  std::uint64_t base = 0;
  if (whence == SEEK_CUR) base = in->pos;
  if (whence == SEEK_END) base = in->source->size();
  in->pos = base + offset;
  return in->pos;
}

int on_close(thandle_t) {
  return 0;
}
toff_t on_size(thandle_t handle) {
  return static_cast<TiffInput*>(handle)->source->size();
}
int on_map(thandle_t, void**, toff_t*) {
  return 0;
}
void on_unmap(thandle_t, void*, toff_t) {}

int on_error(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* in = static_cast<TiffInput*>(user);
  if (in->message[0] == 0) {  // the first message names the cause
    int n = 0;
    if (module != nullptr && module[0] != 0) {
      n = std::snprintf(in->message, sizeof in->message, "%s: ", module);
      if (n < 0 || static_cast<std::size_t>(n) >= sizeof in->message) n = 0;
    }
    std::vsnprintf(in->message + n, sizeof in->message - static_cast<std::size_t>(n), fmt, ap);
  }
  return 1;  // handled: libtiff's global handlers stay silent
}

int on_warning(TIFF*, void*, const char*, const char*, va_list) {
  return 1;
}

struct TiffCloser {
  TIFF* tif;
  ~TiffCloser() {
    if (tif != nullptr) TIFFClose(tif);
  }
};

TIFF* open_tiff(TiffInput& in, const Limits& limits) {
  // Messages from paths that do not know their file would still go to the global handlers.
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
  });
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (options == nullptr) throw ImageError::decode("out of memory");
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(limits.max_bytes));
  TIFFOpenOptionsSetErrorHandlerExtR(options, on_error, &in);
  TIFFOpenOptionsSetWarningHandlerExtR(options, on_warning, &in);
  TIFF* tif = TIFFClientOpenExt("image", "rm", &in, on_read, on_write, on_seek, on_close, on_size,
                                on_map, on_unmap, options);
  TIFFOpenOptionsFree(options);
  if (in.failure) {
    if (tif != nullptr) TIFFClose(tif);
    std::rethrow_exception(in.failure);
  }
  if (tif == nullptr) {
    throw ImageError::decode(in.message[0] != 0 ? in.message : "not a readable TIFF file");
  }
  return tif;
}

Header header_of(TIFF* tif, const TiffInput& in) {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t orientation = ORIENTATION_TOPLEFT;
  if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) ||
      !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height) || width == 0 || height == 0) {
    throw ImageError::decode(in.message[0] != 0 ? in.message : "the TIFF has no image size");
  }
  TIFFGetFieldDefaulted(tif, TIFFTAG_ORIENTATION, &orientation);
  return {width, height, orientation >= 1 && orientation <= 8 ? orientation : 1};
}

struct RgbaEnd {
  TIFFRGBAImage* img;
  ~RgbaEnd() { TIFFRGBAImageEnd(img); }
};

}  // namespace

Header tiff_header(const Source& source) {
  TiffInput in;
  in.source = &source;
  Limits limits;
  TiffCloser closer{open_tiff(in, limits)};
  return header_of(closer.tif, in);
}

Image decode_tiff(std::span<const std::uint8_t> bytes, const Limits& limits) {
  MemorySource source(bytes);
  TiffInput in;
  in.source = &source;
  TiffCloser closer{open_tiff(in, limits)};
  TIFF* tif = closer.tif;
  const Header h = header_of(tif, in);
  check_size(limits, h.width, h.height, 4);

  char text[1024] = {};
  if (!TIFFRGBAImageOK(tif, text)) throw ImageError::decode(text);
  TIFFRGBAImage img;
  std::memset(&img, 0, sizeof img);
  // Stop at the first damaged strip or tile rather than leave part of the picture blank.
  if (!TIFFRGBAImageBegin(&img, tif, 1, text)) throw ImageError::decode(text);
  RgbaEnd end{&img};
  // Rows as stored, top first; the orientation is applied below like every other format's.
  img.req_orientation = ORIENTATION_TOPLEFT;
  img.orientation = ORIENTATION_TOPLEFT;
  const bool alpha = img.alpha != 0;

  Image image = make_image(h.width, h.height, 4);
  auto* raster = reinterpret_cast<std::uint32_t*>(image.pixels.data());
  if (!TIFFRGBAImageGet(&img, raster, h.width, h.height)) {
    throw ImageError::decode(in.message[0] != 0 ? in.message : "damaged TIFF image data");
  }
  // The raster holds packed words with red in the low byte and colours premultiplied by alpha.
  const std::size_t n = std::size_t{h.width} * h.height;
  std::uint8_t* out = image.pixels.data();
  for (std::size_t i = 0; i < n; ++i) {
    std::uint32_t word;
    std::memcpy(&word, out + 4 * i, 4);
    const std::uint8_t r = TIFFGetR(word), g = TIFFGetG(word), b = TIFFGetB(word);
    const std::uint8_t a = TIFFGetA(word);
    if (!alpha) {
      std::uint8_t* p = out + 3 * i;  // compacting in place: never ahead of the reading
      p[0] = r;
      p[1] = g;
      p[2] = b;
      continue;
    }
    std::uint8_t* p = out + 4 * i;
    auto straight = [a](unsigned c) {
      if (a == 0) return std::uint8_t{0};
      const unsigned v = (c * 255u + a / 2u) / a;
      return static_cast<std::uint8_t>(v > 255u ? 255u : v);
    };
    p[0] = straight(r);
    p[1] = straight(g);
    p[2] = straight(b);
    p[3] = a;
  }
  if (!alpha) {
    image.channels = 3;
    image.pixels.resize(n * 3);
    image.pixels.shrink_to_fit();
  }
  return apply_orientation(std::move(image), h.orientation);
}

}  // namespace image_tools::detail
