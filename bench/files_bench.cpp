// File tools against the standard tools, side by side in one run:
//   zip_paths     vs  zip -r -6    (100 MB tree: text, random data, many small files)
//   extract_zip   vs  unzip        (the same archive)
//   sha256_file   vs  openssl dgst -sha256   (1 GB file)
//   plan_rename_rule with a regular expression over 10,000 files
// The data is generated in a temporary folder at start and removed at the end. Each figure is
// printed beside its reference with the ratio and the target.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <ftw.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "file_tools/files.hpp"
#include "file_tools/rename.hpp"
#include "file_tools/zip.hpp"

// Main builds the test data under g_root, registers the benchmarks by name, runs them through a
// Collector and prints the comparison. The benchmark bodies derive their paths from g_root, so the
// data has to exist before they run. run_tool starts the standard tools as child processes, so
// their times include process start, while file_tools is called in process. Collector files mean
// times under the registered names and compare looks them up by the same strings, so the two must
// stay equal.
extern char** environ;

namespace {

std::string g_root;  // the temporary folder

// FTW_DEPTH visits a folder's contents before the folder, so remove finds it empty; FTW_PHYS keeps
// links from being followed, so a link goes and its target stays. A nonzero return from remove
// ends the walk.
void remove_tree(const std::string& path) {
  ::nftw(
      path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return ::remove(p); },
      64, FTW_DEPTH | FTW_PHYS);
}

void write_file(const std::string& path, const std::string& data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A short write ends the program just as a failed open does. Empty data passes, as zero bytes
  // written equals size zero; the rename files are made that way.
  if (fd < 0 || ::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) {
    std::perror(path.c_str());
    std::exit(1);
  }
  ::close(fd);
}

std::string random_bytes(std::mt19937_64& rng, std::size_t n) {
  std::string s(n, '\0');
  // Each draw fills 8 bytes, so 4096 bytes take 512 draws. A size that is not a multiple of 8
  // would keep zeros at its end.
  for (std::size_t i = 0; i + 8 <= n; i += 8) {
    std::uint64_t v = rng();
    std::memcpy(&s[i], &v, 8);
  }
  return s;
}

std::string text_bytes(std::mt19937_64& rng, std::size_t n) {
  static const char* const kWords[] = {
      "clipboard", "history", "palette", "the", "of",   "and",   "snippet",  "archive", "folder",
      "rename",    "image",   "paste",   "a",   "with", "files", "workflow", "droplet", "settings"};
  std::string s;
  // The loop overshoots by at most 9 bytes: from n - 1, the longest word (9 letters) and its
  // separator reach n + 9. The spare 16 cover that without a reallocation, and resize cuts back to
  // n.
  s.reserve(n + 16);
  while (s.size() < n) {
    s += kWords[rng() % std::size(kWords)];
    s += rng() % 12 == 0 ? '\n' : ' ';
  }
  s.resize(n);
  return s;
}

// 100 MB: 40 MB of text in 8 files, 40 MB of random data in 4 files, 20 MB in 5,000 small files
// spread over 50 folders.
void make_tree(const std::string& tree) {
  // The fixed seed gives the same tree on every run. The files draw from this one generator in
  // turn, so changing the order or size of one changes those after it.
  std::mt19937_64 rng(42);
  ::mkdir(tree.c_str(), 0755);
  ::mkdir((tree + "/text").c_str(), 0755);
  ::mkdir((tree + "/random").c_str(), 0755);
  ::mkdir((tree + "/small").c_str(), 0755);
  for (int i = 0; i < 8; ++i)
    write_file(tree + "/text/t" + std::to_string(i) + ".txt", text_bytes(rng, 5 << 20));
  for (int i = 0; i < 4; ++i)
    write_file(tree + "/random/r" + std::to_string(i) + ".bin", random_bytes(rng, 10 << 20));
  for (int d = 0; d < 50; ++d) {
    std::string dir = tree + "/small/d" + std::to_string(d);
    ::mkdir(dir.c_str(), 0755);
    for (int f = 0; f < 100; ++f) {
      std::size_t n = 4096;
      write_file(dir + "/f" + std::to_string(f) + ".txt",
                 f % 4 == 0 ? random_bytes(rng, n) : text_bytes(rng, n));
    }
  }
}

