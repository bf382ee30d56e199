// Helpers shared by the image-tools tests: a scratch folder and pixel comparisons.
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "image_tools/image.hpp"

namespace image_tools::testing {

class TempDir {
 public:
  TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "image-tools-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::vector<std::uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>()};
}

inline bool exists(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0;
}

inline std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// How far `actual` is from `expected` (same size), in RGBA: the largest and the mean
// difference per channel, colour differences weighted by the expected alpha (what shows once the
// image is laid on a background). With `binary_alpha`, expected alpha is first taken as 0 below
// 128 and 255 from there (palette formats keep one transparent colour).
struct Difference {
  int max = 0;
  double mean = 0;
};

inline Difference difference(const Image& expected, const Image& actual,
                             bool binary_alpha = false) {
  if (expected.width != actual.width || expected.height != actual.height) return {1000, 1000};
  const Image e = to_rgba(Image(expected));
  const Image a = to_rgba(Image(actual));
  Difference d;
  double sum = 0;
  for (std::size_t i = 0; i < e.pixels.size(); i += 4) {
    int ea = e.pixels[i + 3];
    if (binary_alpha) ea = ea < 128 ? 0 : 255;
    const int da = std::abs(ea - a.pixels[i + 3]);
    d.max = std::max(d.max, da);
    sum += da;
    for (int c = 0; c < 3; ++c) {
      const int dc = std::abs(e.pixels[i + c] - a.pixels[i + c]) * ea / 255;
      d.max = std::max(d.max, dc);
      sum += dc;
    }
  }
  d.mean = e.pixels.empty() ? 0 : sum / static_cast<double>(e.pixels.size());
  return d;
}

inline int max_difference(const Image& expected, const Image& actual, bool binary_alpha = false) {
  return difference(expected, actual, binary_alpha).max;
}

}  // namespace image_tools::testing
