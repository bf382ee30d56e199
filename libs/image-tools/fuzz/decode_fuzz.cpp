// Decodes damaged images of every format: each must come out whole or be refused with an
// ImageError, never crash, leak or read out of bounds. Images that decode go on through
// turning, fitting and encoding, so odd layouts reach those too.
#include <cstddef>
#include <cstdint>

#include "codec.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/error.hpp"
#include "image_tools/fit.hpp"
#include "image_tools/rotate.hpp"
#include "mutate.hpp"

using namespace image_tools;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::seeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input in = fuzz::make_input(data, size);
  // Small limits keep each run quick; the refusal path is the same at any limit.
  const detail::Limits limits{1u << 22, 64u << 20};
  OpenedImage opened;
  try {
    opened = detail::decode(in.bytes, in.name, limits);
  } catch (const ImageError& e) {
    fuzz::check(e.kind() == ImageError::Kind::Decode && e.what()[0] != 0);
    return 0;
  }
  const Image& im = opened.image;
  fuzz::check(im.width > 0 && im.height > 0 && im.channels >= 1 && im.channels <= 4);
  fuzz::check(im.pixels.size() == im.row_bytes() * im.height);
  fuzz::check(std::uint64_t{im.width} * im.height <= limits.max_pixels);
  if (std::uint64_t{im.width} * im.height <= 65536) {
    Image turned = rotate(opened.image, 90);
    Image small = fit(std::move(turned), im.width / 2 + 1, im.height / 3 + 1);
    try {
      fuzz::check(!encode(small, OutFormat::jpeg, 50).empty());
    } catch (const ImageError& e) {
      fuzz::check(e.kind() == ImageError::Kind::Encode);
    }
  }
  return 0;
}
