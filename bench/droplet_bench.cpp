// The built-in "web image" droplet over a batch of 12-megapixel JPEGs (4000 × 3000, photo-like),
// through the real droplet runner, against image_tools::process_file doing the same job (the
// recipe's merged options) over the same files. Per-image times are printed beside the target
// (the droplet within 1.2 × image tools).
//
// A droplet must decode each input once. Two checks show it: libjpeg's jpeg_start_decompress is
// wrapped here to count decodes per input, and the droplet's extra time over image tools is
// compared with the time of one decode alone (a second decode would add about that much).
//
// VORLIX_BENCH_DROPLET_IMAGES sets the number of images (default 200). Inputs are made at start
// in a temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <jpeglib.h>

#include "image_tools/decode.hpp"
#include "image_tools/options.hpp"
#include "image_tools/process_file.hpp"
#include "samples.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/run.hpp"

namespace {

// Only ever grows; readers take the difference between two loads. It is atomic so that decodes on
// several threads are all counted.
std::atomic<long> g_decodes{0};

}  // namespace

// Every full JPEG decode starts here; the header-only reads of the image tools do not.
extern "C" boolean jpeg_start_decompress(j_decompress_ptr cinfo) {
  using Fn = boolean (*)(j_decompress_ptr);
  // RTLD_NEXT finds the next definition after this one in the library search order, which is
  // libjpeg's own; calling the function by name would recurse into this wrapper. The static keeps
  // the lookup to a single time. A null result means no later library defines the symbol, and
  // without it no decode could go on.
  static const Fn real = reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, "jpeg_start_decompress"));
  if (real == nullptr) std::abort();
  g_decodes.fetch_add(1, std::memory_order_relaxed);
  return real(cinfo);
}

namespace {

constexpr std::uint32_t kWidth = 4000, kHeight = 3000;
constexpr std::size_t kDefaultImages = 200;
// Distinct pictures; the rest of the batch repeats their bytes under other names, which costs
// the decoder the same and keeps the set-up short.
constexpr std::size_t kDistinct = 8;
constexpr double kLimit = 1.2;

// Filled by main before the benchmarks run, since the benchmark functions take no arguments beyond
// their state.
std::string g_root;
std::vector<std::string> g_inputs;
workflow_engine::Droplet g_droplet;
image_tools::ImageOptions g_options;

// FTW_DEPTH visits a folder's contents before the folder, which remove needs because it refuses a
// non-empty one. FTW_PHYS keeps the walk from following symbolic links out of the tree. A missing
// path is harmless: the result is ignored, as on the first iteration when no output folder exists.
void remove_tree(const std::string& path) {
  ::nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
      64, FTW_DEPTH | FTW_PHYS);
}

// Formats without regard to locale: fixed(1.2, 2) gives "1.20". A value too long for the buffer
// comes out as "?".
std::string fixed(double v, int digits) {
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
  return ec == std::errc() ? std::string(buf, end) : std::string("?");
}

std::string whole(std::size_t v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, ec == std::errc() ? end : buf);
}

// Unset or empty quietly means the default. The entire text must be a number, so "20x", "-5", "0"
// and a value too large for size_t print a notice and also give the default. The result is
// therefore at least 1, which the divisions by the count rely on.
std::size_t image_count() {
  const char* text = std::getenv("VORLIX_BENCH_DROPLET_IMAGES");
  if (text == nullptr || *text == '\0') return kDefaultImages;
  const std::string_view s(text);
  std::size_t n = 0;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  if (ec != std::errc() || end != s.data() + s.size() || n == 0) {
    std::cerr << "VORLIX_BENCH_DROPLET_IMAGES is not a positive whole number; using "
              << kDefaultImages << "\n";
    return kDefaultImages;
  }
  return n;
}

// The options the recipe's image steps amount to, as the runner merges them (its default
// quality is 85 until a compress step sets one).
image_tools::ImageOptions recipe_options(const workflow_engine::Droplet& d) {
  using workflow_engine::Step;
  image_tools::ImageOptions o;
  o.quality = 85;
  // A step stores "no limit" as 0, while the options express it as an empty optional.
  auto limit = [](std::uint32_t v) {
    return v == 0 ? std::nullopt : std::optional<std::uint32_t>(v);
  };
  // Later steps overwrite earlier ones of the same kind, and a resize sets both limits, so a 0 in
  // it clears a limit set before. Step kinds not listed here leave the options alone.
  for (const Step& step : d.steps) {
    if (const auto* r = std::get_if<Step::Resize>(&step.kind)) {
      o.max_width = limit(r->max_width);
      o.max_height = limit(r->max_height);
    } else if (const auto* c = std::get_if<Step::Convert>(&step.kind)) {
      o.format = c->format;
    } else if (const auto* q = std::get_if<Step::Compress>(&step.kind)) {
      o.quality = q->quality;
      o.target_kb = q->target_kb;
    } else if (const auto* t = std::get_if<Step::Rotate>(&step.kind)) {
      o.rotate = t->degrees;
    }
  }
  return o;
}

