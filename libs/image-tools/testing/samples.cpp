/*
 * Makes test pictures and encodes them in memory as PNG, JPEG, GIF, WebP, TIFF and BMP, with
 * options for less common variants. An Image from pattern or photo goes to one of the encoders,
 * which hand back Bytes; exif builds a metadata block that can be passed along to the PNG, JPEG
 * and WebP ones. The C libraries write through small callbacks into a growing buffer, and their
 * reported errors become std::runtime_error. all_kinds collects one named sample per variant, and
 * write_file puts bytes on disk.
 */
#include "samples.hpp"

#include <cstdio>  // jpeglib.h needs FILE and size_t

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <algorithm>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

#include "image_tools/encode.hpp"

namespace image_tools::samples {

namespace {

// No bounds check: x, y and c must lie within the image and its channel count.
std::uint8_t channel(const Image& im, std::uint32_t x, std::uint32_t y, int c) {
  return im.pixels[im.row_bytes() * y + static_cast<std::size_t>(im.channels) * x +
                   static_cast<std::size_t>(c)];
}

// RGBA of pixel (x, y) whatever the layout.
void rgba_at(const Image& im, std::uint32_t x, std::uint32_t y, std::uint8_t out[4]) {
  switch (im.channels) {
    case 1:
      out[0] = out[1] = out[2] = channel(im, x, y, 0);
      out[3] = 255;
      break;
    case 2:
      out[0] = out[1] = out[2] = channel(im, x, y, 0);
      out[3] = channel(im, x, y, 1);
      break;
    case 3:
      for (int c = 0; c < 3; ++c) out[c] = channel(im, x, y, c);
      out[3] = 255;
      break;
    default:
      for (int c = 0; c < 4; ++c) out[c] = channel(im, x, y, c);
      break;
  }
}

// Maps a colour to a 6 × 6 × 6 cube, rounding each channel to a level from 0 to 5 and ignoring
// alpha. For (200, 100, 0) the levels are 4, 2 and 0, so the index is 4 × 36 + 2 × 6 + 0 = 156.
// Results stay within 0 to 215, which leaves 216 for PNG and 255 for GIF to use as the transparent
// entry.
std::uint8_t cube_index(const std::uint8_t p[4]) {
  auto level = [](std::uint8_t v) { return (v * 5 + 127) / 255; };
  return static_cast<std::uint8_t>(level(p[0]) * 36 + level(p[1]) * 6 + level(p[2]));
}

// The way back from cube_index: levels 0 to 5 become 0, 51, 102, 153, 204 and 255.
std::uint8_t cube_value(int level) {
  return static_cast<std::uint8_t>(level * 51);
}

// Low byte first, so 0x1234 is stored as 34 12; bits above the sixteenth are dropped.
void put16le(Bytes& b, unsigned v) {
  b.push_back(static_cast<std::uint8_t>(v));
  b.push_back(static_cast<std::uint8_t>(v >> 8));
}
void put32le(Bytes& b, std::uint32_t v) {
  put16le(b, v & 0xFFFF);
  put16le(b, v >> 16);
}

// ---- PNG ----

struct PngSink {
  // Not owned: the buffer must outlive the libpng struct that writes to it.
  Bytes* out;
};

void png_sink(png_structp png, png_bytep data, std::size_t n) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  sink->out->insert(sink->out->end(), data, data + n);
}
// The sink holds nothing back, so there is nothing to flush.
void png_no_flush(png_structp) {}

// libpng reports errors with longjmp, which lands at the setjmp here and returns false. The
// function has no locals with destructors that the jump could skip; buffers and libpng structs
// belong to the caller, who also destroys them.
bool png_write_all(png_structp png, png_infop info, png_bytepp rows) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_write_info(png, info);
  if (png_get_bit_depth(png, info) == 16) png_set_swap(png);  // rows hold little-endian words
  png_write_image(png, rows);
  png_write_end(png, info);
  return true;
}

// ---- JPEG ----

struct JpegFail {
  // Must stay the first member: libjpeg hands back a pointer to it, and jpeg_fail casts that
  // pointer to the whole struct.
  jpeg_error_mgr pub;
  std::jmp_buf jump;
};

// Replaces libjpeg's default handler, which would exit the process. libjpeg does not expect
// error_exit to return, so it jumps back into jpeg_write_all.
[[noreturn]] void jpeg_fail(j_common_ptr c) {
  std::longjmp(reinterpret_cast<JpegFail*>(c->err)->jump, 1);
}

