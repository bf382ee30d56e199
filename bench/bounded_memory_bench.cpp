// Peak memory of work on large or hostile input, each job in a fresh process: the JSON text
// actions on a 50 MB file, parsing 32 MiB of small numbers, and images whose headers declare far
// more than their data holds. Figures are printed beside the input size and their goal.
//
// Usage: bounded_memory_bench            runs every job and prints the figures
//        bounded_memory_bench --job NAME FILE   runs one job (used by the above)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "action_engine/text.hpp"
#include "foundation/json.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/rotate.hpp"
#include "peak_memory.hpp"

#include <zlib.h>

namespace {

std::string g_self;

std::string read_all(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

void write_all(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

// A document like an export of records: objects with strings, numbers, booleans and a nested
// array, about `bytes` long.
std::string records(std::size_t bytes) {
  std::string out = "[";
  for (int i = 0; out.size() < bytes; ++i) {
    if (i > 0) out += ",";
    const std::string n = std::to_string(i);
    out += "{\"id\":" + n + ",\"name\":\"record number " + n + "\",\"price\":" + n +
           ".25,\"active\":true,\"tags\":[\"a\",\"b\",\"c\"],\"note\":null}";
  }
  return out + "]";
}

std::string zeros(std::size_t bytes) {
  std::string out = "[0";
  out.reserve(bytes + 2);
  while (out.size() + 2 < bytes) out += ",0";
  return out + "]";
}

// A GIF of a few dozen bytes declaring a 10000 × 10000 screen and frame, whose data stops at
// once.
std::string tiny_gif() {
  std::string g = "GIF89a";
  auto le16 = [&](int v) { g += static_cast<char>(v & 0xFF), g += static_cast<char>(v >> 8); };
  le16(10000), le16(10000);
  g += '\x80', g += '\0', g += '\0';          // global table of two colours
  g += std::string("\0\0\0\xFF\xFF\xFF", 6);  // black, white
  g += ',';
  le16(0), le16(0), le16(10000), le16(10000);
  g += '\0';
  g += '\x02';                             // LZW minimum code size
  g += std::string("\x02\x4C\x01\0;", 5);  // one tiny block, then the end
  return g;
}

// A PNG declaring 10000 × 10000 RGBA whose data is cut after a few rows' worth.
std::string truncated_png() {
  auto be32 = [](std::string& s, std::uint32_t v) {
    for (int i = 3; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
  };
  auto chunk = [&](std::string& out, const char* type, const std::string& data) {
    be32(out, static_cast<std::uint32_t>(data.size()));
    const std::string body = type + data;
    out += body;
    be32(out, static_cast<std::uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()),
                                               static_cast<uInt>(body.size()))));
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  std::string ihdr;
  be32(ihdr, 10000), be32(ihdr, 10000);
  ihdr += std::string("\x08\x06\0\0\0", 5);  // 8-bit RGBA, not interlaced
  chunk(png, "IHDR", ihdr);
  const std::string rows(16 * 40001, '\0');
  uLongf size = compressBound(static_cast<uLong>(rows.size()));
  std::string z(size, '\0');
  compress2(reinterpret_cast<Bytef*>(z.data()), &size, reinterpret_cast<const Bytef*>(rows.data()),
            static_cast<uLong>(rows.size()), 6);
  z.resize(size - 4);  // the stream goes on, as far as the reader can tell
  chunk(png, "IDAT", z);
  return png;
}

int run_job(const std::string& name, const std::string& file) {
  const std::string text = read_all(file);
  try {
    if (name == "pretty") return action_engine::text::run("text.json_pretty", text).empty();
    if (name == "minify") return action_engine::text::run("text.json_minify", text).empty();
    if (name == "parse") return foundation::json::parse(text).items.empty();
    if (name == "turn") {
      // A quarter turn of 100 megapixels of RGB, as an EXIF orientation asks for.
      image_tools::Image image = image_tools::make_image(10000, 10000, 3);
      for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = static_cast<std::uint8_t>(i);
      const auto t0 = std::chrono::steady_clock::now();
      image = image_tools::apply_orientation(std::move(image), 6);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
      write_all(file, std::to_string(ms));
      return image.width == 10000 ? 0 : 1;
    }
    if (name == "gif" || name == "png") {
      const std::vector<std::uint8_t> bytes(text.begin(), text.end());
      image_tools::decode(bytes);
      return 1;  // must not succeed
    }
  } catch (const std::exception&) {
    return name == "gif" || name == "png" ? 0 : 1;
  }
  return 0;  // "none": the program alone
}

long peak_kib(const std::string& job, const std::string& file) {
  return bench::peak_kib(g_self, {g_self, "--job", job, file});
}

double mib(double bytes) {
  return bytes / (1 << 20);
}

}  // namespace

int main(int argc, char** argv) {
  g_self = argv[0];
  if (argc >= 2 && std::strcmp(argv[1], "--measure") == 0) {
    std::printf("%ld\n", bench::run_for_peak(std::vector<std::string>(argv + 2, argv + argc)));
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "--job") == 0) return run_job(argv[2], argv[3]);

