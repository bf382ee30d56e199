// Launch at login on Linux desktops: an XDG autostart entry for the program,
// "{config}/autostart/app.vorlix.desktop.desktop", where {config} is $XDG_CONFIG_HOME when that
// is an absolute path and "~/.config" otherwise.
//
// Turning it on writes the whole entry to a temporary file in the same folder and renames it
// into place, so a session that starts meanwhile sees either no entry or a complete one.
// Turning it off removes the entry; an entry that is already gone is fine.
#pragma once

#include <string>
#include <string_view>

namespace vorlix::shell {

inline constexpr std::string_view kAutostartFileName = "app.vorlix.desktop.desktop";

// $HOME when it is an absolute path, else the password database's home folder. Throws ShellError
// when neither gives one.
std::string home_dir();

// The autostart folder of the current user, from the environment (then the password database
// for the home folder). Throws ShellError when there is no home folder to be found.
std::string autostart_dir();

// The path of the running program (/proc/self/exe). Throws ShellError when it cannot be read.
std::string own_executable();

class Autostart {
 public:
  // `dir` is the autostart folder (created with its parents when the entry is written);
  // `executable` the program the entry starts.
  Autostart(std::string dir, std::string executable);

  std::string entry_path() const;
  // Whether the entry is there.
  bool enabled() const;
  // Writes or removes the entry. Throws ShellError with "{path}: {reason}", or when the
  // program's path cannot be written into an entry (control characters, invalid UTF-8).
  void set(bool on) const;

 private:
  std::string dir_;
  std::string executable_;
};

// The text of the entry that starts `executable`; the path is quoted and escaped for the
// entry's Exec key. Throws ShellError for a path that no entry can hold.
std::string autostart_entry(std::string_view executable);

}  // namespace vorlix::shell