// Takes plain pointers and a row buffer owned by the caller, for the same reason as png_write_all:
// a longjmp must not skip a destructor. The row needs room for four bytes per pixel, the CMYK
// case.
bool jpeg_write_all(jpeg_compress_struct* c, JpegFail* err, unsigned char** buf,
                    unsigned long* size, const Image* im, const JpegOptions* o, std::uint8_t* row) {
  if (setjmp(err->jump)) return false;
  jpeg_mem_dest(c, buf, size);
  c->image_width = im->width;
  c->image_height = im->height;
  // One or two channels become a grey JPEG unless CMYK is asked for. Alpha is dropped in each
  // case, as none of the three layouts stores it.
  const bool grey = im->channels <= 2 && !o->cmyk;
  c->input_components = o->cmyk ? 4 : (grey ? 1 : 3);
  c->in_color_space = o->cmyk ? JCS_CMYK : (grey ? JCS_GRAYSCALE : JCS_RGB);
  jpeg_set_defaults(c);
  jpeg_set_quality(c, o->quality, TRUE);
  if (o->progressive) jpeg_simple_progression(c);
  jpeg_start_compress(c, TRUE);
  if (!o->exif.empty()) {
    // Exif lives in APP1. Markers must come after jpeg_start_compress and before the first
    // scanline.
    jpeg_write_marker(c, JPEG_APP0 + 1, o->exif.data(), static_cast<unsigned>(o->exif.size()));
  }
  // jpeg_write_scanlines advances next_scanline, so the loop has no counter of its own.
  while (c->next_scanline < c->image_height) {
    const std::uint32_t y = c->next_scanline;
    for (std::uint32_t x = 0; x < im->width; ++x) {
      std::uint8_t p[4];
      rgba_at(*im, x, y, p);
      if (o->cmyk) {  // inverted inks: what the Adobe marker announces
        // With inverted inks 255 means no ink, so red, green and blue serve directly as cyan,
        // magenta and yellow, and a black channel of 255 adds nothing.
        row[4 * x] = p[0];
        row[4 * x + 1] = p[1];
        row[4 * x + 2] = p[2];
        row[4 * x + 3] = 255;
      } else if (grey) {
        row[x] = p[0];
      } else {
        std::memcpy(row + 3 * x, p, 3);
      }
    }
    JSAMPROW r = row;
    jpeg_write_scanlines(c, &r, 1);
  }
  jpeg_finish_compress(c);
  return true;
}

// ---- GIF ----

int gif_sink(GifFileType* gif, const GifByteType* data, int n) {
  // The pointer given to EGifOpen. Returning n tells giflib that the whole block was taken; a
  // smaller number would count as a write error.
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + n);
  return n;
}

void check_gif(int status, const char* what) {
  if (status == GIF_ERROR) throw std::runtime_error(std::string("gif sample: ") + what);
}

// ---- TIFF ----

struct TiffSink {
  // A file in memory with a position. libtiff goes back to fill in offsets it learns later, so a
  // buffer that can only be appended to would not do.
  Bytes bytes;
  std::uint64_t pos = 0;
};

tmsize_t tiff_read(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  // Zero at or past the end, so a read there returns 0 bytes instead of running over the buffer.
  const std::uint64_t avail = s->pos < s->bytes.size() ? s->bytes.size() - s->pos : 0;
  const auto count =
      static_cast<std::size_t>(std::min<std::uint64_t>(avail, static_cast<std::uint64_t>(n)));
  std::memcpy(buf, s->bytes.data() + s->pos, count);
  s->pos += count;
  return static_cast<tmsize_t>(count);
}
tmsize_t tiff_write(thandle_t h, void* buf, tmsize_t n) {
  auto* s = static_cast<TiffSink*>(h);
  const auto count = static_cast<std::size_t>(n);
  // Grows only when the write passes the end; earlier bytes are overwritten in place. A gap left
  // by seeking past the end is filled with zeros.
  if (s->pos + count > s->bytes.size()) s->bytes.resize(s->pos + count);
  std::memcpy(s->bytes.data() + s->pos, buf, count);
  s->pos += count;
  return n;
}
toff_t tiff_seek(thandle_t h, toff_t off, int whence) {
  auto* s = static_cast<TiffSink*>(h);
  // SEEK_SET falls through to base 0. The offset is unsigned, and a negative one still works
  // because the addition wraps around.
  std::uint64_t base = whence == SEEK_CUR ? s->pos : (whence == SEEK_END ? s->bytes.size() : 0);
  s->pos = base + off;
  return s->pos;
}
// Nothing to release: the sink belongs to tiff(), which takes the bytes out after closing.
int tiff_close(thandle_t) {
  return 0;
}
toff_t tiff_size(thandle_t h) {
  return static_cast<TiffSink*>(h)->bytes.size();
}
// Returning 0 says that mapping is not available, so libtiff uses the read callback.
int tiff_map(thandle_t, void**, toff_t*) {
  return 0;
}
void tiff_unmap(thandle_t, void*, toff_t) {}

}  // namespace