  char dir_template[] = "/tmp/bounded-bench.XXXXXX";
  const std::string dir = ::mkdtemp(dir_template);
  const std::string json_file = dir + "/records.json";
  const std::string zeros_file = dir + "/zeros.json";
  const std::string gif_file = dir + "/tiny.gif";
  const std::string png_file = dir + "/cut.png";
  const std::string turn_file = dir + "/turn-time.txt";
  const std::string records_text = records(50'000'000);
  write_all(json_file, records_text);
  const std::string pretty = action_engine::text::run("text.json_pretty", records_text);
  const std::string minified = action_engine::text::run("text.json_minify", records_text);
  const std::size_t zeros_bytes = std::size_t{32} << 20;
  write_all(zeros_file, zeros(zeros_bytes));
  write_all(gif_file, tiny_gif());
  write_all(png_file, truncated_png());

  const long base = peak_kib("none", gif_file);
  std::printf("a process of this program doing nothing peaks at %ld KiB\n", base);
  struct Figure {
    const char* job;
    const char* what;
    const std::string& file;
    double input;
    double goal;  // bytes
    const char* goal_text;
    double reference;  // MiB, this program on the tree before streaming and the row-wise decoders
  };
  const Figure figures[] = {
      {"pretty", "json_pretty of a 50 MB file", json_file, double(records_text.size()),
       double(records_text.size() + 2 * pretty.size()), "file + 2 x output", 868.1},
      {"minify", "json_minify of a 50 MB file", json_file, double(records_text.size()),
       double(records_text.size() + 2 * minified.size()), "file + 2 x output", 838.5},
      {"parse", "parse of 32 MiB of [0,0,...]", zeros_file, double(zeros_bytes),
       double(zeros_bytes) / 2 * 40 + double(zeros_bytes), "file + 40 bytes a value", 1747.6},
      {"gif", "tiny GIF declaring 10000 x 10000", gif_file, double(tiny_gif().size()), 16 << 20,
       "16 MiB", 381.3},
      {"png", "PNG declaring 10000 x 10000, cut short", png_file, double(truncated_png().size()),
       16 << 20, "16 MiB", 381.5},
      {"turn", "quarter turn of 10000 x 10000 RGB", turn_file, 300e6, 300e6 + (16 << 20),
       "the image + 16 MiB", 571.7},
  };
  for (const Figure& f : figures) {
    const long kib = peak_kib(f.job, f.file);
    const double bytes = (kib - base) * 1024.0;
    std::printf(
        "%-40s file %8.1f MiB: peak %8.1f MiB above the idle program (target at most "
        "%.1f MiB = %s; reference before: %.1f MiB) %s\n",
        f.what, mib(f.input), mib(bytes), mib(f.goal), f.goal_text, f.reference,
        kib >= 0 && bytes <= f.goal ? "ok" : "OVER");
  }
  std::printf("the quarter turn took %s ms\n", read_all(turn_file).c_str());
  for (const std::string& f : {json_file, zeros_file, gif_file, png_file, turn_file})
    ::unlink(f.c_str());
  ::rmdir(dir.c_str());
  return 0;
}
