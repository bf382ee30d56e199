/*
 * Starts child programs and plays other X clients, so that tests can watch the library deal with
 * real processes, selections and windows. Each X client has its own display connection and a
 * thread that serves its events; the thread starts last in the constructor, once the fields it
 * uses are set. A pipe written by the destructor ends that thread, which is joined before the
 * connection closes. What the server or window manager does in its own time is awaited by polling
 * a condition.
 */
#include "helpers.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <stdexcept>

extern char** environ;

namespace platform_integration::x11::testing {

namespace {

// The pointers lead into argv's own strings, so argv must stay alive and unchanged until the spawn
// call has returned.
std::vector<char*> c_argv(const std::vector<std::string>& argv) {
  std::vector<char*> out;
  for (const std::string& a : argv) out.push_back(const_cast<char*>(a.c_str()));
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Collects the program's standard output until end of file and then reaps it. End of file comes
// when the last holder of the pipe closes it, so a program that leaves a background process on its
// output keeps this call waiting; start() suits those.
ProcessResult run(const std::vector<std::string>& argv, const std::string& input) {
  int in[2];
  int out[2];
  // Close-on-exec leaves the child just the copies made at 0 and 1. If it inherited in[1] too, it
  // would hold its own input open and never see the end of it.
  if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  pid_t pid = 0;
  std::vector<char*> args = c_argv(argv);
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(in[0]);
  // While this process still held the write end, read() could not report end of file and the loop
  // below would not finish.
  close(out[1]);
  if (error != 0) {
    close(in[1]);
    close(out[0]);
    throw std::runtime_error("cannot start " + argv[0]);
  }
  // Writes and reads interleaved, so neither side blocks on a full pipe.
  ProcessResult result;
  std::size_t written = 0;
  if (input.empty()) {
    close(in[1]);
    in[1] = -1;
  }
  char buffer[65536];
  while (true) {
    pollfd fds[2] = {{out[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    poll(fds, in[1] >= 0 ? 2 : 1, -1);
    if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(in[1], input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<std::size_t>(n);
      if (n <= 0 || written == input.size()) {
        close(in[1]);
        in[1] = -1;
      }
    }
    // A hang-up can arrive without POLLIN once the output is drained; the read then returns 0 and
    // ends the loop.
    if ((fds[0].revents & (POLLIN | POLLHUP)) != 0) {
      const ssize_t n = read(out[0], buffer, sizeof buffer);
      if (n <= 0) break;
      result.output.append(buffer, static_cast<std::size_t>(n));
    }
  }
  if (in[1] >= 0) close(in[1]);
  close(out[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  // A program ended by a signal has no exit code and is reported as -1.
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

// The caller owns the returned pid and has to reap it with waitpid. For a program that forks into
// the background, it is the pid of the parent, not of the process that stays.
int start(const std::vector<std::string>& argv) {
  pid_t pid = 0;
  std::vector<char*> args = c_argv(argv);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Programs that stay behind (xclip serving its copy) must not hold the test's output open,
  // or the test runner waits for them.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) throw std::runtime_error("cannot start " + argv[0]);
  return pid;
}

std::string temp_file(const std::string& name, const std::string& bytes) {
  const char* dir = std::getenv("TMPDIR");
  std::string path = std::string(dir != nullptr ? dir : "/tmp") + "/vorlix-x11-" +
                     std::to_string(getpid()) + "-" + name;
  // The temporary stream is destroyed at the end of this statement, so the bytes are flushed and
  // the file closed before a program is given the path. The same name used again in one process
  // overwrites the file.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return path;
}

// The condition is tested before the clock, so one that already holds succeeds even with a limit
// of 0. A slow condition can overrun the limit, which is checked between calls.
bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

TestOwner::TestOwner(Answer answer) : answer_(std::move(answer)) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) throw std::runtime_error("no display");
  window_ = XCreateSimpleWindow(display_, DefaultRootWindow(display_), 0, 0, 1, 1, 0, 0, 0);
  if (pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  XSetSelectionOwner(display_, atom("CLIPBOARD"), window_, CurrentTime);
  // Once this returns, the server has handled the ownership request, so a test may rely on it
  // right after construction.
  XSync(display_, False);
  thread_ = std::thread([this] { loop(); });
}

TestOwner::~TestOwner() {
  [[maybe_unused]] auto n = write(wake_[1], "x", 1);
  thread_.join();
  // Closing the connection destroys the window, which leaves the selection without an owner; tests
  // use this to let an owner die.
  XCloseDisplay(display_);
  close(wake_[0]);
  close(wake_[1]);
}

// Gives up the selection while window and thread live on. It shares the connection with loop(),
// hence the display lock.
void TestOwner::disown() {
  XLockDisplay(display_);
  XSetSelectionOwner(display_, atom("CLIPBOARD"), None, CurrentTime);
  XSync(display_, False);
  XUnlockDisplay(display_);
}

void TestOwner::loop() {
  while (true) {
    // Events that Xlib has already read wait in its own queue, where poll() on the socket can't
    // see them, so the queue is emptied first.
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != SelectionRequest) continue;
      const XSelectionRequestEvent& request = event.xselectionrequest;
      XSelectionEvent reply{};
      reply.type = SelectionNotify;
      reply.requestor = request.requestor;
      reply.selection = request.selection;
      reply.target = request.target;
      reply.time = request.time;
      // The answer must have written the property by the time it returns true, as the notification
      // tells the requestor to read it. None means refused. An answer that blocks holds up all
      // later requests.
      reply.property = answer_(display_, request) ? request.property : None;
      XSendEvent(display_, request.requestor, False, NoEventMask,
                 reinterpret_cast<XEvent*>(&reply));
      XFlush(display_);
    }
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    // The time-out picks up events that a call on another thread moved from the socket into Xlib's
    // queue: they wait 100 ms at most.
    poll(fds, 2, 100);
    if ((fds[1].revents & POLLIN) != 0) return;
  }
}

TestWindow::TestWindow(const char* res_name, const char* res_class, long pid) {
  display_ = XOpenDisplay(nullptr);
  if (display_ == nullptr) throw std::runtime_error("no display");
  window_ =
      XCreateSimpleWindow(display_, DefaultRootWindow(display_), 10, 10, 200, 100, 0, 0, 0xffffff);
  XClassHint hint{const_cast<char*>(res_name), const_cast<char*>(res_class)};
  XSetClassHint(display_, window_, &hint);
  // Xlib takes 32-bit property items as an array of long, even where long has 64 bits, which is
  // why pid is a long.
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
  XSelectInput(display_, window_, KeyPressMask);
  XMapWindow(display_, window_);
  XSync(display_, False);
  if (pipe2(wake_, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  thread_ = std::thread([this] { loop(); });
}

TestWindow::~TestWindow() {
  [[maybe_unused]] auto n = write(wake_[1], "x", 1);
  thread_.join();
  XCloseDisplay(display_);
  close(wake_[0]);
  close(wake_[1]);
}

std::vector<TestWindow::Press> TestWindow::presses() {
  std::lock_guard lock(mutex_);
  return presses_;
}

// Needs a window manager that honours _NET_ACTIVE_WINDOW. The message is just a request, so
// success is judged by the root window's property naming this window. False means that one of the
// two waits ran out.
bool TestWindow::focus() {
  if (!wait_until([&] {
        XWindowAttributes a;
        XLockDisplay(display_);
        XGetWindowAttributes(display_, window_, &a);
        XUnlockDisplay(display_);
        return a.map_state == IsViewable;
      })) {
    return false;
  }
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, "_NET_ACTIVE_WINDOW", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = 2;
  XLockDisplay(display_);
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  XFlush(display_);
  XUnlockDisplay(display_);
  return wait_until([&] { return active_window() == window_; });
}

void TestWindow::loop() {
  while (true) {
    while (XPending(display_) > 0) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type == KeyPress) {
        std::lock_guard lock(mutex_);
        // Index 0 gives the keysym without modifiers: Shift+A is recorded as the keysym of "a"
        // with ShiftMask in the state.
        presses_.push_back({XLookupKeysym(&event.xkey, 0), event.xkey.state});
      }
    }
    pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
    poll(fds, 2, 100);
    if ((fds[1].revents & POLLIN) != 0) return;
  }
}

// Uses a connection of its own, so it needs no lock on a test window's display. Answers None when
// the property is absent.
Window active_window() {
  Display* d = XOpenDisplay(nullptr);
  Atom type = None;
  int format = 0;
  unsigned long items = 0;
  unsigned long after = 0;
  unsigned char* data = nullptr;
  Window out = None;
  if (XGetWindowProperty(d, DefaultRootWindow(d), XInternAtom(d, "_NET_ACTIVE_WINDOW", False), 0, 1,
                         False, XA_WINDOW, &type, &format, &items, &after, &data) == Success &&
      items == 1) {
    out = *reinterpret_cast<unsigned long*>(data);
  }
  if (data != nullptr) XFree(data);
  XCloseDisplay(d);
  return out;
}

}  // namespace platform_integration::x11::testing
