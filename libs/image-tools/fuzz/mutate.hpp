// Shared by the image fuzz targets. From an empty corpus, random bytes rarely get past a
// format's magic number, so most inputs are read as edits of a valid sample made in code
// (every format and the layouts the decoders must handle):
//   byte 0 below 0xC0: byte 1 picks the sample, byte 2 the share of it kept (255: all), and
//                      every further 3 bytes XOR one byte of it (16-bit position, value);
//   otherwise:         the bytes after byte 0 are the file itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "samples.hpp"

namespace image_tools::fuzz {

struct Input {
  std::vector<std::uint8_t> bytes;
  std::string name;  // for the extension fallback
};

inline const std::vector<samples::Sample>& seeds() {
  static const std::vector<samples::Sample> all = samples::all_kinds();
  return all;
}

inline Input make_input(const std::uint8_t* data, std::size_t size) {
  static const char* const kNames[] = {"f.png", "f.jpg", "f.gif", "f.webp", "f.tif", "f.bmp", "f"};
  Input in;
  if (size >= 3 && data[0] < 0xC0) {
    const samples::Sample& s = seeds()[data[1] % seeds().size()];
    in.bytes = s.bytes;
    in.name = "f." + s.name.substr(0, s.name.find('-'));
    for (std::size_t i = 3; i + 2 < size; i += 3) {
      const std::size_t pos = (data[i] | (data[i + 1] << 8)) % in.bytes.size();
      in.bytes[pos] ^= data[i + 2];
    }
    if (data[2] != 255) in.bytes.resize(in.bytes.size() * data[2] / 255);
  } else if (size >= 1) {
    in.bytes.assign(data + 1, data + size);
    in.name = kNames[data[0] % 7];
  }
  return in;
}

inline void check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace image_tools::fuzz
