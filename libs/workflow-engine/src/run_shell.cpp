#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "foundation/error.hpp"
#include "foundation/utf8.hpp"
#include "workflow_engine/error.hpp"
#include "workflow_engine/shell.hpp"

extern char** environ;

namespace workflow_engine::flow {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t read_size = 8192;
constexpr std::size_t kept_bytes = 200000;
constexpr auto check_interval = std::chrono::milliseconds(25);
// After the group is killed its members' ends of the pipes close at once; only a process that
// left the group can hold them longer, and its output is not worth waiting for.
constexpr auto drain_grace = std::chrono::milliseconds(250);

class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() { reset(); }
  int get() const { return fd_; }
  void reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_ = -1;
};

// One output stream and what its reader kept of it. Shared with the reader thread, which may
// outlive run_shell when watching the process fails.
struct Stream {
  Fd fd;
  std::string held;
  std::atomic<bool> done{false};
};

struct Capture {
  Stream out;
  Stream err;
  Fd stop;  // an eventfd: readable once the readers must give up
};

void drain(Stream& s, int stop_fd) {
  char buf[read_size];
  pollfd fds[2] = {{s.fd.get(), POLLIN, 0}, {stop_fd, POLLIN, 0}};
  for (;;) {
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (fds[1].revents != 0) break;
    if (fds[0].revents == 0) continue;
    ssize_t n = ::read(s.fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    // Past the limit the bytes are still read, so the command never blocks on a full pipe.
    std::size_t room = kept_bytes - s.held.size();
    s.held.append(buf, std::min(static_cast<std::size_t>(n), room));
  }
  s.fd.reset();
  s.done.store(true, std::memory_order_release);
}

std::thread start_reader(const std::shared_ptr<Capture>& capture, Stream& stream) {
  try {
    return std::thread([capture, &stream] { drain(stream, capture->stop.get()); });
  } catch (const std::system_error&) {
    foundation::fatal("failed to spawn thread");
  }
}

std::string password_database_shell() {
  long hint = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(hint > 0 ? static_cast<std::size_t>(hint) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  while (::getpwuid_r(::getuid(), &entry, buf.data(), buf.size(), &found) == ERANGE) {
    buf.resize(buf.size() * 2);
  }
  if (found != nullptr && found->pw_shell != nullptr && found->pw_shell[0] != '\0') {
    return found->pw_shell;
  }
  return {};
}

bool is_folder(std::string_view path) {
  struct stat st {};
  return !path.empty() && ::stat(std::string(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Attributes and file actions of the child, released on every path out.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  bool actions_ready = false;
  bool attr_ready = false;

  SpawnSetup() = default;
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  ~SpawnSetup() {
    if (actions_ready) posix_spawn_file_actions_destroy(&actions);
    if (attr_ready) posix_spawnattr_destroy(&attr);
  }
};

// Every signal, glibc's two internal ones included. sigfillset leaves those out, and
// posix_spawn then sets them to SIG_IGN in the child, which lasts past exec; their bits are set
// here directly (sigset_t is the kernel's bit mask, bit n-1 for signal n).
sigset_t every_signal() {
  sigset_t set;
  sigfillset(&set);
  constexpr std::size_t word_bits = 8 * sizeof(unsigned long);
  unsigned long words[sizeof(sigset_t) / sizeof(unsigned long)];
  std::memcpy(words, &set, sizeof set);
  for (int sig = __SIGRTMIN; sig < SIGRTMIN; ++sig) {
    auto bit = static_cast<std::size_t>(sig - 1);
    words[bit / word_bits] |= 1UL << (bit % word_bits);
  }
  std::memcpy(&set, words, sizeof set);
  return set;
}

void check(int rc) {
  if (rc != 0) throw WorkflowError::shell(rc);
}

// Starts the shell with standard input from the null device and the write ends as standard
// output and error; returns its pid.
pid_t spawn_shell(const std::string& shell, const std::string& command, std::string_view dir,
                  int out_w, int err_w) {
  SpawnSetup s;
  check(posix_spawn_file_actions_init(&s.actions));
  s.actions_ready = true;
  check(posix_spawnattr_init(&s.attr));
  s.attr_ready = true;

  check(posix_spawn_file_actions_addopen(&s.actions, 0, "/dev/null", O_RDONLY, 0));
  check(posix_spawn_file_actions_adddup2(&s.actions, out_w, 1));
  check(posix_spawn_file_actions_adddup2(&s.actions, err_w, 2));
  if (is_folder(dir)) {
    check(posix_spawn_file_actions_addchdir_np(&s.actions, std::string(dir).c_str()));
  }
  // Descriptors opened elsewhere in this process without close-on-exec stay out of the child.
  check(posix_spawn_file_actions_addclosefrom_np(&s.actions, 3));

  sigset_t all = every_signal();
  sigset_t none;
  sigemptyset(&none);
  check(posix_spawnattr_setflags(
      &s.attr, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK));
  check(posix_spawnattr_setpgroup(&s.attr, 0));
  check(posix_spawnattr_setsigdefault(&s.attr, &all));
  check(posix_spawnattr_setsigmask(&s.attr, &none));

  std::string login = "-l";
  std::string dash_c = "-c";
  std::string program = shell;
  std::string line = command;
  char* argv[] = {program.data(), login.data(), dash_c.data(), line.data(), nullptr};
  pid_t pid = 0;
  check(posix_spawnp(&pid, shell.c_str(), &s.actions, &s.attr, argv, environ));
  return pid;
}

std::uint64_t whole_ms(Clock::duration d) {
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
  return ms > 0 ? static_cast<std::uint64_t>(ms) : 0;
}

}  // namespace

std::string login_shell() {
  const char* env = std::getenv("SHELL");
  if (env != nullptr && env[0] != '\0' && foundation::utf8::valid(env)) return env;
  std::string user = password_database_shell();
  return user.empty() ? std::string("/bin/sh") : user;
}

ShellOutput run_shell(std::string_view command, std::string_view working_dir,
                      std::chrono::milliseconds limit, const std::atomic<bool>& cancel) {
  // An argument ends at its first NUL: the shell would run a different, shorter command.
  if (command.find('\0') != std::string_view::npos) {
    throw WorkflowError::shell("the command line contains a NUL character");
  }
  std::string shell = login_shell();

  auto capture = std::make_shared<Capture>();
  int out_pipe[2];
  int err_pipe[2];
  if (::pipe2(out_pipe, O_CLOEXEC) != 0) throw WorkflowError::shell(errno);
  capture->out.fd.reset(out_pipe[0]);
  Fd out_w(out_pipe[1]);
  if (::pipe2(err_pipe, O_CLOEXEC) != 0) throw WorkflowError::shell(errno);
  capture->err.fd.reset(err_pipe[0]);
  Fd err_w(err_pipe[1]);
  int stop = ::eventfd(0, EFD_CLOEXEC);
  if (stop < 0) throw WorkflowError::shell(errno);
  capture->stop.reset(stop);

  // Compared in the clock's own unit, which a limit of centuries would overflow.
  const Clock::duration limit_ns = std::chrono::duration_cast<Clock::duration>(
      std::min<std::chrono::milliseconds>(limit, std::chrono::hours(24 * 365 * 100)));
  const Clock::time_point start = Clock::now();
  pid_t pid = spawn_shell(shell, std::string(command), working_dir, out_w.get(), err_w.get());
  // Only the child may hold the write ends, or the readers would never see the end.
  out_w.reset();
  err_w.reset();

  std::thread out_reader = start_reader(capture, capture->out);
  std::thread err_reader = start_reader(capture, capture->err);
  auto readers_done = [&capture] {
    return capture->out.done.load(std::memory_order_acquire) &&
           capture->err.done.load(std::memory_order_acquire);
  };

  ShellOutput result;
  bool ended = false;
  bool stopped = false;
  for (;;) {
    if (!ended) {
      // WNOWAIT leaves the shell a zombie, which keeps its process group id from being reused
      // while stragglers of the group may still have to be killed.
      siginfo_t info{};
      if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0) {
        if (errno == EINTR) continue;
        int error = errno;
        out_reader.detach();
        err_reader.detach();
        throw WorkflowError::shell(error);
      }
      if (info.si_pid == pid) {
        ended = true;
        if (info.si_code == CLD_EXITED) result.code = info.si_status;
      }
    }
    if (ended && readers_done()) break;
    if (Clock::now() - start > limit_ns || cancel.load(std::memory_order_relaxed)) {
      stopped = true;
      if (!ended) {
        result.timed_out = Clock::now() - start > limit_ns;
        result.code.reset();
      }
      ::kill(-pid, SIGKILL);
      break;
    }
    std::this_thread::sleep_for(check_interval);
  }

  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }

  if (stopped) {
    const Clock::time_point killed = Clock::now();
    while (!readers_done() && Clock::now() - killed < drain_grace) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (!readers_done()) {
      std::uint64_t one = 1;
      [[maybe_unused]] ssize_t n = ::write(capture->stop.get(), &one, sizeof one);
    }
  }
  out_reader.join();
  err_reader.join();

  result.duration_ms = whole_ms(Clock::now() - start);
  result.standard_output = foundation::utf8::lossy(capture->out.held);
  result.standard_error = foundation::utf8::lossy(capture->err.held);
  return result;
}

}  // namespace workflow_engine::flow
