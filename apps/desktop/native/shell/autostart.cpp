/*
 * Finds the autostart folder and the running program, builds the entry text, and writes or removes
 * the entry file. The free functions supply the two paths that an Autostart is constructed with;
 * the object itself holds no on/off state, so enabled() asks the file system each time. System
 * errors become ShellErrors through fail().
 */
#include "shell/autostart.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <vector>

#include "foundation/paths.hpp"
#include "foundation/utf8.hpp"
#include "shell/shell.hpp"

namespace vorlix::shell {

namespace {

namespace paths = foundation::paths;

[[noreturn]] void fail(std::string_view path, int error) {
  throw ShellError(paths::display(path) + ": " + paths::os_error_text(error));
}

// Exec values are unquoted twice by their readers: first the string escapes of every value
// ("\\" for a backslash), then the Exec quoting inside the double quotes (a backslash before
// `"`, "`", "$" and "\"). A "%" would start a field code and is doubled.
std::string exec_value(std::string_view executable) {
  // Checked before anything is quoted, so a path that fails here yields no partial value.
  if (!foundation::utf8::valid(executable)) {
    throw ShellError("the program's path is not valid UTF-8: " + paths::display(executable));
  }
  std::string quoted = "\"";
  for (char c : executable) {
    // A newline, for one, would end the Exec line and let the rest of the path be read as another
    // line of the entry.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
      throw ShellError("the program's path holds a control character: " +
                       paths::display(executable));
    }
    // A "$" is written as two backslashes and "$": the first unquoting leaves one backslash, the
    // second leaves "$". A backslash needs four, which become two and then one. A folder "50%" is
    // written as "50%%".
    switch (c) {
      case '"':
      case '`':
      case '$':
        quoted += "\\\\";
        quoted += c;
        break;
      case '\\':
        quoted += "\\\\\\\\";
        break;
      case '%':
        quoted += "%%";
        break;
      default:
        quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

// 0 when all of `text` was written, else the error.
int write_all(int fd, std::string_view text) {
  // write() may take only part of the text, so the loop goes on with what is left; a call
  // interrupted by a signal is repeated.
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

}  // namespace

std::string home_dir() {
  if (const char* home = ::getenv("HOME"); home != nullptr && *home == '/') return home;
  std::vector<char> buf(16384);
  passwd pw{};
  passwd* found = nullptr;
  // getpwuid_r can return 0 and still find no user, hence the check of `found`. Its strings lie in
  // `buf`, and the return copies the folder before `buf` is freed.
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  throw ShellError("no home folder: HOME is not set and the password database has none");
}

std::string autostart_dir() {
  const char* config = ::getenv("XDG_CONFIG_HOME");
  // Relative values are invalid and ignored, as the base directory rules say.
  const std::string base = config != nullptr && *config == '/' ? std::string(config)
                                                               : paths::join(home_dir(), ".config");
  return paths::join(base, "autostart");
}

std::string own_executable() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) fail("/proc/self/exe", ec.value());
  return exe.string();
}

std::string autostart_entry(std::string_view executable) {
  std::string text =
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Version=1.0\n"
      "Name=VORLIX\n"
      "Exec=";
  text += exec_value(executable);
  text +=
      "\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n";
  return text;
}

Autostart::Autostart(std::string dir, std::string executable)
    : dir_(std::move(dir)), executable_(std::move(executable)) {}

std::string Autostart::entry_path() const {
  return paths::join(dir_, kAutostartFileName);
}

// Looks at presence and file type, not at the contents. stat follows symbolic links, and any stat
// error counts as not enabled.
bool Autostart::enabled() const {
  struct stat st {};
  return ::stat(entry_path().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void Autostart::set(bool on) const {
  const std::string entry = entry_path();
  if (!on) {
    if (::unlink(entry.c_str()) != 0 && errno != ENOENT) fail(entry, errno);
    return;
  }
  // Built before the disk is touched, so a path that no entry can hold throws without creating a
  // folder or a file.
  const std::string text = autostart_entry(executable_);
  std::error_code ec;
  std::filesystem::create_directories(dir_, ec);
  if (ec) fail(dir_, ec.value());

  // The temporary name does not end in ".desktop", so no session ever reads a half entry.
  std::string temp =
      paths::join(dir_, std::string(".") + std::string(kAutostartFileName) + ".XXXXXX");
  // mkostemp replaces the X's inside `temp`, so the later calls use the name really created.
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) fail(temp, errno);
  // The first error is kept and later steps are skipped, but close() runs in any case. mkostemp
  // creates the file with mode 0600, hence the fchmod. fsync comes before the rename so that the
  // final name does not appear ahead of its data. On failure an existing entry stays as it was.
  int error = write_all(fd, text);
  if (error == 0 && ::fchmod(fd, 0644) != 0) error = errno;
  if (error == 0 && ::fsync(fd) != 0) error = errno;
  if (::close(fd) != 0 && error == 0) error = errno;
  if (error != 0) {
    ::unlink(temp.c_str());
    fail(temp, error);
  }
  if (::rename(temp.c_str(), entry.c_str()) != 0) {
    // Saved first because unlink may overwrite errno.
    const int error = errno;
    ::unlink(temp.c_str());
    fail(entry, error);
  }
}

}  // namespace vorlix::shell
