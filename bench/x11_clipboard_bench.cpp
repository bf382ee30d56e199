// The X11 clipboard on a real X server (run it inside scripts/desktop-session; without a display
// it says so and measures nothing), beside xclip, a real client, in the same run.
// References:
//   a 16 MiB text copied by xclip, read by our fetch       at most 1.2 × `xclip -o` reading it
//   a 16 MiB text we publish, read by `xclip -o`           at most 1.2 × the same read from xclip
//   a copy by xclip to "history-changed" from the monitor  median under 10 ms over 50 copies
//     (xclip's own start-up, about 4 ms, included)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

#include "app/state.hpp"
#include "capture/monitor.hpp"
#include "clipboard_core/store.hpp"
#include "platform_integration/x11/desktop.hpp"
#include "shell/headless/headless_shell.hpp"

// Times the transfer of text between this program's X11 clipboard code and xclip in both
// directions, and the delay from an xclip copy to the history event. Each benchmark opens its own
// desktop connection, starts xclip as a child process and keeps its own stopwatch samples, because
// the library's time covers a whole iteration, preparation included. The medians go as finished
// sentences into one shared list, which main prints after the library has shut down.
extern char** environ;

namespace {

namespace pi = platform_integration;
using Clock = std::chrono::steady_clock;

std::vector<std::string>& figures() {
  static std::vector<std::string> f;
  return f;
}

// Sorts its own copy, so the caller's samples keep their order. With an even count the upper
// middle value is taken: 50 samples give index 25, the 26th smallest. No samples give 0.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? 0 : v[v.size() / 2];
}

double ms_since(Clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Runs `argv` with standard output to the null device and waits for it.
void run(const std::vector<std::string>& argv) {
  // The pointers borrow the strings of argv, which outlive the spawn; the closing null ends the
  // list.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
    throw std::runtime_error("cannot start " + argv[0]);
  }
  posix_spawn_file_actions_destroy(&actions);
  // With "-i", xclip leaves a background process serving the selection and its first process
  // exits, so this returns while the copy stays available.
  waitpid(pid, nullptr, 0);
}

std::string temp_path(const std::string& name) {
  return (std::filesystem::temp_directory_path() /
          ("vorlix-x11-bench-" + std::to_string(getpid()) + "-" + name))
      .string();
}

std::string text_of(std::size_t size) {
  const std::string line = "    if (entry.size() > limit && !skip) { out.push_back(entry); }\n";
  std::string text;
  text.reserve(size);
  while (text.size() + line.size() <= size) text += line;
  // Pads to the exact size: the line is 65 bytes, so 16 MiB (16777216) takes 258111 lines and one
  // space.
  text.append(size - text.size(), ' ');
  return text;
}

const std::vector<std::string> kXclipOut = {"xclip", "-selection",  "clipboard",
                                            "-t",    "UTF8_STRING", "-o"};

