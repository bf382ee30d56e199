/*
 * Turns a decoded image into encoded bytes: rotate, fit within the size limits, settle format and
 * quality, then encode. With a size target it first tries the wanted quality, then searches lower
 * ones, then shrinks the picture and starts again. The encoder is a parameter; the shorter
 * overload supplies encode.
 */
#include "image_tools/process.hpp"

#include <cmath>

#include "image_tools/encode.hpp"
#include "image_tools/fit.hpp"
#include "image_tools/rotate.hpp"

namespace image_tools {

namespace {

constexpr int kMaxPasses = 12;
constexpr std::uint8_t kLowestQuality = 25;
constexpr std::uint32_t kSmallestSide = 160;

EncodedImage result(std::vector<std::uint8_t> bytes, const Image& image,
                    std::optional<bool> reached, OutFormat format) {
  return {std::move(bytes), image.width, image.height, reached, format};
}

// Rounds down: 1600 becomes 1360, then 1156.
std::uint32_t shrunk(std::uint32_t side) {
  const double v = std::floor(side * 0.85);
  return v <= 0.0 ? 0 : static_cast<std::uint32_t>(v);
}

}  // namespace

EncodedImage process(Image image, std::optional<SourceFormat> source, const ImageOptions& options,
                     const Encoder& encoder) {
  image = rotate(std::move(image), options.rotate);
  image = fit(std::move(image), options.max_width, options.max_height);
  const OutFormat format = resolve_format(options.format, source);
  const std::uint8_t q = effective_quality(options.quality);

  if (options.target_kb.value_or(0) == 0) {
    return result(encoder(image, format, q), image, std::nullopt, format);
  }
  const std::uint64_t target = std::uint64_t{*options.target_kb} * 1024;
  // PNG is left out of the quality search, so there only shrinking brings the size down.
  const bool search = format != OutFormat::png && q >= kLowestQuality;
  const std::uint8_t final_quality = format == OutFormat::png ? q : kLowestQuality;

  for (int pass = 0; pass < kMaxPasses; ++pass) {
    std::vector<std::uint8_t> bytes = encoder(image, format, q);
    if (bytes.size() <= target) return result(std::move(bytes), image, true, format);
    if (search) {
      int lo = kLowestQuality;
      int hi = q;
      std::optional<std::vector<std::uint8_t>> best;
      // Finds the highest quality that fits, taking size to grow with quality. From 25 to 78 the
      // first try is 51.
      while (lo <= hi) {
        const int mid = lo + (hi - lo) / 2;
        std::vector<std::uint8_t> attempt = encoder(image, format, static_cast<std::uint8_t>(mid));
        if (attempt.size() <= target) {
          best = std::move(attempt);
          lo = mid + 1;
        } else {
          hi = mid - 1;
        }
      }
      if (best) return result(std::move(*best), image, true, format);
    }
    if (image.width < kSmallestSide || image.height < kSmallestSide) break;
    image = resize(view(image), shrunk(image.width), shrunk(image.height), Filter::Lanczos3);
  }
  // The last resize has not been encoded yet, so the target may still be met here.
  std::vector<std::uint8_t> bytes = encoder(image, format, final_quality);
  const bool reached = bytes.size() <= target;
  return result(std::move(bytes), image, reached, format);
}

EncodedImage process(Image image, std::optional<SourceFormat> source, const ImageOptions& options) {
  return process(std::move(image), source, options,
                 [](const Image& i, OutFormat f, std::uint8_t q) { return encode(i, f, q); });
}

}  // namespace image_tools
