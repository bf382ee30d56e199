/*
 * Lookup and unpacking of the page files embedded in the program. A path is found by binary search
 * in the generated table, and the entry's Brotli data is decompressed anew on each call.
 */
#include "vorlix_ui_assets.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <stdexcept>

#include "table.hpp"

namespace vorlix::ui_assets {

std::span<const Asset> assets() {
  return generated::table();
}

const Asset* find_asset(std::string_view path) {
  const auto all = assets();
  // Binary search needs the table sorted by path in string_view order; an unsorted entry could be
  // missed.
  const auto it = std::lower_bound(all.begin(), all.end(), path,
                                   [](const Asset& a, std::string_view p) { return a.path < p; });
  if (it == all.end() || it->path != path) return nullptr;
  return &*it;
}

std::string decompress(const Asset& asset) {
  // One spare byte tells a stream longer than recorded from one of exactly the recorded size.
  std::string out(asset.size + 1, '\0');
  std::size_t out_size = out.size();
  const BrotliDecoderResult result = BrotliDecoderDecompress(
      asset.compressed.size(), reinterpret_cast<const std::uint8_t*>(asset.compressed.data()),
      &out_size, reinterpret_cast<std::uint8_t*>(out.data()));
  // For a recorded size of 10 the buffer holds 11 bytes, so an 11-byte stream decodes but is
  // refused here.
  if (result != BROTLI_DECODER_RESULT_SUCCESS || out_size != asset.size) {
    throw std::runtime_error("embedded page asset " + std::string(asset.path) + " is corrupt");
  }
  out.resize(out_size);
  return out;
}

}  // namespace vorlix::ui_assets