// Decodes counted per benchmark over its last iteration.
std::map<std::string, long> g_decodes_seen;

// The counter is not reset between runs, hence the subtraction: 400 before and 600 after gives 200
// for this iteration. Each call replaces the figure of the iteration before.
void count_decodes(const char* name, long before) {
  g_decodes_seen[name] = g_decodes.load() - before;
}

// Gives the cost of one decode, the yardstick that report uses to judge the droplet's extra time.
void BM_decode_only(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& in : g_inputs) {
      const image_tools::OpenedImage opened = image_tools::open(in);
      // Makes the pixels count as used, so the optimiser cannot drop work whose result nobody
      // reads.
      benchmark::DoNotOptimize(opened.image.pixels.data());
    }
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_inputs.size()));
}

void BM_image_tools(benchmark::State& state) {
  const std::string out = g_root + "/out-tools";
  for (auto _ : state) {
    state.PauseTiming();
    // Output of the previous iteration goes while the clock is stopped, so each iteration starts
    // without an output folder and the deletion is not timed.
    remove_tree(out);
    const long before = g_decodes.load();
    state.ResumeTiming();
    try {
      for (const std::string& in : g_inputs) image_tools::process_file(in, g_options, out, "-web");
    } catch (const std::exception& e) {
      // A benchmark marked as failed must leave its loop at once. Collector then skips the run, so
      // report sees it as not measured.
      state.SkipWithError(e.what());
      break;
    }
    state.PauseTiming();
    count_decodes("web_image/image_tools", before);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_inputs.size()));
}

void BM_droplet(benchmark::State& state) {
  const std::string out = g_root + "/out-droplet";
  // Never set to true, so the batch always runs without being cancelled; the progress callback is
  // empty to add next to nothing to the time.
  const std::atomic<bool> cancel{false};
  const workflow_engine::ProgressFn progress = [](workflow_engine::RunProgress) {};
  const std::string today = workflow_engine::today_utc();
  for (auto _ : state) {
    state.PauseTiming();
    remove_tree(out);
    const long before = g_decodes.load();
    state.ResumeTiming();
    workflow_engine::RunReport report;
    try {
      report = workflow_engine::run(g_droplet, g_inputs, out, today, cancel, progress);
    } catch (const std::exception& e) {
      state.SkipWithError(e.what());
      break;
    }
    state.PauseTiming();
    count_decodes("web_image/droplet", before);
    // Errors can come back in the report as well as by exception, and a batch with missing outputs
    // would look faster than it is, so either one spoils the run.
    if (!report.errors.empty() || report.outputs.size() != g_inputs.size()) {
      state.SkipWithError(report.errors.empty() ? "the droplet made too few files"
                                                : report.errors.front().message.c_str());
      break;
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * g_inputs.size()));
}

// Prints the usual console table and also keeps the wall-clock seconds per iteration of each
// benchmark, for report to compare afterwards.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // The accumulated time covers all iterations, so 12 s over 3 iterations is stored as 4 s,
      // the time of one whole batch. Aggregate rows and failed runs are left out. The key is the
      // registered name without the suffixes the library adds for iterations and real time.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        seconds[r.run_name.function_name] =
            r.real_accumulated_time / static_cast<double>(r.iterations);
    }
  }
  std::map<std::string, double> seconds;
};

void make_inputs(std::size_t count) {
  ::mkdir((g_root + "/in").c_str(), 0755);
  std::vector<image_tools::samples::Bytes> distinct;
  // The index serves as the seed, so each picture differs; a batch smaller than kDistinct makes
  // only as many as it needs.
  for (std::size_t i = 0; i < kDistinct && i < count; ++i) {
    distinct.push_back(image_tools::samples::jpeg(
        image_tools::samples::photo(kWidth, kHeight, 3, static_cast<std::uint32_t>(i + 1)),
        {.quality = 90}));
  }
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = whole(i + 1);
    // Pads to three digits, "7" to "007". The min stops the unsigned subtraction from wrapping for
    // names of four digits or more.
    name.insert(0, 3 - std::min<std::size_t>(3, name.size()), '0');
    g_inputs.push_back(g_root + "/in/photo-" + name + ".jpg");
    // Pictures are reused in turn: with 8 distinct ones, photo-009 has the bytes of photo-001.
    image_tools::samples::write_file(g_inputs.back(), distinct[i % distinct.size()]);
  }
}

