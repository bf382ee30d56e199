// Reads the size and orientation from damaged headers of every format: each must give a size
// or a Decode error, never crash or read out of bounds.
#include <cstddef>
#include <cstdint>

#include "codec.hpp"
#include "image_tools/error.hpp"
#include "mutate.hpp"

using namespace image_tools;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::seeds();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const fuzz::Input in = fuzz::make_input(data, size);
  const detail::MemorySource source(in.bytes);
  detail::Facts facts;
  try {
    facts = detail::read_facts(source, in.name);
  } catch (const ImageError& e) {
    fuzz::check(e.kind() == ImageError::Kind::Decode && e.what()[0] != 0);
    return 0;
  }
  fuzz::check(facts.width > 0 && facts.height > 0 && facts.format.has_value());
  fuzz::check(detail::exif_orientation(in.bytes) >= 1 && detail::exif_orientation(in.bytes) <= 8);
  return 0;
}