// Red rises from left to right, green from top to bottom, and blue is a checkerboard of 8-pixel
// squares, so a turned or mirrored picture can be told from the original. Alpha runs against red:
// opaque on the left, transparent on the right. Grey layouts use the red ramp.
Image pattern(std::uint32_t width, std::uint32_t height, int channels) {
  Image im = make_image(width, height, channels);
  for (std::uint32_t y = 0; y < height; ++y) {
    for (std::uint32_t x = 0; x < width; ++x) {
      // Dividing by width - 1 makes the last column reach 255: for width 37, x = 18 gives 127 and
      // x = 36 gives 255. A side of 1 gets 0 instead of a division by zero.
      const auto r = static_cast<std::uint8_t>(width > 1 ? x * 255 / (width - 1) : 0);
      const auto g = static_cast<std::uint8_t>(height > 1 ? y * 255 / (height - 1) : 0);
      const std::uint8_t b = ((x / 8) + (y / 8)) % 2 ? 255 : 0;
      const auto a = static_cast<std::uint8_t>(255 - r);
      std::uint8_t* p =
          im.pixels.data() + im.row_bytes() * y + static_cast<std::size_t>(channels) * x;
      switch (channels) {
        case 1:
          p[0] = r;
          break;
        case 2:
          p[0] = r;
          p[1] = a;
          break;
        case 3:
          p[0] = r, p[1] = g, p[2] = b;
          break;
        default:
          p[0] = r, p[1] = g, p[2] = b, p[3] = a;
          break;
      }
    }
  }
  return im;
}

// Imitates a photograph with smooth gradients, a few hard edges and light noise. The noise comes
// from a generator started from the seed alone, so equal arguments give equal pixels.
Image photo(std::uint32_t width, std::uint32_t height, int channels, std::uint32_t seed) {
  Image im = make_image(width, height, channels);
  // The added 1 gives seed 0 a usable state; a xorshift generator that holds zero stays at zero.
  std::uint32_t state = seed * 2654435761u + 1;
  auto noise = [&state] {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    // Grain between -4 and 4.
    return static_cast<int>(state % 9) - 4;
  };
  for (std::uint32_t y = 0; y < height; ++y) {
    std::uint8_t* p = im.pixels.data() + im.row_bytes() * y;
    const double fy = static_cast<double>(y) / height;
    for (std::uint32_t x = 0; x < width; ++x, p += channels) {
      const double fx = static_cast<double>(x) / width;
      // Light falling across the frame, a darker disc and some stripes, plus grain.
      const double dx = fx - 0.6, dy = fy - 0.4;
      // Radius 0.2 measured in fractions of the frame, so the disc is an ellipse unless the
      // picture is square.
      const bool disc = dx * dx + dy * dy < 0.04;
      // Stripes 37 pixels wide, repeating every 185 pixels, in the lowest three tenths of the
      // picture.
      const bool stripe = ((x / 37) % 5) == 0 && fy > 0.7;
      int r = static_cast<int>(60 + 150 * fx) - (disc ? 50 : 0) + (stripe ? 40 : 0);
      int g = static_cast<int>(80 + 120 * (1 - fy)) - (disc ? 30 : 0);
      int b = static_cast<int>(120 + 100 * fy * fx) + (stripe ? 60 : 0);
      // Drawn once per pixel and added to each colour, so the grain has no tint and does not
      // depend on the channel count.
      const int n = noise();
      // Needed for blue above all: 120 + 100 + 60 can come close to 280 before the grain is added.
      auto clamp = [](int v) { return static_cast<std::uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); };
      switch (channels) {
        case 1:
          p[0] = clamp(r + n);
          break;
        case 2:
          p[0] = clamp(r + n);
          p[1] = disc ? 128 : 255;
          break;
        case 3:
          p[0] = clamp(r + n), p[1] = clamp(g + n), p[2] = clamp(b + n);
          break;
        default:
          p[0] = clamp(r + n), p[1] = clamp(g + n), p[2] = clamp(b + n);
          p[3] = disc ? 128 : 255;
          break;
      }
    }
  }
  return im;
}

// Builds the payload of a JPEG APP1 segment: the six-byte Exif prefix and then a small TIFF
// structure, 44 bytes in all. The orientation is stored unchecked, so values outside 1 to 8 can be
// produced too.
Bytes exif(int orientation, bool big_endian) {
  Bytes b = {'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](unsigned v) {
    if (big_endian) {
      b.push_back(static_cast<std::uint8_t>(v >> 8));
      b.push_back(static_cast<std::uint8_t>(v));
    } else {
      put16le(b, v);
    }
  };
  auto u32 = [&](std::uint32_t v) {
    if (big_endian) {
      u16(v >> 16);
      u16(v & 0xFFFF);
    } else {
      put32le(b, v);
    }
  };
  // The byte-order mark, "II" for little-endian and "MM" for big-endian. Offsets inside the
  // structure count from here, not from the Exif prefix.
  b.push_back(big_endian ? 'M' : 'I');
  b.push_back(big_endian ? 'M' : 'I');
  u16(42);
  u32(8);       // first directory right after the header
  u16(2);       // two entries: something else, then the orientation
  u16(0x010F);  // Make, ASCII, 4 bytes inline
  u16(2);
  u32(4);
  // Text goes in byte by byte, so it is the same in both byte orders.
  b.insert(b.end(), {'V', 'X', 'L', 0});
  // Orientation: type 3 is a 16-bit number, count 1. The value fills the first half of the
  // four-byte field, and the zero after it pads the rest; writing it with u32 would put it in the
  // wrong half for big-endian.
  u16(0x0112);
  u16(3);
  u32(1);
  u16(static_cast<unsigned>(orientation));
  u16(0);
  u32(0);  // no next directory
  return b;
}

