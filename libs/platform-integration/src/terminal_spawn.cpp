/*
 * Starts the desktop's terminal emulator in a given folder, optionally running a command in it.
 * The child is set up through posix_spawn attributes and file actions, and a detached thread then
 * waits for it to exit. Setup and spawn errors are thrown as a PlatformError.
 */
#include "platform_integration/terminal_spawn.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <system_error>
#include <thread>

#include "foundation/error.hpp"
#include "foundation/paths.hpp"
#include "platform_integration/error.hpp"

extern char** environ;

namespace platform_integration {

namespace {

// Takes the error number as an argument because the posix_spawn functions return it instead of
// setting errno.
[[noreturn]] void fail(int error) {
  throw PlatformError(PlatformError::Kind::Failed, foundation::paths::os_error_text(error));
}

// The spawn's attributes and file actions, released on every path out.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions_);
    posix_spawnattr_init(&attr_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  // A copy would destroy the same attributes and actions twice.
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawn_file_actions_t actions_;
  posix_spawnattr_t attr_;
};

}  // namespace

void spawn_terminal(const std::string& folder, const std::vector<std::string>& command) {
  std::vector<std::string> args{"x-terminal-emulator"};
  if (!command.empty()) {
    args.emplace_back("-e");
    args.insert(args.end(), command.begin(), command.end());
  }
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must stay unchanged until the spawn. The
  // command {"vim", "a.txt"} gives x-terminal-emulator -e vim a.txt.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  SpawnSetup setup;
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  int rc =
      posix_spawn_file_actions_addopen(&setup.actions_, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  if (rc == 0) rc = posix_spawn_file_actions_addchdir_np(&setup.actions_, folder.c_str());
  if (rc == 0) {
    rc = posix_spawnattr_setflags(
        &setup.attr_, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  }
  // Group 0 puts the child in a new process group of its own, so signals sent to ours do not reach
  // it.
  if (rc == 0) rc = posix_spawnattr_setpgroup(&setup.attr_, 0);
  // Blocked and ignored signals are inherited across exec, so the mask is emptied and the
  // dispositions are reset.
  if (rc == 0) rc = posix_spawnattr_setsigmask(&setup.attr_, &none);
  if (rc == 0) rc = posix_spawnattr_setsigdefault(&setup.attr_, &all);
  if (rc != 0) fail(rc);

  pid_t pid = 0;
  rc = posix_spawnp(&pid, argv[0], &setup.actions_, &setup.attr_, argv.data(), environ);
  if (rc != 0) fail(rc);

  try {
    // Without a wait the finished terminal would remain a zombie. The wait is repeated when a
    // signal interrupts it.
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    foundation::fatal("failed to spawn thread");
  }
}

}  // namespace platform_integration
