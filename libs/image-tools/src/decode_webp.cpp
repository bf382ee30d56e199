// WebP through libwebp: still images in their own layout (RGB or RGBA), animations as their
// first frame composited on the canvas.
#include <webp/decode.h>
#include <webp/demux.h>

#include <cstring>
#include <memory>

#include "codec.hpp"
#include "image_tools/error.hpp"
#include "image_tools/rotate.hpp"

namespace image_tools::detail {

namespace {

const char* status_text(VP8StatusCode status) {
  switch (status) {
    case VP8_STATUS_OK:
      return "ok";
    case VP8_STATUS_OUT_OF_MEMORY:
      return "out of memory";
    case VP8_STATUS_INVALID_PARAM:
      return "invalid parameter";
    case VP8_STATUS_BITSTREAM_ERROR:
      return "bitstream error";
    case VP8_STATUS_UNSUPPORTED_FEATURE:
      return "unsupported feature";
    case VP8_STATUS_SUSPENDED:
      return "suspended";
    case VP8_STATUS_USER_ABORT:
      return "user abort";
    case VP8_STATUS_NOT_ENOUGH_DATA:
      return "not enough data";
  }
  // Reached only for a value outside the cases above, so the caller still gets a usable string.
  return "unknown error";
}

// libwebp objects need their own delete functions. These two deleters let unique_ptr call them on
// each return and throw.
struct DemuxDeleter {
  void operator()(WebPDemuxer* d) const { WebPDemuxDelete(d); }
};
struct AnimDeleter {
  void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// Walks the container for its Exif block and returns the orientation found there. Each failure on
// the way yields 1, the upright value, so unreadable metadata doesn't stop a picture from
// decoding.
int orientation_of(const WebPData& data) {
  std::unique_ptr<WebPDemuxer, DemuxDeleter> demux(WebPDemux(&data));
  if (!demux) return 1;
  if (!(WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS) & EXIF_FLAG)) return 1;
  WebPChunkIterator chunk;
  // Chunk numbers start at 1, so this asks for the first EXIF chunk.
  if (!WebPDemuxGetChunk(demux.get(), "EXIF", 1, &chunk)) return 1;
  // The iterator only points at the payload, so it is parsed before the iterator is released.
  const int orientation = exif_orientation({chunk.chunk.bytes, chunk.chunk.size});
  WebPDemuxReleaseChunkIterator(&chunk);
  return orientation;
}

Image first_frame(const WebPData& data, const WebPBitstreamFeatures& features,
                  const Limits& limits) {
  // The animation decoder keeps the canvas, the previous canvas and its output.
  const std::uint64_t canvas = std::uint64_t{static_cast<std::uint32_t>(features.width)} *
                               static_cast<std::uint32_t>(features.height) * 4;
  // Runs before the decoder exists, because creating it allocates the canvases. A 1000 x 500
  // animation counts 2,000,000 bytes for the image plus 4,000,000 as extra.
  check_size(limits, static_cast<std::uint32_t>(features.width),
             static_cast<std::uint32_t>(features.height), 4, 2 * canvas);
  WebPAnimDecoderOptions options;
  if (!WebPAnimDecoderOptionsInit(&options)) throw ImageError::decode("libwebp version mismatch");
  options.color_mode = MODE_RGBA;
  options.use_threads = 0;
  std::unique_ptr<WebPAnimDecoder, AnimDeleter> decoder(WebPAnimDecoderNew(&data, &options));
  if (!decoder) throw ImageError::decode("damaged animated WebP");
  WebPAnimInfo info;
  if (!WebPAnimDecoderGetInfo(decoder.get(), &info))
    throw ImageError::decode("damaged animated WebP");
  // The image below is sized from the decoder's own canvas figures, so those are checked as well.
  check_size(limits, info.canvas_width, info.canvas_height, 4, 2 * canvas);
  std::uint8_t* frame = nullptr;
  int timestamp = 0;
  if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || frame == nullptr) {
    throw ImageError::decode("damaged animated WebP");
  }
  Image image = make_image(info.canvas_width, info.canvas_height, 4);
  // The frame belongs to the decoder and goes away with it on return, hence the copy. It is the
  // whole canvas in RGBA, not just the rectangle the frame changed.
  std::memcpy(image.pixels.data(), frame, image.pixels.size());
  return image;
}

}  // namespace

Image decode_webp(std::span<const std::uint8_t> bytes, const Limits& limits) {
  WebPBitstreamFeatures features;
  VP8StatusCode status = WebPGetFeatures(bytes.data(), bytes.size(), &features);
  if (status != VP8_STATUS_OK) throw ImageError::decode(status_text(status));
  // The sizes are signed; a negative one would turn into a huge number in the unsigned casts
  // below.
  if (features.width <= 0 || features.height <= 0) throw ImageError::decode("bitstream error");
  const WebPData data{bytes.data(), bytes.size()};

  Image image;
  if (features.has_animation) {
    image = first_frame(data, features, limits);
  } else {
    const int channels = features.has_alpha ? 4 : 3;
    check_size(limits, static_cast<std::uint32_t>(features.width),
               static_cast<std::uint32_t>(features.height), static_cast<std::uint64_t>(channels));
    image = make_image(static_cast<std::uint32_t>(features.width),
                       static_cast<std::uint32_t>(features.height), channels);
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) throw ImageError::decode("libwebp version mismatch");
    config.output.colorspace = channels == 4 ? MODE_RGBA : MODE_RGB;
    // libwebp writes straight into the image's pixels, so the vector must not be resized until
    // WebPDecode returns. A 100-pixel-wide RGB image has a stride of 300.
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = image.pixels.data();
    config.output.u.RGBA.stride = static_cast<int>(image.row_bytes());
    config.output.u.RGBA.size = image.pixels.size();
    status = WebPDecode(bytes.data(), bytes.size(), &config);
    // Called before the status check so that it runs on failure too. External memory is left
    // alone, so the pixels stay with the image.
    WebPFreeDecBuffer(&config.output);
    if (status != VP8_STATUS_OK) throw ImageError::decode(status_text(status));
  }
  // Both branches deliver the pixels as stored; the rotation is applied once, here.
  return apply_orientation(std::move(image), orientation_of(data));
}

}  // namespace image_tools::detail