void BM_LargeTextBothWays(benchmark::State& state) {
  std::unique_ptr<pi::x11::X11Platform> desktop = pi::x11::connect();
  pi::Clipboard& clipboard = desktop->platform().clipboard;
  const std::string text = text_of(16 << 20);
  const std::string file = temp_path("16mib.txt");
  // The temporary stream closes at the end of this statement, so the file is complete before xclip
  // reads it.
  std::ofstream(file, std::ios::binary) << text;

  std::vector<double> ours, theirs, from_us;
  for (auto _ : state) {
    // Read before the copy: a count taken afterwards could already include the change, and the
    // wait would then run to its timeout.
    const std::int64_t before = clipboard.change_count();
    run({"xclip", "-selection", "clipboard", "-t", "UTF8_STRING", "-i", file});
    clipboard.wait_for_change(before, std::chrono::seconds(5));

    auto t0 = Clock::now();
    const pi::Fetched fetched = clipboard.fetch(pi::kPlainText, 64 << 20, std::chrono::seconds(10));
    ours.push_back(ms_since(t0));
    // Compares the length, not the bytes.
    if (fetched.status != pi::Fetched::Status::Ok || fetched.bytes.size() != text.size()) {
      state.SkipWithError("the text did not arrive whole");
      break;
    }
    t0 = Clock::now();
    run(kXclipOut);
    theirs.push_back(ms_since(t0));

    // Publishing takes the selection over from xclip, so it must follow the read timed into
    // theirs; the next round's xclip copy takes it back.
    clipboard.publish(pi::Offer{}.add(pi::kPlainText, text));
    t0 = Clock::now();
    run(kXclipOut);
    from_us.push_back(ms_since(t0));
  }
  std::filesystem::remove(file);
  const double a = median(ours), b = median(theirs), c = median(from_us);
  figures().push_back("fetch of a 16 MiB text copied by xclip: " + std::to_string(a) +
                      " ms median, `xclip -o` " + std::to_string(b) + " ms: ratio " +
                      std::to_string(a / b) + " (target <= 1.2)");
  figures().push_back("`xclip -o` of a 16 MiB text we publish: " + std::to_string(c) +
                      " ms median, from xclip's copy " + std::to_string(b) + " ms: ratio " +
                      std::to_string(c / b) + " (target <= 1.2)");
}
// A fixed count makes the library run the function once, not repeatedly with growing counts, so
// its figures are added once. Nine samples have a true middle, index 4.
BENCHMARK(BM_LargeTextBothWays)->Iterations(9)->Unit(benchmark::kMillisecond);

void BM_CopyToHistoryChanged(benchmark::State& state) {
  std::unique_ptr<pi::x11::X11Platform> desktop = pi::x11::connect();
  const std::string dir = temp_path("data");
  std::filesystem::create_directories(dir + "/images");
  {
    // The enclosing block ends before remove_all, so the store and monitor are gone when their
    // directory is deleted. The thread is declared after the objects it uses and is therefore
    // joined before they are destroyed.
    vorlix::AppState app(dir, clipboard_core::Store::open(dir + "/vorlix.db"), vorlix::Settings{});
    vorlix::shell::HeadlessShell shell;
    vorlix::capture::ClipboardMonitor monitor(app, shell, desktop->platform());
    monitor.start();
    std::jthread loop([&](std::stop_token stop) { monitor.run(stop); });
    const std::string file = temp_path("copy.txt");
    auto emitted = [&] {
      for (const std::string& call : shell.calls()) {
        if (call.rfind("emit history-changed", 0) == 0) return true;
      }
      return false;
    };

    std::vector<double> ms;
    std::size_t copy = 0;
    for (auto _ : state) {
      // The counter makes each copy's text differ from the one before: "copied text 0", then
      // "copied text 1".
      std::ofstream(file, std::ios::binary | std::ios::trunc) << "copied text " << copy++;
      // Without this, the event of the previous round would satisfy emitted at once.
      shell.clear_calls();
      const auto t0 = Clock::now();
      run({"xclip", "-selection", "clipboard", "-i", file});
      // Events reach the shell through its main-thread queue, which this thread runs.
      const bool captured = shell.run_until(emitted, std::chrono::seconds(2));
      ms.push_back(ms_since(t0));
      if (!captured) state.SkipWithError("the copy was not captured");
    }
    // Asks the monitor loop to end; the join happens in the jthread destructor at the end of the
    // block.
    loop.request_stop();
    figures().push_back("copy by xclip to \"history-changed\": " + std::to_string(median(ms)) +
                        " ms median over " + std::to_string(ms.size()) +
                        " copies (target < 10 ms)");
    std::filesystem::remove(file);
  }
  std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CopyToHistoryChanged)->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  const char* display = std::getenv("DISPLAY");
  // An empty DISPLAY counts as no display, and the exit status is still 0.
  if (display == nullptr || *display == '\0') {
    std::cout << "no X display: the X11 clipboard benchmarks need one (scripts/desktop-session)\n";
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const std::string& f : figures()) std::cout << f << '\n';
  return 0;
}