// Runs argv with its output discarded and the working folder `cwd`; false when it fails.
bool run_tool(std::vector<std::string> args, const std::string& cwd = "") {
  std::vector<char*> argv;
  // argv needs writable strings, hence args by value; the pointers hold only while args is left
  // unchanged.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  // With cwd as the starting point, the relative argument "tree" gives archive names that begin
  // with tree/ and not with the temporary folder's path.
  if (!cwd.empty()) posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
  pid_t pid;
  // The error number is the return value, and pid is set only when that is 0, so waitpid must not
  // be reached otherwise.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A tool killed by a signal has no exit code, so WIFEXITED is tested first and such an end
  // counts as failure.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool have_tool(const std::string& name) {
  return run_tool({"sh", "-c", "command -v " + name});
}

void BM_zip_paths(benchmark::State& state) {
  for (auto _ : state) {
    file_tools::zip_paths({g_root + "/tree"}, g_root + "/ours.zip");
    state.PauseTiming();
    ::unlink((g_root + "/ours.zip").c_str());
    state.ResumeTiming();
  }
}

void BM_zip_tool(benchmark::State& state) {
  for (auto _ : state) {
    if (!run_tool({"zip", "-r", "-6", "-q", g_root + "/tool.zip", "tree"}, g_root))
      state.SkipWithError("zip failed");
    // zip updates an archive that already exists, so without the removal later iterations would do
    // different work from the first.
    state.PauseTiming();
    ::unlink((g_root + "/tool.zip").c_str());
    state.ResumeTiming();
  }
}

void BM_extract_zip(benchmark::State& state) {
  for (auto _ : state) {
    file_tools::ExtractResult r = file_tools::extract_zip(g_root + "/ref.zip", g_root + "/x-ours");
    state.PauseTiming();
    remove_tree(g_root + "/x-ours");
    state.ResumeTiming();
  }
}

void BM_unzip_tool(benchmark::State& state) {
  for (auto _ : state) {
    if (!run_tool({"unzip", "-q", "-o", g_root + "/ref.zip", "-d", g_root + "/x-tool"}))
      state.SkipWithError("unzip failed");
    state.PauseTiming();
    remove_tree(g_root + "/x-tool");
    state.ResumeTiming();
  }
}

void BM_sha256_file(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(file_tools::sha256_file(g_root + "/big.bin"));
  // 1ll << 30 has to match the size of big.bin as main writes it, or the reported throughput is
  // off.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1ll << 30));
}

void BM_openssl_dgst(benchmark::State& state) {
  for (auto _ : state) {
    if (!run_tool({"openssl", "dgst", "-sha256", g_root + "/big.bin"}))
      state.SkipWithError("openssl failed");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * (1ll << 30));
}

void BM_plan_regex_rename_10k(benchmark::State& state) {
  std::vector<std::string> paths;
  for (int i = 0; i < 10000; ++i)
    paths.push_back(g_root + "/names/IMG_" + std::to_string(i) + ".jpg");
  file_tools::RenameRule rule{file_tools::RenameRule::Regex{"IMG_(\\d+)", "photo-${1}", false}};
  for (auto _ : state) {
    auto plans = file_tools::rename::plan_rename_rule(paths, rule, "2025-03-04");
    benchmark::DoNotOptimize(plans);
  }
}

// Collects the mean real time of every benchmark for the side-by-side table.
class Collector : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Aggregate rows and failed runs are passed over. function_name lacks suffixes such as
      // /iterations:3, so the key equals the registered name. 6 s accumulated over 3 iterations is
      // stored as 2 s.
      if (r.run_type == Run::RT_Iteration && !r.error_occurred)
        seconds[r.run_name.function_name] =
            r.real_accumulated_time / static_cast<double>(r.iterations);
    }
  }
  std::map<std::string, double> seconds;
};

