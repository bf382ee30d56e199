/*
 * Starts a shell script under the name x-terminal-emulator through spawn_terminal and checks what
 * reached it. The fixture puts the script's temporary folder first on PATH. Results come back
 * through a file: the script writes its state there, record() waits for it and splits it into
 * fields, and the tests compare those by position. PATH belongs to the whole process, so the
 * destructor restores it before deleting the folder.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform_integration/error.hpp"
#include "platform_integration/terminal_spawn.hpp"

namespace platform_integration {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A stand-in x-terminal-emulator on PATH that writes what it was started with: its folder,
// whether it leads its process group, its standard input and its arguments, NUL-separated.
class FakeTerminal : public ::testing::Test {
 protected:
  FakeTerminal() {
    std::string tmpl = (fs::temp_directory_path() / "vorlix-term-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so dir_ is taken from tmpl only afterwards.
    if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
    dir_ = tmpl;
    fs::create_directories(dir_ / "bin");
    const fs::path script = dir_ / "bin" / "x-terminal-emulator";
    // The temporary stream closes at the end of this statement, before the script is run; Linux
    // refuses to execute a file still open for writing. Field 5 of /proc/PID/stat is the process
    // group. The record is renamed into place, so a reader never finds it half written.
    std::ofstream(script) << "#!/bin/sh\n"
                             "out='"
                          << (dir_ / "record").string()
                          << "'\n"
                             "set -- \"$(pwd)\" \"$(cut -d' ' -f5 /proc/$$/stat)\" \"$$\" "
                             "\"$(readlink /proc/$$/fd/0)\" \"$@\"\n"
                             "printf '%s\\0' \"$@\" > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
    fs::permissions(script, fs::perms::owner_all);
    if (const char* path = ::getenv("PATH")) old_path_ = path;
    ::setenv("PATH", ((dir_ / "bin").string() + ":" + old_path_).c_str(), 1);
  }
  ~FakeTerminal() override {
    ::setenv("PATH", old_path_.c_str(), 1);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // What the terminal was started with, once it has written it.
  std::vector<std::string> record() {
    const fs::path file = dir_ / "record";
    // Waits at most about 500 × 10 ms = 5 s. After a timeout the missing file reads as empty and
    // gives no fields, which the callers' size checks catch.
    for (int i = 0; i < 500 && !fs::exists(file); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> fields;
    const std::string text = read_file(file);
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\0', start)) != std::string::npos; start = end + 1) {
      fields.push_back(text.substr(start, end - start));
    }
    return fields;
  }

  // Whether a child of this process is still named like the terminal (running or a zombie).
  static bool terminal_child_left() {
    // Linux lists children per thread, so every thread's list is read. It also cuts a process name
    // to 15 characters, here x-terminal-emul, hence the prefix test. A child gone in the meantime
    // reads as an empty name.
    for (const auto& task : fs::directory_iterator("/proc/self/task")) {
      std::ifstream children(task.path() / "children");
      for (std::string pid; children >> pid;) {
        if (read_file("/proc/" + pid + "/comm").starts_with("x-terminal-emu")) return true;
      }
    }
    return false;
  }

  fs::path dir_;
  std::string old_path_;
};

TEST_F(FakeTerminal, RunsTheCommandInTheFolderAndIsReaped) {
  const fs::path folder = dir_ / "it's here";
  fs::create_directories(folder);
  spawn_terminal(folder.string(), {"/bin/sh", "-lc", "echo \"hi\"\nexec '/bin/sh'"});
  const std::vector<std::string> got = record();
  // Four fields from the script itself plus four arguments, the first being the added -e.
  ASSERT_EQ(got.size(), 8u);
  EXPECT_EQ(got[0], folder.string());
  EXPECT_EQ(got[1], got[2]) << "leads a process group of its own";
  EXPECT_EQ(got[3], "/dev/null");
  EXPECT_THAT(std::vector<std::string>(got.begin() + 4, got.end()),
              ElementsAre("-e", "/bin/sh", "-lc", "echo \"hi\"\nexec '/bin/sh'"));

  bool left = true;
  // The script writes its record before it exits, so the reaping has to be waited for separately.
  for (int i = 0; i < 500 && (left = terminal_child_left()); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(left);
}

TEST_F(FakeTerminal, WithoutACommandTheTerminalGetsNoArguments) {
  spawn_terminal(dir_.string(), {});
  const std::vector<std::string> got = record();
  // Only the script's own four fields: without a command not even -e is passed.
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], dir_.string());
}

TEST_F(FakeTerminal, FailuresCarryTheSystemsReason) {
  const auto failure = [](const std::string& folder) -> std::optional<std::string> {
    try {
      spawn_terminal(folder, {"true"});
    } catch (const PlatformError& e) {
      EXPECT_EQ(e.kind(), PlatformError::Kind::Failed);
      return e.what();
    }
    return std::nullopt;
  };
  // First the folder is missing, then the program; both give ENOENT. A call that does not throw
  // yields nullopt and fails the comparison.
  EXPECT_EQ(failure((dir_ / "missing").string()), "No such file or directory (os error 2)");
  ::setenv("PATH", (dir_ / "missing").c_str(), 1);
  EXPECT_EQ(failure(dir_.string()), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace platform_integration