// Writes one of three forms: 4-bit grey with a transparent level, an 8-bit palette, or the image's
// own channels at the requested depth.
Bytes png(const Image& im, const PngOptions& o) {
  Bytes out;
  PngSink sink{&out};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(png, &sink, png_sink, png_no_flush);
  int type = PNG_COLOR_TYPE_RGB;
  int channels = 3;
  switch (im.channels) {
    case 1:
      type = PNG_COLOR_TYPE_GRAY, channels = 1;
      break;
    case 2:
      type = PNG_COLOR_TYPE_GRAY_ALPHA, channels = 2;
      break;
    case 4:
      type = PNG_COLOR_TYPE_RGB_ALPHA, channels = 4;
      break;
    default:
      break;
  }
  // This branch takes precedence and returns on its own: palette, bit depth, interlacing and Exif
  // have no effect here, and only the first channel is read.
  if (o.grey4_transparent >= 0) {
    png_set_IHDR(png, info, im.width, im.height, 4, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_color_16 transparent{};
    // A level on the 4-bit scale from 0 to 15, not an 8-bit grey.
    transparent.gray = static_cast<png_uint_16>(o.grey4_transparent);
    png_set_tRNS(png, info, nullptr, 0, &transparent);
    // Two pixels share a byte, rounded up: 37 pixels need 19 bytes.
    const std::size_t stride = (std::size_t{im.width} + 1) / 2;
    Bytes data(stride * im.height, 0);
    std::vector<png_bytep> rows(im.height);
    for (std::uint32_t y = 0; y < im.height; ++y) {
      rows[y] = data.data() + stride * y;
      for (std::uint32_t x = 0; x < im.width; ++x) {
        // 255 / 17 = 15, so 0 to 255 maps onto 0 to 15, rounding down.
        const int level = channel(im, x, y, 0) / 17;
        // The left pixel of a pair goes into the high four bits. The bits are or-ed in, so the
        // buffer has to start at zero.
        rows[y][x / 2] |= static_cast<png_byte>(x % 2 == 0 ? level << 4 : level);
      }
    }
    const bool ok = png_write_all(png, info, rows.data());
    // Destroyed before the result is checked, so the structs are freed on failure as well.
    png_destroy_write_struct(&png, &info);
    if (!ok) throw std::runtime_error("png sample failed");
    return out;
  }
  const int depth = o.palette ? 8 : o.bit_depth;
  // Replaces the type chosen from the channels; each pixel is now a single index.
  if (o.palette) type = PNG_COLOR_TYPE_PALETTE, channels = 1;
  png_set_IHDR(png, info, im.width, im.height, depth, type,
               o.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color palette[217];
  png_byte trans[217];
  if (o.palette) {
    for (int i = 0; i < 216; ++i) {
      palette[i] = {cube_value(i / 36), cube_value((i / 6) % 6), cube_value(i % 6)};
      trans[i] = 255;
    }
    // One more entry after the 216 cube colours, the only one that is fully transparent.
    palette[216] = {0, 0, 0};
    trans[216] = 0;
    png_set_PLTE(png, info, palette, 217);
    png_set_tRNS(png, info, trans, 217, nullptr);
  }
  if (!o.exif.empty()) {
    // eXIf holds the TIFF structure without the "Exif\0\0" of JPEG's APP1.
    const std::size_t skip = o.exif.size() > 6 && o.exif[0] == 'E' ? 6 : 0;
    // The offset of 6 applies only to data starting with 'E'; a bare TIFF structure starts with
    // 'I' or 'M' and is passed whole.
    png_set_eXIf_1(png, info, static_cast<png_uint_32>(o.exif.size() - skip),
                   const_cast<png_bytep>(o.exif.data() + skip));
  }
  const std::size_t bytes_per_sample = depth == 16 ? 2 : 1;
  const std::size_t stride = std::size_t{im.width} * channels * bytes_per_sample;
  Bytes data(stride * im.height);
  std::vector<png_bytep> rows(im.height);
  for (std::uint32_t y = 0; y < im.height; ++y) {
    rows[y] = data.data() + stride * y;
    for (std::uint32_t x = 0; x < im.width; ++x) {
      std::uint8_t p[4];
      rgba_at(im, x, y, p);
      if (o.palette) {
        // Alpha is reduced to on or off: below 128 the pixel takes the transparent entry,
        // otherwise the nearest cube colour at full opacity.
        rows[y][x] = p[3] < 128 ? 216 : cube_index(p);
        continue;
      }
      for (int c = 0; c < channels; ++c) {
        const std::uint8_t v = channel(im, x, y, c);
        if (depth == 16) {
          // Both bytes are the same, so 0xAB becomes 0xABAB, and 255 becomes 65535.
          rows[y][(std::size_t{x} * channels + c) * 2] = v;  // little-endian v × 257
          rows[y][(std::size_t{x} * channels + c) * 2 + 1] = v;
        } else {
          rows[y][std::size_t{x} * channels + c] = v;
        }
      }
    }
  }
  const bool ok = png_write_all(png, info, rows.data());
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("png sample failed");
  return out;
}

// Sets up libjpeg with an error handler that jumps instead of exiting, and leaves the encoding to
// jpeg_write_all.
Bytes jpeg(const Image& im, const JpegOptions& o) {
  jpeg_compress_struct c;
  JpegFail err;
  std::memset(&c, 0, sizeof c);
  c.err = jpeg_std_error(&err.pub);
  err.pub.error_exit = jpeg_fail;
  jpeg_create_compress(&c);
  unsigned char* buf = nullptr;
  unsigned long size = 0;
  // Four bytes per pixel cover the widest layout, CMYK; grey and RGB use less of it.
  Bytes row(std::size_t{im.width} * 4);
  const bool ok = jpeg_write_all(&c, &err, &buf, &size, &im, &o, row.data());
  jpeg_destroy_compress(&c);
  Bytes out;
  if (ok) out.assign(buf, buf + size);
  // jpeg_mem_dest allocates this with malloc and leaves it to the caller, so it is freed whether
  // or not encoding worked. Freeing null is harmless.
  std::free(buf);
  if (!ok) throw std::runtime_error("jpeg sample failed");
  return out;
}

// Writes frames that share one global colour map. Frame 0 shows the picture and the later ones its
// inverted colours.
Bytes gif(const Image& im, const GifOptions& o) {
  Bytes out;
  int error = 0;
  GifFileType* g = EGifOpen(&out, gif_sink, &error);
  if (g == nullptr) throw std::runtime_error("gif sample: open");
  // A GIF colour map must have a power of two entries, so the 216 cube colours are filled up to
  // 256 with black. Entry 255 is the one used for transparency.
  GifColorType colors[256] = {};
  for (int i = 0; i < 216; ++i) {
    colors[i] = {cube_value(i / 36), cube_value((i / 6) % 6), cube_value(i % 6)};
  }
  ColorMapObject* map = GifMakeMapObject(256, colors);
  // A screen size of 0 stands for the image's own size. A larger screen together with left and top
  // places the frame inside a bigger canvas.
  const std::uint32_t sw = o.screen_width ? o.screen_width : im.width;
  const std::uint32_t sh = o.screen_height ? o.screen_height : im.height;
  // Selects GIF89a, the version that has graphic control extensions.
  EGifSetGifVersion(g, true);
  check_gif(EGifPutScreenDesc(g, static_cast<int>(sw), static_cast<int>(sh), 8, 0, map), "screen");
  std::vector<GifPixelType> line(im.width);
  for (int frame = 0; frame < o.frames; ++frame) {
    if (o.transparent || o.frames > 1) {
      GraphicsControlBlock gcb{};
      gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
      // In hundredths of a second, so each frame lasts 0.1 s.
      gcb.DelayTime = 10;
      gcb.TransparentColor = o.transparent ? 255 : NO_TRANSPARENT_COLOR;
      GifByteType ext[4];
      const std::size_t n = EGifGCBToExtension(&gcb, ext);
      check_gif(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext), "gce");
    }
    check_gif(EGifPutImageDesc(g, static_cast<int>(o.left), static_cast<int>(o.top),
                               static_cast<int>(im.width), static_cast<int>(im.height),
                               o.interlaced, nullptr),
              "image");
    // giflib writes lines in the order it gets them, so interlaced rows must be handed over
    // already reordered. Ten rows go out as 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
    std::vector<std::uint32_t> order;
    if (o.interlaced) {
      static constexpr std::uint32_t start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = start[pass]; y < im.height; y += step[pass]) order.push_back(y);
      }
    } else {
      for (std::uint32_t y = 0; y < im.height; ++y) order.push_back(y);
    }
    for (std::uint32_t y : order) {
      for (std::uint32_t x = 0; x < im.width; ++x) {
        std::uint8_t p[4];
        rgba_at(im, x, y, p);
        if (frame > 0) p[0] = 255 - p[0], p[1] = 255 - p[1], p[2] = 255 - p[2];
        // GIF pixels are either opaque or transparent, so alpha is cut at 128.
        line[x] = o.transparent && p[3] < 128 ? 255 : cube_index(p);
      }
      check_gif(EGifPutLine(g, line.data(), static_cast<int>(im.width)), "line");
    }
  }
  GifFreeMapObject(map);
  // Closing writes the trailer through gif_sink, so out is complete only after this call.
  if (EGifCloseFile(g, &error) == GIF_ERROR) throw std::runtime_error("gif sample: close");
  return out;
}

