// Image tools against vips and ImageMagick, side by side in one run:
//   fit a 6000 × 4000 JPEG to 1600 px, save as JPEG quality 82
//   the same, saved as WebP quality 80
//   the "small" preset on it (1280 px WebP with a 150 KB target)
//   store a 3840 × 2160 RGBA screenshot: fast PNG plus a 360 px WebP thumbnail
// Each job of ours runs in process from file to file; the tools run as commands doing the same
// work. Peak memory is measured per job in a fresh process (this program started again with
// --job), against 1.5 × (decoded image bytes + output bytes). Inputs are made at start in a
// temporary folder, removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "image_tools/clipboard.hpp"
#include "image_tools/presets.hpp"
#include "image_tools/process_file.hpp"
#include "peak_memory.hpp"
#include "samples.hpp"

// The program runs in three modes: the full comparison, --job to run one job in an existing
// folder, and --measure to run a command and print its peak memory. The full run makes the inputs,
// times each job and its tool commands through a Collector, then measures memory in child
// processes. jobs() copies g_root and g_convert into its table, so both must be set before it is
// called for the full run. Jobs and tools write to g_root/out, which is emptied between iterations
// and before each job's memory measurement.
extern char** environ;

namespace {

using namespace image_tools;

std::string g_root;
// Path of this executable, set at the top of main before the modes branch, because the memory
// measurements start the program again.
std::string g_self;
// The tool commands in jobs() repeat these sizes as text: the scale factors derive from 6000, and
// the raw screenshot is read as 3840x2160. A change here has to be made there too.
constexpr std::uint32_t kPhotoW = 6000, kPhotoH = 4000;
constexpr std::uint32_t kShotW = 3840, kShotH = 2160;

void remove_tree(const std::string& path) {
  ::nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
      64, FTW_DEPTH | FTW_PHYS);
}

// Ends with an empty folder whether or not dir existed, since a failed walk over a missing path is
// ignored.
void clear_folder(const std::string& dir) {
  remove_tree(dir);
  ::mkdir(dir.c_str(), 0755);
}

// A desktop screenshot: flat panels, window frames, lines of "text" and an icon grid.
Image screenshot() {
  Image im = make_image(kShotW, kShotH, 4);
  for (std::uint32_t y = 0; y < kShotH; ++y) {
    for (std::uint32_t x = 0; x < kShotW; ++x) {
      // Rows are stored one after another at 4 bytes a pixel: x = 10, y = 2 starts at (2 * 3840 +
      // 10) * 4 = 30760.
      std::uint8_t* p = &im.pixels[(std::size_t{y} * kShotW + x) * 4];
      std::uint8_t r = 236, g = 239, b = 244;  // desktop
      const bool window = x > 300 && x < 2600 && y > 150 && y < 1900;
      if (window) {
        r = g = b = 255;
        if (y < 200) r = 52, g = 101, b = 164;  // title bar
        // Lines are 14 rows high with 14 blank rows between, cut into marks 6 px wide with gaps of
        // 3. Where x / 400 is 2 or 5 (x from 800 to 1199 and 2000 to 2399) the column stays white.
        if (y > 260 && (y % 28) < 14 && (x % 9) < 6 && (x / 400) % 3 != 2) r = g = b = 30;  // text
      }
      // Squares of 120 px alternate: at x = 2900, y = 500 the sum 24 + 4 is even and gets the
      // colour, while at y = 400 the sum 24 + 3 is odd and stays desktop.
      if (x > 2800 && x < 3700 && y > 300 && y < 1500 && (x / 120 + y / 120) % 2 == 0)
        r = 200, g = 80, b = 60;
      p[0] = r, p[1] = g, p[2] = b, p[3] = 255;
    }
  }
  return im;
}

// Callers read a negative result as failure and anything else as the peak in KiB.
long run(std::vector<std::string> args) {
  return bench::run_for_peak(std::move(args));
}

bool have(const std::string& tool) {
  return run({"sh", "-c", "command -v " + tool}) >= 0;
}

long peak_kib(const std::vector<std::string>& command) {
  return bench::peak_kib(g_self, command);
}

// Empty means none was found, in which case the convert commands are never run.
std::string g_convert;  // ImageMagick's own binary, when installed

// ---- the jobs ----

ImageOptions fit_options(OutFormat format, std::uint8_t quality) {
  ImageOptions o;
  // Equal limits form a square box, like the 1600x1600 given to ImageMagick, so the longer side
  // decides: 6000 × 4000 becomes 1600 × 1067.
  o.max_width = 1600;
  o.max_height = 1600;
  o.format = format;
  o.quality = quality;
  return o;
}

// name serves as the prefix of the benchmark names and as the argument of --job, so it must be
// unique. decoded_bytes is width × height × channels, 72,000,000 for the photo, and feeds the
// memory budget.
struct Job {
  const char* name;
  std::function<void()> ours;
  std::vector<std::vector<std::string>> vips;  // commands, run one after another
  std::vector<std::vector<std::string>> convert;
  std::uint64_t decoded_bytes;
};