void report(const Collector& collector) {
  // Stored times are for a whole batch, so they are divided by the number of inputs. A missing
  // benchmark gives -1, which no real time can be.
  auto per_image = [&](const char* name) {
    auto it = collector.seconds.find(name);
    return it == collector.seconds.end() ? -1.0 : it->second / static_cast<double>(g_inputs.size());
  };
  const double decode = per_image("web_image/decode_only");
  const double tools = per_image("web_image/image_tools");
  const double droplet = per_image("web_image/droplet");
  const std::string n = whole(g_inputs.size());
  std::cout << "\n";
  if (tools < 0 || droplet < 0) {
    std::cout << "web-image droplet: not measured (a run failed)\n";
    return;
  }
  // At 330 ms for the droplet and 300 ms for image tools the ratio is 1.10, within the limit.
  const double ratio = droplet / tools;
  std::cout << "web-image droplet over " << n << " 12 MP JPEGs: droplet "
            << fixed(droplet * 1000, 1) << " ms/image, image tools " << fixed(tools * 1000, 1)
            << " ms/image, ratio " << fixed(ratio, 2) << " (target at most " << fixed(kLimit, 2)
            << ") " << (ratio <= kLimit ? "ok" : "SLOWER") << "\n";

  auto decodes = [&](const char* name) {
    auto it = g_decodes_seen.find(name);
    return it == g_decodes_seen.end()
               ? -1.0
               : static_cast<double>(it->second) / static_cast<double>(g_inputs.size());
  };
  const double droplet_decodes = decodes("web_image/droplet");
  // The comparison is on the exact average, not the printed one: 201 decodes for 200 inputs is
  // 1.005, which can print as 1.00 yet is reported as NOT ONCE. A missing count, -1, is reported
  // the same way.
  std::cout << "web-image droplet decodes per input " << fixed(droplet_decodes, 2)
            << " (target 1.00; image tools " << fixed(decodes("web_image/image_tools"), 2) << ") "
            << (droplet_decodes == 1.0 ? "ok" : "NOT ONCE") << "\n";
  // Skipped when the decode benchmark has no figure, as when a filter left it out. With 330 ms
  // against 300 ms and a decode of 60 ms, the extra 30 ms is too little for a second decode.
  if (decode > 0) {
    const double extra = droplet - tools;
    std::cout << "web-image droplet time over image tools " << fixed(extra * 1000, 1)
              << " ms/image, one decode alone " << fixed(decode * 1000, 1)
              << " ms/image (target below one decode: a second decode would add about that) "
              << (extra < decode ? "ok" : "SLOWER") << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const std::size_t count = image_count();

  for (auto& d : workflow_engine::builtin_droplets()) {
    if (d.id == "web-image") g_droplet = d;
  }
  // An empty id means the loop above matched nothing, as g_droplet starts out default-constructed.
  if (g_droplet.id.empty()) {
    std::cerr << "no built-in \"web-image\" droplet\n";
    return 1;
  }
  g_options = recipe_options(g_droplet);

  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base ? base : "/tmp") + "/droplet-bench.XXXXXX";
  // mkdtemp writes the chosen name over the X's in place, so it needs the string's own buffer, and
  // templ holds the real path afterwards.
  if (!::mkdtemp(templ.data())) {
    std::perror("mkdtemp");
    return 1;
  }
  g_root = templ;

  int status = 0;
  try {
    std::cerr << "generating " << count << " JPEGs of " << kWidth << " x " << kHeight << " in "
              << g_root << "\n";
    make_inputs(count);

    // Few iterations over a small batch, one over a large one: each iteration is the whole batch.
    const auto iterations = static_cast<benchmark::IterationCount>(
        std::max<std::size_t>(1, std::min<std::size_t>(5, 40 / count)));
    // With the formula above, 10 images give 4 iterations, while 200 give 40 / 200 = 0, raised to
    // 1. Registration happens at run time because the iteration count depends on the batch size.
    // The names must match the ones report and count_decodes use as keys.
    for (auto [name, fn] : {std::pair{"web_image/decode_only", &BM_decode_only},
                            std::pair{"web_image/image_tools", &BM_image_tools},
                            std::pair{"web_image/droplet", &BM_droplet}}) {
      benchmark::RegisterBenchmark(name, fn)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(iterations)
          ->UseRealTime();
    }
    Collector collector;
    benchmark::RunSpecifiedBenchmarks(&collector);
    report(collector);
  } catch (const std::exception& e) {
    std::cerr << "droplet_bench: " << e.what() << "\n";
    status = 1;
  }
  // Reached after success and after a caught exception alike, so the generated files are removed
  // in both cases.
  remove_tree(g_root);
  benchmark::Shutdown();
  return status;
}