// Makes a still image with the library's own encode, or a two-frame animation with libwebp
// directly, and then wraps the result in a container with an EXIF chunk if one was given.
Bytes webp(const Image& im, const WebpOptions& o) {
  Bytes still;
  if (o.animated) {
    WebPAnimEncoderOptions ao;
    WebPAnimEncoderOptionsInit(&ao);
    WebPAnimEncoder* enc =
        WebPAnimEncoderNew(static_cast<int>(im.width), static_cast<int>(im.height), &ao);
    WebPConfig config;
    WebPConfigInit(&config);
    config.quality = static_cast<float>(o.quality);
    // In the animated case a quality of 100 or more means lossless.
    config.lossless = o.quality >= 100;
    // A copy of its own, because its colours are inverted between the frames and im must not
    // change.
    Image frame = to_rgba(Image(im));
    for (int i = 0; i < 2; ++i) {
      WebPPicture pic;
      WebPPictureInit(&pic);
      pic.width = static_cast<int>(im.width);
      pic.height = static_cast<int>(im.height);
      pic.use_argb = 1;
      WebPPictureImportRGBA(&pic, frame.pixels.data(), static_cast<int>(frame.row_bytes()));
      // The third argument is the start time in milliseconds, here 0 and 100.
      WebPAnimEncoderAdd(enc, &pic, i * 100, &config);
      WebPPictureFree(&pic);
      for (std::size_t k = 0; k < frame.pixels.size(); ++k) {
        // Every fourth byte is alpha and keeps its value.
        if (k % 4 != 3) frame.pixels[k] = static_cast<std::uint8_t>(255 - frame.pixels[k]);
      }
    }
    // An empty frame ends the animation; its time of 200 gives the second frame its 100 ms.
    WebPAnimEncoderAdd(enc, nullptr, 200, nullptr);
    WebPData data;
    WebPDataInit(&data);
    if (!WebPAnimEncoderAssemble(enc, &data)) throw std::runtime_error("webp sample: animation");
    // Copied first, since WebPDataClear frees the memory behind data.
    still.assign(data.bytes, data.bytes + data.size);
    WebPDataClear(&data);
    WebPAnimEncoderDelete(enc);
  } else {
    still = encode(im, OutFormat::webp, static_cast<std::uint8_t>(o.quality));
  }
  if (o.exif.empty()) return still;
  const WebPData image{still.data(), still.size()};
  WebPMux* mux = WebPMuxCreate(&image, 1);
  // As in PNG, the chunk holds the bare TIFF structure, so the six-byte JPEG prefix is left out.
  const std::size_t skip = o.exif.size() > 6 && o.exif[0] == 'E' ? 6 : 0;
  const WebPData chunk{o.exif.data() + skip, o.exif.size() - skip};
  WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
  WebPData assembled;
  WebPDataInit(&assembled);
  if (WebPMuxAssemble(mux, &assembled) != WEBP_MUX_OK) throw std::runtime_error("webp sample: mux");
  Bytes out(assembled.bytes, assembled.bytes + assembled.size);
  WebPDataClear(&assembled);
  WebPMuxDelete(mux);
  return out;
}