std::vector<Job> jobs() {
  const std::string in = g_root + "/photo.jpg";
  const std::string out = g_root + "/out";
  const std::string shot = g_root + "/shot.v";
  const std::string raw = "rgba:" + g_root + "/shot.rgba";
  const std::string scale = "0.266666667";  // 6000 → 1600, 4000 → 1067
  // The lambdas capture by value because they run after these local strings are gone. For
  // preset_small, 0.213333333 is 1280 / 6000 and 153600 is 150 × 1024 bytes. The clipboard job
  // takes vips two commands, while ImageMagick writes both files in one.
  return {
      {"fit_jpeg82",
       [=] { process_file(in, fit_options(OutFormat::jpeg, 82), out, ""); },
       {{"vips", "resize", in, out + "/v.jpg[Q=82]", scale, "--kernel", "lanczos3"}},
       {{g_convert, in, "-filter", "Lanczos", "-resize", "1600x1600", "-quality", "82",
         out + "/c.jpg"}},
       std::uint64_t{kPhotoW} * kPhotoH * 3},
      {"fit_webp80",
       [=] { process_file(in, fit_options(OutFormat::webp, 80), out, ""); },
       {{"vips", "resize", in, out + "/v.webp[Q=80]", scale, "--kernel", "lanczos3"}},
       {{g_convert, in, "-filter", "Lanczos", "-resize", "1600x1600", "-quality", "80",
         out + "/c.webp"}},
       std::uint64_t{kPhotoW} * kPhotoH * 3},
      {"preset_small",
       [=] { process_file(in, presets()[3].options, out, ""); },
       {{"vips", "resize", in, out + "/v.webp[Q=70]", "0.213333333", "--kernel", "lanczos3"}},
       {{g_convert, in, "-filter", "Lanczos", "-resize", "1280x1280", "-quality", "70", "-define",
         "webp:target-size=153600", out + "/c.webp"}},
       std::uint64_t{kPhotoW} * kPhotoH * 3},
      {"clipboard_image",
       [=] {
         // Built on the first call and kept for later ones in the same process; a --job child
         // builds its own.
         static const Image pixels = screenshot();
         save_clipboard_image(kShotW, kShotH, pixels.pixels, out + "/h.png", out + "/h_t.webp",
                              360);
       },
       {{"vips", "copy", shot, out + "/v.png[compression=1]"},
        {"vips", "thumbnail", shot, out + "/v_t.webp[Q=78]", "360"}},
       {{g_convert, "-size", "3840x2160", "-depth", "8", raw, "-quality", "15", "+write",
         "png:" + out + "/c.png", "-thumbnail", "360x360", "-quality", "78", out + "/c_t.webp"}},
       std::uint64_t{kShotW} * kShotH * 4},
  };
}

void BM_ours(benchmark::State& state, const Job& job) {
  for (auto _ : state) {
    job.ours();
    state.PauseTiming();
    clear_folder(g_root + "/out");
    state.ResumeTiming();
  }
}

void BM_tool(benchmark::State& state, const std::vector<std::vector<std::string>>& commands) {
  for (auto _ : state) {
    for (const auto& c : commands) {
      // The error keeps this run out of Collector's times, so the table shows it as not measured.
      if (run(c) < 0) state.SkipWithError("the tool failed");
    }
    state.PauseTiming();
    clear_folder(g_root + "/out");
    state.ResumeTiming();
  }
}

class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // The key is the full registered name, such as fit_jpeg82/ours, without the iteration suffix
      // the library adds for display.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        seconds[r.run_name.function_name] =
            r.real_accumulated_time / static_cast<double>(r.iterations);
    }
  }
  std::map<std::string, double> seconds;
};

std::uint64_t folder_bytes(const std::string& dir) {
  std::uint64_t total = 0;
  // These are the output names of our own jobs; a missing one adds nothing, and the tools' files
  // are not counted. A job that writes under another name needs it added here, or its budget comes
  // out too small.
  for (const auto& name : {"photo.jpg", "photo.webp", "h.png", "h_t.webp"}) {
    struct stat st {};
    if (::stat((dir + "/" + name).c_str(), &st) == 0)
      total += static_cast<std::uint64_t>(st.st_size);
  }
  return total;
}

}  // namespace