void compare(const Collector& c, const char* ours, const char* theirs, const char* label,
             double limit) {
  auto a = c.seconds.find(ours), b = c.seconds.find(theirs);
  if (a == c.seconds.end() || b == c.seconds.end()) {
    std::printf("%-28s not measured (tool missing?)\n", label);
    return;
  }
  // With a limit of 1.2, 1.1 s against 1.0 s gives 1.10 and passes; 1.3 s gives 1.30 and prints
  // SLOWER.
  double ratio = a->second / b->second;
  std::printf("%-28s ours %8.3f s   reference %8.3f s   ratio %.2f (at most %.2f) %s\n", label,
              a->second, b->second, ratio, limit, ratio <= limit ? "ok" : "SLOWER");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  const char* base = std::getenv("TMPDIR");
  std::string templ = std::string(base ? base : "/tmp") + "/files-bench.XXXXXX";
  // mkdtemp replaces the six X characters in place, so g_root can be copied only afterwards.
  if (!::mkdtemp(templ.data())) return 1;
  g_root = templ;

  std::fprintf(stderr, "generating test data in %s\n", g_root.c_str());
  make_tree(g_root + "/tree");
  {
    std::mt19937_64 rng(7);
    int fd = ::open((g_root + "/big.bin").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // One 64 MiB block written 16 times makes exactly 1 GiB with only the block in memory. After a
    // failed open, the first write fails too and ends the program.
    std::string chunk = random_bytes(rng, 64 << 20);
    for (int i = 0; i < 16; ++i) {
      if (::write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) return 1;
    }
    ::close(fd);
  }
  ::mkdir((g_root + "/names").c_str(), 0755);
  for (int i = 0; i < 10000; ++i)
    write_file(g_root + "/names/IMG_" + std::to_string(i) + ".jpg", "");

  const bool tools = have_tool("zip") && have_tool("unzip");
  if (tools) {
    run_tool({"zip", "-r", "-6", "-q", g_root + "/ref.zip", "tree"}, g_root);
  } else {
    // extract_zip needs ref.zip even when it has no reference to run against, so zip_paths makes
    // it here.
    file_tools::zip_paths({g_root + "/tree"}, g_root + "/ref.zip");
    std::fprintf(stderr, "zip or unzip not installed: their columns are skipped\n");
  }

  // A fixed iteration count avoids the library's sizing runs. Real time is used because this
  // process's CPU time would miss the work of child processes.
  benchmark::RegisterBenchmark("zip_paths", BM_zip_paths)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3)
      ->UseRealTime();
  if (tools)
    benchmark::RegisterBenchmark("zip_tool", BM_zip_tool)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
  benchmark::RegisterBenchmark("extract_zip", BM_extract_zip)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(5)
      ->UseRealTime();
  if (tools)
    benchmark::RegisterBenchmark("unzip_tool", BM_unzip_tool)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5)
        ->UseRealTime();
  benchmark::RegisterBenchmark("sha256_file", BM_sha256_file)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3)
      ->UseRealTime();
  if (have_tool("openssl"))
    benchmark::RegisterBenchmark("openssl_dgst", BM_openssl_dgst)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3)
        ->UseRealTime();
  benchmark::RegisterBenchmark("plan_regex_rename_10k", BM_plan_regex_rename_10k)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime();

  Collector collector;
  benchmark::RunSpecifiedBenchmarks(&collector);

  std::printf("\n");
  compare(collector, "zip_paths", "zip_tool", "zip_paths vs zip -r -6", 1.2);
  compare(collector, "extract_zip", "unzip_tool", "extract_zip vs unzip", 1.2);
  compare(collector, "sha256_file", "openssl_dgst", "sha256_file vs openssl", 1.25);
  // No tool does this job, so the mean is held against a fixed 0.05 s instead of a ratio.
  auto plan = collector.seconds.find("plan_regex_rename_10k");
  if (plan != collector.seconds.end())
    std::printf("%-28s ours %8.3f ms  target  under 50 ms %s\n", "plan 10,000 regex renames",
                plan->second * 1000, plan->second < 0.05 ? "ok" : "SLOWER");

  remove_tree(g_root);
  benchmark::Shutdown();
  return 0;
}