// Writes strips or tiles of interleaved samples. sample_row converts one image row to the chosen
// layout, and both paths build on it.
Bytes tiff(const Image& im, const TiffOptions& o) {
  TiffSink sink;
  TIFF* t = TIFFClientOpen("sample", "w", &sink, tiff_read, tiff_write, tiff_seek, tiff_close,
                           tiff_size, tiff_map, tiff_unmap);
  if (t == nullptr) throw std::runtime_error("tiff sample: open");
  // CMYK takes no alpha here, so a pixel has at most four samples: either four inks, or RGB and
  // alpha.
  const bool alpha = im.has_alpha() && !o.cmyk;
  const bool grey = im.channels <= 2 && !o.cmyk;
  const int colours = o.cmyk ? 4 : (grey ? 1 : 3);
  const int samples = colours + (alpha ? 1 : 0);
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, im.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, im.height);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, o.bits);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC,
               o.cmyk ? PHOTOMETRIC_SEPARATED : (grey ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB));
  TIFFSetField(t, TIFFTAG_COMPRESSION, o.compression);
  // Only the tag is set; the pixels are stored as they are, so a reader has to do the turning.
  TIFFSetField(t, TIFFTAG_ORIENTATION, o.orientation);
  if (alpha) {
    const std::uint16_t extra =
        o.associated_alpha ? EXTRASAMPLE_ASSOCALPHA : EXTRASAMPLE_UNASSALPHA;
    // States what the fourth or second sample means: alpha with colours already multiplied by it,
    // or alpha with colours left alone.
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &extra);
  }
  const std::size_t bps = o.bits == 16 ? 2 : 1;
  auto sample_row = [&](std::uint32_t y, std::uint8_t* out) {
    for (std::uint32_t x = 0; x < im.width; ++x) {
      std::uint8_t p[4];
      rgba_at(im, x, y, p);
      std::uint8_t v[5];
      int n = 0;
      if (o.cmyk) {
        // Here 0 means no ink, so the colours are inverted and black stays at 0, the opposite of
        // the CMYK JPEG above.
        v[n++] = static_cast<std::uint8_t>(255 - p[0]);
        v[n++] = static_cast<std::uint8_t>(255 - p[1]);
        v[n++] = static_cast<std::uint8_t>(255 - p[2]);
        v[n++] = 0;
      } else if (grey) {
        v[n++] = p[0];
      } else {
        v[n++] = p[0], v[n++] = p[1], v[n++] = p[2];
      }
      if (alpha) {
        if (o.associated_alpha) {
          // Premultiplies with rounding: 200 at alpha 128 gives (25600 + 127) / 255 = 100. It must
          // run before alpha is added to v, or alpha would be multiplied by itself.
          for (int c = 0; c < n; ++c) v[c] = static_cast<std::uint8_t>((v[c] * p[3] + 127) / 255);
        }
        v[n++] = p[3];
      }
      for (int c = 0; c < n; ++c) {
        std::uint8_t* d = out + (std::size_t{x} * samples + c) * bps;
        if (bps == 2) {
          // Multiplying by 257 spreads 8 bits over 16 exactly: 0 stays 0 and 255 becomes 65535.
          const std::uint16_t w = static_cast<std::uint16_t>(v[c] * 257);
          std::memcpy(d, &w, 2);  // native order, as libtiff expects
        } else {
          *d = v[c];
        }
      }
    }
  };
  const std::size_t row_bytes = std::size_t{im.width} * samples * bps;
  if (o.tiled) {
    // TIFF requires tile sides to be multiples of 16, so this is the smallest allowed.
    const std::uint32_t tile = 16;
    TIFFSetField(t, TIFFTAG_TILEWIDTH, tile);
    TIFFSetField(t, TIFFTAG_TILELENGTH, tile);
    // Holds the 16 image rows that one row of tiles covers; buf holds a single tile cut out of
    // them.
    Bytes rows(row_bytes * tile);
    Bytes buf(std::size_t{tile} * tile * samples * bps);
    for (std::uint32_t ty = 0; ty < im.height; ty += tile) {
      // Cleared each round so that no rows of the previous band remain when the last band is
      // shorter than a tile.
      std::fill(rows.begin(), rows.end(), 0);
      for (std::uint32_t y = ty; y < std::min(ty + tile, im.height); ++y) {
        sample_row(y, rows.data() + row_bytes * (y - ty));
      }
      for (std::uint32_t tx = 0; tx < im.width; tx += tile) {
        std::fill(buf.begin(), buf.end(), 0);
        const std::size_t px = samples * bps;
        for (std::uint32_t y = 0; y < tile && ty + y < im.height; ++y) {
          // The last tile may reach past the right edge: at width 37 the third tile has 5 pixels,
          // and the rest of its row stays zero.
          const std::uint32_t w = std::min(tile, im.width - tx);
          std::memcpy(buf.data() + y * tile * px, rows.data() + row_bytes * y + tx * px, w * px);
        }
        if (TIFFWriteTile(t, buf.data(), tx, ty, 0, 0) < 0)
          throw std::runtime_error("tiff sample: tile");
      }
    }
  } else {
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, 16);
    Bytes row(row_bytes);
    for (std::uint32_t y = 0; y < im.height; ++y) {
      sample_row(y, row.data());
      if (TIFFWriteScanline(t, row.data(), y, 0) < 0) throw std::runtime_error("tiff sample: row");
    }
  }
  // libtiff writes the directory when it closes, through the callbacks, so the bytes are complete
  // only from here on.
  TIFFClose(t);
  // A member is not moved implicitly on return; without std::move the whole buffer would be
  // copied.
  return std::move(sink.bytes);
}

