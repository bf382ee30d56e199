// WebP through libwebp: lossy below quality 100, lossless at 100.
#include <webp/encode.h>

#include <vector>

#include "encoders.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/error.hpp"

namespace image_tools {

namespace {

// Gives the text that goes into the thrown ImageError. VP8_ENC_ERROR_LAST marks the end of the
// enumeration and is no real error, so it shares the fallback with values not listed.
const char* error_text(WebPEncodingError e) {
  switch (e) {
    case VP8_ENC_OK:
      return "ok";
    case VP8_ENC_ERROR_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_ENC_ERROR_BITSTREAM_OUT_OF_MEMORY:
      return "out of memory while flushing the bitstream";
    case VP8_ENC_ERROR_NULL_PARAMETER:
      return "a pointer parameter is null";
    case VP8_ENC_ERROR_INVALID_CONFIGURATION:
      return "invalid configuration";
    case VP8_ENC_ERROR_BAD_DIMENSION:
      return "picture has invalid width or height (at most 16383 pixels each)";
    case VP8_ENC_ERROR_PARTITION0_OVERFLOW:
      return "partition is bigger than 512k";
    case VP8_ENC_ERROR_PARTITION_OVERFLOW:
      return "partition is bigger than 16M";
    case VP8_ENC_ERROR_BAD_WRITE:
      return "error while flushing bytes";
    case VP8_ENC_ERROR_FILE_TOO_BIG:
      return "file is bigger than 4G";
    case VP8_ENC_ERROR_USER_ABORT:
      return "abort requested by user";
    case VP8_ENC_ERROR_LAST:
      break;
  }
  return "unknown error";
}

// WebPPictureFree releases the pixel memory that the import allocated, not the WebPPicture itself,
// which stays on the stack of encode_webp.
struct PictureGuard {
  WebPPicture* picture;
  ~PictureGuard() { WebPPictureFree(picture); }
};

}  // namespace

std::vector<std::uint8_t> encode_webp(ImageView image, std::uint8_t quality) {
  WebPConfig config;
  if (!WebPConfigInit(&config)) throw ImageError::encode("libwebp version mismatch");
  // With lossless set, config.quality no longer means loss but how much effort goes into
  // compression, hence a fixed value instead of the caller's. alpha_compression concerns the
  // separate alpha plane of lossy files.
  if (quality >= 100) {
    config.lossless = 1;
    config.quality = 75;
    config.alpha_compression = 0;
  } else {
    config.quality = quality;
    config.alpha_compression = 1;
  }
  WebPPicture picture;
  if (!WebPPictureInit(&picture)) throw ImageError::encode("libwebp version mismatch");
  // Lossless coding works on ARGB samples and lossy coding on YUV. The import fills whichever form
  // is selected here, so this must be set before it.
  picture.use_argb = config.lossless;
  picture.width = static_cast<int>(image.width);
  picture.height = static_cast<int>(image.height);
  // 16383 passes and 16384 throws. Past this check a packed RGBA row has at most 16383 × 4 = 65532
  // bytes, so the row size fits the int that the import takes.
  if (image.width > WEBP_MAX_DIMENSION || image.height > WEBP_MAX_DIMENSION) {
    throw ImageError::encode(error_text(VP8_ENC_ERROR_BAD_DIMENSION));
  }
  PictureGuard guard{&picture};

  // Imported as RGBA. RGB goes in directly: libwebp keeps no alpha for a fully opaque picture,
  // so the bitstream is the same as from opaque RGBA, without a copy of the pixels.
  int imported = 0;
  if (image.channels == 3) {
    imported = WebPPictureImportRGB(&picture, image.pixels, static_cast<int>(image.row_bytes()));
  } else if (image.channels == 4) {
    imported = WebPPictureImportRGBA(&picture, image.pixels, static_cast<int>(image.row_bytes()));
  } else {
    // Gray layouts, with or without alpha. to_rgba wants an Image that owns its pixels, so the
    // view is copied first; the RGBA result may go after the import, which fills the picture's own
    // memory.
    const Image rgba = to_rgba(Image{
        image.width, image.height, image.channels,
        std::vector<std::uint8_t>(image.pixels, image.pixels + image.row_bytes() * image.height)});
    imported =
        WebPPictureImportRGBA(&picture, rgba.pixels.data(), static_cast<int>(rgba.row_bytes()));
  }
  // When an import fails with error_code still at VP8_ENC_OK, the message says out of memory,
  // since "ok" would make no sense there.
  if (!imported) {
    throw ImageError::encode(error_text(
        picture.error_code != VP8_ENC_OK ? picture.error_code : VP8_ENC_ERROR_OUT_OF_MEMORY));
  }

  WebPMemoryWriter writer;
  WebPMemoryWriterInit(&writer);
  // WebPMemoryWrite expects custom_ptr to point to a WebPMemoryWriter, so the two are set
  // together.
  picture.writer = WebPMemoryWrite;
  picture.custom_ptr = &writer;
  const int ok = WebPEncode(&config, &picture);
  std::vector<std::uint8_t> bytes;
  if (ok) bytes.assign(writer.mem, writer.mem + writer.size);
  // Comes before the throw so that the partial output of a failed encode is released too.
  WebPFree(writer.mem);
  if (!ok) throw ImageError::encode(error_text(picture.error_code));
  return bytes;
}

}  // namespace image_tools