int main(int argc, char** argv) {
  {
    char exe[4096];
    // readlink does not terminate the string, so the returned length marks its end; argv[0] is the
    // fallback when it fails.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    g_self = n > 0 ? std::string(exe, static_cast<std::size_t>(n)) : std::string(argv[0]);
  }
  // Handled before the benchmark library sees the arguments, which belong to the command being
  // measured.
  if (argc >= 3 && std::strcmp(argv[1], "--measure") == 0) {
    const long kib = run(std::vector<std::string>(argv + 2, argv + argc));
    std::printf("%ld\n", kib);
    return kib >= 0 ? 0 : 1;
  }
  // A child started to measure one job's memory: run it once and leave.
  if (argc == 4 && std::strcmp(argv[1], "--job") == 0) {
    // The folder belongs to the parent, so this mode neither creates nor removes it. g_convert
    // stays empty, which touches only commands that are not run here.
    g_root = argv[3];
    for (const Job& job : jobs()) {
      if (job.name == std::string(argv[2])) job.ours();
    }
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base ? base : "/tmp") + "/images-bench.XXXXXX";
  if (!::mkdtemp(templ.data())) return 1;
  g_root = templ;
  ::mkdir((g_root + "/out").c_str(), 0755);

  std::fprintf(stderr, "generating inputs in %s\n", g_root.c_str());
  samples::write_file(g_root + "/photo.jpg",
                      samples::jpeg(samples::photo(kPhotoW, kPhotoH, 3, 3), {.quality = 90}));
  {
    const Image shot = screenshot();
    samples::write_file(g_root + "/shot.rgba", shot.pixels);
  }
  const bool vips = have("vips");
  if (vips) {
    // shot.rgba has no header, so the size and the 4 bands are spelled out once; the timed vips
    // commands then read shot.v without them.
    run({"vips", "rawload", g_root + "/shot.rgba", g_root + "/shot.v", std::to_string(kShotW),
         std::to_string(kShotH), "4", "--interpretation", "srgb"});
  }
  // The first name found wins, so the order is the preference.
  for (const char* name : {"convert-im6.q16", "magick", "convert"}) {
    if (have(name)) {
      g_convert = name;
      break;
    }
  }
  if (!vips) std::fprintf(stderr, "vips not installed: its column is skipped\n");
  if (g_convert.empty()) std::fprintf(stderr, "ImageMagick not installed: its column is skipped\n");

  static const std::vector<Job> all = jobs();
  for (const Job& job : all) {
    const std::string name = job.name;
    benchmark::RegisterBenchmark((name + "/ours").c_str(), BM_ours, job)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseRealTime();
    if (vips) {
      benchmark::RegisterBenchmark((name + "/vips").c_str(), BM_tool, job.vips)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(5)
          ->UseRealTime();
    }
    if (!g_convert.empty()) {
      benchmark::RegisterBenchmark((name + "/convert").c_str(), BM_tool, job.convert)
          ->Unit(benchmark::kMillisecond)
          ->Iterations(3)
          ->UseRealTime();
    }
  }
  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\n");
  for (const Job& job : all) {
    const std::string name = job.name;
    // -1 stands for a benchmark that was not registered, was filtered out or failed.
    auto seconds = [&](const std::string& who) {
      auto it = collector.seconds.find(name + "/" + who);
      return it == collector.seconds.end() ? -1.0 : it->second;
    };
    const double ours = seconds("ours");
    for (const auto& [tool, limit] :
         {std::pair<std::string, double>{"vips", 1.5}, {"convert", 0.5}}) {
      const double theirs = seconds(tool);
      if (ours < 0 || theirs < 0) {
        std::printf("%-16s %-8s not measured (tool missing?)\n", job.name, tool.c_str());
        continue;
      }
      // 300 ms against 250 ms for vips gives 1.20 and passes its 1.5; against 500 ms for convert
      // it gives 0.60 and misses 0.5.
      const double ratio = ours / theirs;
      std::printf("%-16s ours %7.1f ms  %-8s %7.1f ms  ratio %.2f (target at most %.2f) %s\n",
                  job.name, ours * 1000, tool.c_str(), theirs * 1000, ratio, limit,
                  ratio <= limit ? "ok" : "SLOWER");
    }
    // Peak memory, each in a fresh process.
    clear_folder(g_root + "/out");
    // A fresh process keeps earlier allocations of this one out of the peak. The folder was just
    // emptied, so folder_bytes then counts only what this child wrote.
    const long ours_kib = peak_kib({g_self, "--job", name, g_root});
    const std::uint64_t output = folder_bytes(g_root + "/out");
    long vips_kib = -1, convert_kib = -1;
    // The commands run one after another, so the job's peak is the largest of them and not their
    // sum.
    for (const auto& cmd : job.vips) vips_kib = vips ? std::max(vips_kib, peak_kib(cmd)) : -1;
    for (const auto& cmd : job.convert) {
      convert_kib = !g_convert.empty() ? std::max(convert_kib, peak_kib(cmd)) : -1;
    }
    // With 72,000,000 bytes decoded and 500,000 written, the budget is 1.5 × 72,500,000 / 1024,
    // about 106,201 KiB.
    const double budget_kib = 1.5 * static_cast<double>(job.decoded_bytes + output) / 1024.0;
    std::printf(
        "%-16s peak memory ours %ld KiB (target at most %.0f KiB = 1.5 x (decoded + output)) %s;"
        " vips %ld KiB, convert %ld KiB\n",
        job.name, ours_kib, budget_kib, ours_kib >= 0 && ours_kib <= budget_kib ? "ok" : "OVER",
        vips_kib, convert_kib);
  }
  // No job is called "none", so the child builds the table, runs nothing and shows the program's
  // own base cost.
  std::printf("a process of this program doing nothing peaks at %ld KiB\n",
              peak_kib({g_self, "--job", "none", g_root}));

  remove_tree(g_root);
  benchmark::Shutdown();
  return 0;
}