// Writes the file header, the info header, a grey palette for 8 bits, and then the rows. The
// fields have to go out in exactly this order, as the format has fixed positions.
Bytes bmp(const Image& im, const BmpOptions& o) {
  const int bits = o.bits;
  // 32 bits use the 108-byte V4 header, which has room for an alpha mask; the other depths use the
  // classic 40-byte one.
  const std::uint32_t header = bits == 32 ? 108 : 40;
  const std::uint32_t palette = bits == 8 ? 256 * 4 : 0;
  // Rows are padded to a multiple of four bytes: 37 pixels of 24 bits are 111 bytes, stored as
  // 112.
  const std::uint32_t stride = ((im.width * static_cast<std::uint32_t>(bits) + 31) / 32) * 4;
  const std::uint32_t offset = 14 + header + palette;
  Bytes b = {'B', 'M'};
  put32le(b, offset + stride * im.height);
  put32le(b, 0);
  put32le(b, offset);
  put32le(b, header);
  put32le(b, im.width);
  // A negative height tells the reader that the rows run from top to bottom.
  put32le(b, o.top_down ? static_cast<std::uint32_t>(-static_cast<std::int32_t>(im.height))
                        : im.height);
  put16le(b, 1);
  put16le(b, static_cast<unsigned>(bits));
  put32le(b, bits == 32 ? 3 : 0);  // BI_BITFIELDS for 32 bits
  put32le(b, stride * im.height);
  // Pixels per metre in each direction, about 72 per inch.
  put32le(b, 2835);
  put32le(b, 2835);
  put32le(b, bits == 8 ? 256 : 0);
  put32le(b, 0);
  if (bits == 32) {
    // Masks for red, green, blue and alpha. Read as little-endian words they give the byte order
    // blue, green, red, alpha, which the pixel loop below writes.
    put32le(b, 0x00FF0000);
    put32le(b, 0x0000FF00);
    put32le(b, 0x000000FF);
    put32le(b, 0xFF000000);
    put32le(b, 0x73524742);  // "sRGB"
    // Fills up the header: 40 bytes, 16 of masks and 4 for the colour space make 60, and 48 more
    // make 108. The colour endpoints and gamma values stay zero.
    b.resize(b.size() + 48, 0);
  }
  if (bits == 8) {
    for (unsigned i = 0; i < 256; ++i) {
      // Entry i is the grey i, so a pixel's index equals its brightness.
      b.insert(b.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i),
                         static_cast<std::uint8_t>(i), 0});
    }
  }
  for (std::uint32_t r = 0; r < im.height; ++r) {
    // BMP rows normally run from bottom to top, so row 0 of the file is the last row of the image.
    const std::uint32_t y = o.top_down ? r : im.height - 1 - r;
    const std::size_t start = b.size();
    for (std::uint32_t x = 0; x < im.width; ++x) {
      std::uint8_t p[4];
      rgba_at(im, x, y, p);
      if (bits == 8) {
        // Takes the first channel only, so a colour image would keep just its red.
        b.push_back(p[0]);
      } else {
        b.insert(b.end(), {p[2], p[1], p[0]});
        if (bits == 32) b.push_back(p[3]);
      }
    }
    b.resize(start + stride, 0);
  }
  return b;
}

