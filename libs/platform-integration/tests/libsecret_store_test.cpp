// The Secret Service backend against a real gnome-keyring in a private D-Bus session. Each case
// runs in a child process of this test program, in an environment of its own (a private session
// bus, a temporary home, or no bus at all), because GLib keeps the first session bus it meets
// for the life of the process. The child cases skip when run on their own.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform_integration/error.hpp"
#include "platform_integration/secret/libsecret_store.hpp"

extern char** environ;

namespace platform_integration::secret {
namespace {

using ::testing::HasSubstr;

// Set only in the environment of child processes; its value selects the child case that may run.
constexpr const char* kRole = "VORLIX_SECRET_TEST_ROLE";

bool child_role(const char* role) {
  const char* value = ::getenv(kRole);
  return value != nullptr && std::strcmp(value, role) == 0;
}

bool on_path(const std::string& program) {
  const char* path = ::getenv("PATH");
  std::string dirs = path != nullptr ? path : "";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    // Without a further colon the search gives npos, which min turns into the string's length. For
    // "/bin:/usr/bin", 13 characters long, the pieces are 0 to 4 and 5 to 13; start then becomes
    // 14 and the loop ends.
    const std::size_t end = std::min(dirs.find(':', start), dirs.size());
    const std::string file = dirs.substr(start, end - start) + "/" + program;
    if (::access(file.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the X characters in place, so it needs the writable buffer, and the path is
    // kept only once the directory exists.
    std::string tmpl = (std::filesystem::temp_directory_path() / "vorlix-secret-XXXXXX").string();
    if (::mkdtemp(tmpl.data()) != nullptr) path_ = tmpl;
  }
  ~TempDir() {
    // The overload with an error code reports a failed removal without throwing, as a destructor
    // must not let an exception out.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

struct ChildResult {
  // The raw wait status, to be read with WIFEXITED and WEXITSTATUS. The initial -1 does not count
  // as a normal exit, so a child that never started fails the checks.
  int status = -1;
  std::string output;
};

// Runs `argv` with `environment` added to (or replacing entries of) ours, dropping `drop`;
// standard output and error are captured together.
ChildResult run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
                const std::vector<std::string>& drop = {}) {
  std::vector<std::string> env_text;
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const std::string& n : drop) replaced = replaced || n == name;
    // The equals sign makes the whole name match: adding "HOME=/x" replaces an inherited HOME but
    // leaves a variable called HO alone.
    for (const std::string& add : environment) replaced = replaced || add.starts_with(name + "=");
    if (!replaced) env_text.push_back(entry);
  }
  env_text.insert(env_text.end(), environment.begin(), environment.end());
  std::vector<char*> envp;
  // These pointers refer into the strings of env_text, which must not be changed or moved until
  // the spawn is done. Both lists end with the null pointer that posix_spawnp expects.
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = argv;
  std::vector<char*> argp;
  for (std::string& a : args) argp.push_back(a.data());
  argp.push_back(nullptr);

  int fds[2];
  // Close-on-exec keeps the original pipe ends out of the child; the copies made onto its standard
  // output and error do not carry the flag and stay open.
  if (::pipe2(fds, O_CLOEXEC) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, argp[0], &actions, nullptr, argp.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  ChildResult result;
  if (rc == 0) {
    char buf[4096];
    ssize_t n = 0;
    // Read to the end before waiting: a child that filled the pipe would block, and waiting for it
    // first would never finish. The end comes only when every process holding the write side has
    // closed it, which is why this process closes its own copy first.
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
      result.output.append(buf, static_cast<std::size_t>(n));
    ::waitpid(pid, &result.status, 0);
  }
  ::close(fds[0]);
  return result;
}

// Collects the session's daemons, which leave their parents and end when the bus goes away;
// they come to this process rather than to a PID 1 that may not reap.
class AdoptOrphans {
 public:
  // Must be in force before the session starts, since orphans are handed to the subreaper at the
  // moment their parent ends.
  AdoptOrphans() { ::prctl(PR_SET_CHILD_SUBREAPER, 1); }
  ~AdoptOrphans() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Polls so that a daemon that stays alive costs at most about five seconds. The wait takes any
    // child of the process, so run must have collected its own child before this destructor
    // starts.
    while (std::chrono::steady_clock::now() < deadline) {
      const pid_t pid = ::waitpid(-1, nullptr, WNOHANG);
      if (pid < 0) break;  // none left
      if (pid == 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::prctl(PR_SET_CHILD_SUBREAPER, 0);
  }
  AdoptOrphans(const AdoptOrphans&) = delete;
  AdoptOrphans& operator=(const AdoptOrphans&) = delete;
};

// The link gives the absolute path of the running program, whatever the working directory or the
// name it was started by.
std::string self() {
  return std::filesystem::read_symlink("/proc/self/exe").string();
}

// ---- the cases the children run -------------------------------------------------------------

TEST(LibsecretChild, StoresReplacesAndRemoves) {
  if (!child_role("keyring")) GTEST_SKIP() << "runs inside LibsecretStore.AgainstGnomeKeyring";
  LibsecretStore store;
  EXPECT_EQ(store.get("app.vorlix.test", "key"), std::nullopt);
  store.set("app.vorlix.test", "key", "first secret");
  EXPECT_EQ(store.get("app.vorlix.test", "key"), "first secret");
  store.set("app.vorlix.test", "key", "second \u00e9");
  EXPECT_EQ(store.get("app.vorlix.test", "key"), "second \u00e9");
  // Service and key identify a secret together: changing either one finds nothing.
  EXPECT_EQ(store.get("app.vorlix.test", "other"), std::nullopt);
  EXPECT_EQ(store.get("app.vorlix.other", "key"), std::nullopt);

  store.remove("app.vorlix.test", "key");
  EXPECT_EQ(store.get("app.vorlix.test", "key"), std::nullopt);
  // Removing what is already gone is not an error.
  EXPECT_NO_THROW(store.remove("app.vorlix.test", "key"));

  try {
    // The explicit length keeps the NUL and the b; built from the literal alone, the string would
    // be just "a". The store must refuse the value.
    store.set("app.vorlix.test", "key", std::string("a\0b", 3));
    ADD_FAILURE() << "a NUL character was stored";
  } catch (const PlatformError& e) {
    EXPECT_EQ(e.kind(), PlatformError::Kind::Failed);
  }
}

TEST(LibsecretChild, NoSessionBusIsUnavailable) {
  if (!child_role("no-bus")) GTEST_SKIP() << "runs inside LibsecretStore.WithoutASessionBus";
  LibsecretStore store;
  // Answers the kind of error a call throws. A call that throws nothing is recorded as a failure
  // and answered with Failed, which also differs from the Unavailable expected below.
  const auto kind_of = [](auto&& call) {
    try {
      call();
    } catch (const PlatformError& e) {
      EXPECT_STRNE(e.what(), "");
      return e.kind();
    }
    ADD_FAILURE() << "no error";
    return PlatformError::Kind::Failed;
  };
  EXPECT_EQ(kind_of([&] { store.get("app.vorlix.test", "key"); }),
            PlatformError::Kind::Unavailable);
  EXPECT_EQ(kind_of([&] { store.set("app.vorlix.test", "key", "s"); }),
            PlatformError::Kind::Unavailable);
  EXPECT_EQ(kind_of([&] { store.remove("app.vorlix.test", "key"); }),
            PlatformError::Kind::Unavailable);
}

// ---- the parents ----------------------------------------------------------------------------

TEST(LibsecretStore, AgainstGnomeKeyring) {
  // Children inherit the role, so a parent case reached inside one does not start further
  // children.
  if (::getenv(kRole) != nullptr) GTEST_SKIP();
  if (!on_path("dbus-run-session") || !on_path("gnome-keyring-daemon")) {
    GTEST_SKIP() << "dbus-run-session or gnome-keyring-daemon is not installed";
  }
  // A keyring of its own in a temporary home, never the user's.
  TempDir dir;
  const std::string home = dir.path() + "/home";
  const std::string runtime = dir.path() + "/run";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  // A runtime directory is expected to be open to its owner only.
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  // The lambda sets the order: the orphans are collected after run has returned and before the
  // temporary directory is removed, so daemons that end in time are gone before their files.
  const ChildResult r = [&] {
    AdoptOrphans adopt;
    // The shell feeds the password to the daemon and goes on only if that succeeds. The path after
    // the script becomes $0, and exec puts the test program in the shell's place, so its exit
    // status is the one passed on. Without the display variables no prompt can open on the user's
    // screen.
    return run({"dbus-run-session", "--", "sh", "-c",
                "printf test | gnome-keyring-daemon --unlock --components=secrets >/dev/null && "
                "exec \"$0\" --gtest_filter=LibsecretChild.StoresReplacesAndRemoves",
                self()},
               {std::string(kRole) + "=keyring", "HOME=" + home, "XDG_DATA_HOME=" + home + "/data",
                "XDG_CONFIG_HOME=" + home + "/config", "XDG_RUNTIME_DIR=" + runtime},
               {"DISPLAY", "WAYLAND_DISPLAY"});
  }();
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.output;
  // A skipped case, or a filter that matches nothing, also exits with 0; only the OK line proves
  // that the case ran.
  EXPECT_THAT(r.output, HasSubstr("[       OK ] LibsecretChild.StoresReplacesAndRemoves"))
      << r.output;
}

TEST(LibsecretStore, WithoutASessionBus) {
  if (::getenv(kRole) != nullptr) GTEST_SKIP();
  TempDir dir;
  // The bus address names a socket in a new, empty directory, so connecting fails. The runtime
  // directory points there too, which leaves no bus of the user's to be found through it.
  const ChildResult r = run(
      {self(), "--gtest_filter=LibsecretChild.NoSessionBusIsUnavailable"},
      {std::string(kRole) + "=no-bus", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + dir.path() + "/none",
       "XDG_RUNTIME_DIR=" + dir.path()},
      {"DISPLAY", "WAYLAND_DISPLAY"});
  EXPECT_TRUE(WIFEXITED(r.status) && WEXITSTATUS(r.status) == 0) << r.output;
  EXPECT_THAT(r.output, HasSubstr("[       OK ] LibsecretChild.NoSessionBusIsUnavailable"))
      << r.output;
}

}  // namespace
}  // namespace platform_integration::secret
