// One capture as the monitor thread runs it after a copy, through the in-memory desktop: reading
// the clipboard, the skip tests, storing an image's files and saving the entry.
// References (median per capture):
//   a 2,000,000-byte text                              under 10 ms (99th percentile under 15 ms)
//   a 4096 × 2560 image (PNG decode, hash, PNG and thumbnail written)  under 400 ms
// Between two copies the monitor has its idle moment, as it has between polls, untimed.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "app/state.hpp"
#include "capture/monitor.hpp"
#include "clipboard_core/store.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/image.hpp"
#include "platform_integration/fake/platform.hpp"
#include "shell/headless/headless_shell.hpp"

namespace {

namespace pi = platform_integration;

struct Figure {
  std::string name;
  double median_ms = 0;
  double target_ms = 0;
  double p99_ms = 0;
  double p99_target_ms = 0;
};
std::vector<Figure>& figures() {
  static std::vector<Figure> f;
  return f;
}

// A fresh data folder with its store, the monitor over the fake desktop, removed afterwards.
class Desk {
 public:
  Desk() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlix-bench-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    std::filesystem::create_directories(dir_ + "/images");
    state_ = std::make_unique<vorlix::AppState>(
        dir_, clipboard_core::Store::open(dir_ + "/vorlix.db"), vorlix::Settings{});
    monitor_ =
        std::make_unique<vorlix::capture::ClipboardMonitor>(*state_, shell_, fake_.platform());
    monitor_->start();
  }
  ~Desk() {
    monitor_.reset();
    state_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  // Times the poll that captures `offer`; false when nothing was saved.
  bool capture(pi::Offer offer, double& ms) {
    const std::uint64_t before = state_->capture_count.load();
    fake_.desktop.external_copy(std::move(offer));
    const auto t0 = std::chrono::steady_clock::now();
    monitor_->tick();
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    shell_.clear_calls();
    return state_->capture_count.load() != before;
  }

  void idle() { monitor_->idle(); }

 private:
  std::string dir_;
  vorlix::shell::HeadlessShell shell_;
  pi::fake::FakePlatform fake_;
  std::unique_ptr<vorlix::AppState> state_;
  std::unique_ptr<vorlix::capture::ClipboardMonitor> monitor_;
};

void record(benchmark::State& state, std::vector<double> ms, const std::string& name,
            double target_ms, double p99_target_ms = 0) {
  std::sort(ms.begin(), ms.end());
  const double median = ms.empty() ? 0 : ms[ms.size() / 2];
  // The nearest rank: with fewer than 100 runs this is the slowest.
  const double p99 = ms.empty() ? 0 : ms[(ms.size() * 99 + 99) / 100 - 1];
  state.counters["median_ms"] = median;
  state.counters["p99_ms"] = p99;
  state.counters["target_ms"] = target_ms;
  figures().push_back({name, median, target_ms, p99, p99_target_ms});
}

// Source code, the kind of large text people copy; each copy differs in its first line.
std::string large_text(std::size_t copy) {
  const std::string line = "    if (entry.size() > limit && !skip) { out.push_back(entry); }\n";
  std::string text = "// copy " + std::to_string(copy) + "\n";
  while (text.size() + line.size() <= vorlix::capture::kMaxTextBytes) text += line;
  text.append(vorlix::capture::kMaxTextBytes - text.size(), ' ');
  return text;
}

void BM_CaptureLargeText(benchmark::State& state) {
  Desk desk;
  std::vector<double> ms;
  std::size_t copy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    desk.idle();
    pi::Offer offer = pi::Offer{}.add(pi::kPlainText, large_text(copy++));
    state.ResumeTiming();
    double t = 0;
    if (!desk.capture(std::move(offer), t)) state.SkipWithError("the text was not captured");
    ms.push_back(t);
  }
  record(state, std::move(ms), "capture of a 2,000,000-byte text", 10, 15);
}
BENCHMARK(BM_CaptureLargeText)->Iterations(100)->Unit(benchmark::kMillisecond);

// A screenshot-like picture: flat panels, gradients and a band of fine detail; `copy` changes
// a few pixels so every copy is a new image.
std::string screenshot_png(std::size_t copy) {
  constexpr std::uint32_t kW = 4096, kH = 2560;
  image_tools::Image image = image_tools::make_image(kW, kH, 4);
  for (std::uint32_t y = 0; y < kH; ++y) {
    std::uint8_t* row = image.pixels.data() + std::size_t{y} * kW * 4;
    for (std::uint32_t x = 0; x < kW; ++x) {
      std::uint8_t* p = row + std::size_t{x} * 4;
      if (y < 80) {
        p[0] = p[1] = p[2] = 236;
      } else if (x < 600) {
        p[0] = static_cast<std::uint8_t>(40 + y / 40);
        p[1] = 44;
        p[2] = static_cast<std::uint8_t>(52 + x / 20);
      } else if ((y / 24) % 3 == 0) {
        p[0] = p[1] = p[2] = static_cast<std::uint8_t>(((x * 7) ^ (y * 13)) & 0xff);
      } else {
        p[0] = p[1] = p[2] = 255;
      }
      p[3] = 255;
    }
  }
  for (std::size_t i = 0; i < 16; ++i) image.pixels[i * 4] = static_cast<std::uint8_t>(copy + i);
  const std::vector<std::uint8_t> png = image_tools::encode_png_fast(image_tools::view(image));
  return std::string(png.begin(), png.end());
}

void BM_CaptureLargeImage(benchmark::State& state) {
  Desk desk;
  std::vector<double> ms;
  std::size_t copy = 0;
  for (auto _ : state) {
    state.PauseTiming();
    desk.idle();
    pi::Offer offer = pi::Offer{}.add(pi::kPng, screenshot_png(copy++));
    state.ResumeTiming();
    double t = 0;
    if (!desk.capture(std::move(offer), t)) state.SkipWithError("the image was not captured");
    ms.push_back(t);
  }
  record(state, std::move(ms), "capture of a 4096x2560 image", 400);
}
BENCHMARK(BM_CaptureLargeImage)->Iterations(7)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const Figure& f : figures()) {
    std::cout << f.name << ": " << f.median_ms << " ms median (target < " << f.target_ms
              << " ms)\n";
    if (f.p99_target_ms > 0) {
      std::cout << f.name << ": " << f.p99_ms << " ms at the 99th percentile (target < "
                << f.p99_target_ms << " ms)\n";
    }
  }
  return 0;
}