// At 37 × 29 neither side is a multiple of 4, 8 or 16, so row padding, partial tiles and partial
// blocks all occur. The sides also differ, which shows when a quarter turn has been applied.
std::vector<Sample> all_kinds() {
  const Image rgb = pattern(37, 29, 3);
  const Image rgba = pattern(37, 29, 4);
  const Image grey = pattern(37, 29, 1);
  const Image grey_alpha = pattern(37, 29, 2);
  std::vector<Sample> s;
  s.push_back({"png-rgb", png(rgb)});
  // Options not named in these initialisers keep the defaults of their struct.
  s.push_back({"png-rgba16-interlaced", png(rgba, {.bit_depth = 16, .interlaced = true})});
  s.push_back({"png-palette-trns", png(rgba, {.palette = true})});
  s.push_back({"png-grey-alpha-exif", png(grey_alpha, {.exif = exif(6)})});
  s.push_back({"jpeg-baseline-exif", jpeg(rgb, {.exif = exif(8, true)})});
  s.push_back({"jpeg-progressive", jpeg(rgb, {.progressive = true})});
  s.push_back({"jpeg-cmyk", jpeg(rgb, {.cmyk = true})});
  s.push_back({"jpeg-grey", jpeg(grey)});
  s.push_back({"gif-transparent-interlaced", gif(rgba, {.interlaced = true, .transparent = true})});
  s.push_back(
      {"gif-offset-two-frames",
       gif(rgb, {.screen_width = 50, .screen_height = 40, .left = 5, .top = 3, .frames = 2})});
  s.push_back({"webp-lossy-alpha", webp(rgba, {.quality = 70})});
  s.push_back({"webp-lossless-exif", webp(rgb, {.quality = 100, .exif = exif(3)})});
  s.push_back({"webp-animated", webp(rgba, {.animated = true})});
  // The numbers are TIFF compression codes: 5 is LZW, 8 is Deflate and 32773 is PackBits.
  s.push_back({"tiff-lzw-strips", tiff(rgb, {.compression = 5})});
  s.push_back(
      {"tiff-tiled-16bit-alpha", tiff(rgba, {.bits = 16, .tiled = true, .compression = 8})});
  s.push_back({"tiff-cmyk-orientation", tiff(rgb, {.cmyk = true, .orientation = 6})});
  s.push_back({"tiff-grey-packbits", tiff(grey, {.compression = 32773})});
  s.push_back({"bmp-24", bmp(rgb)});
  s.push_back({"bmp-32-alpha-top-down", bmp(rgba, {.bits = 32, .top_down = true})});
  s.push_back({"bmp-8-grey", bmp(grey, {.bits = 8})});
  return s;
}

void write_file(const std::string& path, const Bytes& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this one check covers it too.
  if (!f) throw std::runtime_error("could not write " + path);
}

}  // namespace image_tools::samples
