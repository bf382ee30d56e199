/*
 * Checks the desktop entry that starts the program at login: writing and removing it in a
 * temporary folder, quoting the program path, reporting errors and finding the folder from the
 * environment. Turning the entry on creates missing folders and replaces the file; turning it off
 * deletes the file and may be repeated.
 */
#include "shell/autostart.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "fixture.hpp"
#include "shell/shell.hpp"

namespace vorlix::shell {
namespace {

namespace fs = std::filesystem;
using test_support::TempDir;

std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets an environment variable for one scope, restoring the old value afterwards.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, std::optional<std::string> value) : name_(name) {
    // The old value is copied at once, because the pointer from `getenv` may stop being valid when
    // the variable is changed.
    if (const char* old = ::getenv(name)) old_ = old;
    value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
  }
  ~ScopedEnv() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Autostart, WritesAndRemovesTheEntry) {
  TempDir dir;
  const std::string folder = dir.file("config/autostart");
  const Autostart autostart(folder, "/opt/vorlix/bin/vorlix");
  EXPECT_EQ(autostart.entry_path(), folder + "/app.vorlix.desktop.desktop");
  EXPECT_FALSE(autostart.enabled());

  autostart.set(true);
  EXPECT_TRUE(autostart.enabled());
  EXPECT_EQ(read(autostart.entry_path()),
            "[Desktop Entry]\nType=Application\nVersion=1.0\nName=VORLIX\n"
            "Exec=\"/opt/vorlix/bin/vorlix\"\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  EXPECT_EQ(fs::status(autostart.entry_path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);

  // Turning it on again replaces the entry whole; no temporary file is left behind.
  std::ofstream(autostart.entry_path()) << "stale";
  autostart.set(true);
  EXPECT_EQ(read(autostart.entry_path()).rfind("[Desktop Entry]\n", 0), 0u);
  // Exactly one file in the folder, the entry itself.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);

  autostart.set(false);
  EXPECT_FALSE(autostart.enabled());
  autostart.set(false);  // already off
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST(Autostart, QuotesTheProgramPathForTheExecKey) {
  // Readers undo the value escapes first (\\ -> \), then the quoting (\" \` \$ \\).
  EXPECT_NE(autostart_entry(R"(/a b/"q" `c` $HOME\x 100%)")
                .find(R"(Exec="/a b/\\"q\\" \\`c\\` \\$HOME\\\\x 100%%")"
                      "\n"),
            std::string::npos);
  // A raw line break would let the path add a second Exec line to the entry, and the byte 0xff
  // cannot occur in UTF-8; both are refused.
  EXPECT_THROW(autostart_entry("/a\nExec=/bin/evil"), ShellError);
  EXPECT_THROW(autostart_entry("/a\xff"), ShellError);
}

TEST(Autostart, FailuresNameThePath) {
  TempDir dir;
  test_support::write_file(dir.file("file"), "x");
  // A regular file stands where a parent folder is needed, so the folder cannot be created.
  const Autostart blocked(dir.file("file/autostart"), "/bin/vorlix");
  try {
    blocked.set(true);
    FAIL() << "no error";
  } catch (const ShellError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(dir.file("file/autostart") + ": ", 0), 0u) << e.what();
  }
}

TEST(Autostart, FolderFromTheEnvironment) {
  ScopedEnv home("HOME", "/home/ada");
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/cfg");
    EXPECT_EQ(autostart_dir(), "/cfg/autostart");
  }
  // Unset, empty and relative values all fall back to .config under HOME.
  for (std::optional<std::string> ignored :
       {std::optional<std::string>(), std::optional<std::string>(""),
        std::optional<std::string>("relative/cfg")}) {
    ScopedEnv config("XDG_CONFIG_HOME", ignored);
    EXPECT_EQ(autostart_dir(), "/home/ada/.config/autostart");
  }
}

}  // namespace
}  // namespace vorlix::shell
