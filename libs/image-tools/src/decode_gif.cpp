// GIF through giflib: the first frame, composited onto a transparent canvas of the logical
// screen's size. Only the first frame is read, however many follow.
#include <gif_lib.h>

#include <cstring>
#include <vector>

#include "codec.hpp"
#include "image_tools/error.hpp"

namespace image_tools::detail {

namespace {

struct GifInput {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t pos;
};

int on_read(GifFileType* gif, GifByteType* out, int n) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  if (n <= 0) return 0;
  std::size_t count = static_cast<std::size_t>(n);
  if (count > in->size - in->pos) count = in->size - in->pos;
  if (count == 0) return 0;
  std::memcpy(out, in->data + in->pos, count);
  in->pos += count;
  return static_cast<int>(count);
}

[[noreturn]] void fail(int code) {
  const char* text = GifErrorString(code);
  throw ImageError::decode(text != nullptr ? text : "damaged GIF data");
}

struct GifGuard {
  GifFileType* gif;
  ~GifGuard() {
    int ignored = 0;
    DGifCloseFile(gif, &ignored);
  }
};

}  // namespace

Image decode_gif(std::span<const std::uint8_t> bytes, const Limits& limits) {
  GifInput input{bytes.data(), bytes.size(), 0};
  int code = 0;
  GifFileType* gif = DGifOpen(&input, on_read, &code);
  if (gif == nullptr) fail(code);
  GifGuard guard{gif};

  int transparent = -1;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif, &type) == GIF_ERROR) fail(gif->Error);
    if (type == TERMINATE_RECORD_TYPE) throw ImageError::decode("the GIF holds no image");
    if (type == EXTENSION_RECORD_TYPE) {
      int label = 0;
      GifByteType* block = nullptr;
      if (DGifGetExtension(gif, &label, &block) == GIF_ERROR) fail(gif->Error);
      // The graphic control extension before the frame names its transparent colour.
      if (label == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4) {
        transparent = (block[1] & 1) ? block[4] : -1;
      }
      while (block != nullptr) {
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail(gif->Error);
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif) == GIF_ERROR) fail(gif->Error);
    const GifImageDesc& frame = gif->Image;
    if (frame.Width <= 0 || frame.Height <= 0 || frame.Left < 0 || frame.Top < 0) {
      throw ImageError::decode("the GIF frame has no pixels");
    }
    const auto fw = static_cast<std::uint32_t>(frame.Width);
    const auto fh = static_cast<std::uint32_t>(frame.Height);
    const auto left = static_cast<std::uint32_t>(frame.Left);
    const auto top = static_cast<std::uint32_t>(frame.Top);
    std::uint32_t cw = gif->SWidth > 0 ? static_cast<std::uint32_t>(gif->SWidth) : 0;
    std::uint32_t ch = gif->SHeight > 0 ? static_cast<std::uint32_t>(gif->SHeight) : 0;
    if (cw == 0 || ch == 0) {  // no screen size: the frame's extent
      cw = left + fw;
      ch = top + fh;
    }
    // The frame is decoded in full even where it lies off the canvas: it counts too.
    check_size(limits, fw, fh, 1);
    check_size(limits, cw, ch, 4, std::uint64_t{fw} * fh);
    const ColorMapObject* map = frame.ColorMap != nullptr ? frame.ColorMap : gif->SColorMap;
    if (map == nullptr || map->Colors == nullptr) {
      throw ImageError::decode("the GIF has no colour table");
    }

    // Rows are kept as they arrive and the canvas made only once all are there, so a few bytes
    // that declare a huge screen cost nothing before the data runs out.
    std::vector<std::vector<GifPixelType>> rows;
    for (std::uint32_t k = 0; k < fh; ++k) {
      std::vector<GifPixelType>& line = rows.emplace_back(fw);
      if (DGifGetLine(gif, line.data(), frame.Width) == GIF_ERROR) fail(gif->Error);
    }
    // The canvas row of each stored row: interlaced frames arrive in four passes.
    std::vector<std::uint32_t> row_y;
    row_y.reserve(fh);
    if (frame.Interlace) {
      static constexpr std::uint32_t kStart[] = {0, 4, 2, 1};
      static constexpr std::uint32_t kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (std::uint32_t y = kStart[pass]; y < fh; y += kStep[pass]) row_y.push_back(y);
      }
    } else {
      for (std::uint32_t y = 0; y < fh; ++y) row_y.push_back(y);
    }

    Image image = make_image(cw, ch, 4);
    for (std::uint32_t k = 0; k < fh; ++k) {
      const std::uint32_t cy = top + row_y[k];
      if (cy >= ch) continue;
      const std::vector<GifPixelType>& line = rows[k];
      std::uint8_t* out = image.pixels.data() + image.row_bytes() * cy;
      for (std::uint32_t x = 0; x < fw; ++x) {
        const std::uint32_t cx = left + x;
        if (cx >= cw) break;
        const int index = line[x];
        if (index == transparent || index >= map->ColorCount) continue;
        const GifColorType& c = map->Colors[index];
        std::uint8_t* p = out + 4 * std::size_t{cx};
        p[0] = c.Red;
        p[1] = c.Green;
        p[2] = c.Blue;
        p[3] = 255;
      }
    }
    return image;
  }
}

}  // namespace image_tools::detail
