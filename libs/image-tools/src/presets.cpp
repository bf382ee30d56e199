/*
 * Builds the list of ready-made option sets and writes one of them as JSON, with its options
 * nested under their own key.
 */
#include "image_tools/presets.hpp"

namespace image_tools {

namespace {

// One limit serves both sides, so the longer side is bounded in portrait and landscape alike.
ImageOptions limited(std::uint32_t side, OutFormat format, std::uint8_t quality,
                     std::optional<std::uint32_t> target_kb) {
  ImageOptions o;
  o.max_width = side;
  o.max_height = side;
  o.format = format;
  o.quality = quality;
  o.target_kb = target_kb;
  return o;
}

}  // namespace

std::vector<ImagePreset> presets() {
  // Sets the quality alone; size and format stay at the ImageOptions defaults, so the preset's
  // description holds only as long as those defaults do.
  ImageOptions hq;
  hq.quality = 92;
  return {
      {"email", "Email Optimized", "Max 1600 px, JPEG, aims for \u2264 400 KB each",
       limited(1600, OutFormat::jpeg, 78, 400)},
      {"web", "Website Optimized", "Max 1920 px, WebP quality 80",
       limited(1920, OutFormat::webp, 80, std::nullopt)},
      {"social", "Social Media", "Max 1080 px, JPEG quality 86",
       limited(1080, OutFormat::jpeg, 86, std::nullopt)},
      {"small", "Small File", "Max 1280 px, WebP, aims for \u2264 150 KB",
       limited(1280, OutFormat::webp, 70, 150)},
      {"hq", "High Quality", "Original size, same format, quality 92", hq},
  };
}

void write_json(foundation::json::Writer& w, const ImagePreset& p) {
  w.begin_object();
  w.key("id").string(p.id);
  w.key("name").string(p.name);
  w.key("description").string(p.description);
  w.key("options");
  write_json(w, p.options);
  w.end_object();
}

}  // namespace image_tools
