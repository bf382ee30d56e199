// The application data folder on disk: where it is, creating it privately, the lock that keeps a
// second copy of the program off it, and the clean-up at start (unreferenced images, leftover
// partial image writes, the temporary paste folder).
//
//   {data}            $XDG_DATA_HOME/app.vorlix.desktop (absolute XDG_DATA_HOME), else
//                     ~/.local/share/app.vorlix.desktop; mode 0700
//   {data}/images     captured images and thumbnails; mode 0700
//   {data}/vorlix.db  the history database
//   {data}/vorlix.lock  held with an exclusive flock by the running copy
//   {data}/tmp        temporary paste files, removed at every start
//   {data}/webkit     the pages' local storage and cache, written by WebKit's processes; 0700
#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace vorlix {

inline constexpr const char* kDatabaseName = "vorlix.db";
inline constexpr const char* kLockName = "vorlix.lock";

// A data folder that cannot be found, created or locked; what() names the path and the reason.
class DataFolderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data folder's path from the environment (then the password database for the home folder).
// Throws DataFolderError when there is no home folder.
std::string default_data_dir();

// Creates `data_dir` and its "images" with every missing parent, and gives both mode 0700 (also
// when they existed with a wider one). Answers the images folder. Throws DataFolderError.
std::string make_data_dirs(const std::string& data_dir);

// Creates `dir` with its missing parents and makes it and everything below it the owner's alone,
// whatever the umask of whoever wrote there: folders 0700, files 0600. Links are neither followed
// nor changed, nor is what another user owns. Failures are ignored: the folder above is private.
void make_private_tree(const std::string& dir);

// The exclusive lock on "{data}/vorlix.lock". The lock lives as long as the process (the
// descriptor is close-on-exec, so started programs do not inherit it).
class DataLock {
 public:
  // True when this process now holds the lock; false when another process holds it. Throws
  // DataFolderError when the lock file cannot be opened.
  static bool acquire(const std::string& data_dir);
};

struct SweepResult {
  std::size_t removed = 0;
  // True when the unreferenced images were left alone because some referenced path lies outside
  // the images folder (a data folder reached under another spelling, a moved home): deleting by
  // name then would delete images that are still in use.
  bool skipped = false;
};

// Deletes the regular files and links directly in `images_dir` that no path of `referenced`
// names, comparing canonical paths, and every leftover "*.part" file of an interrupted image
// write (those also when the rest is skipped). Sub-folders stay; failures are ignored.
SweepResult sweep_images(const std::string& images_dir, const std::vector<std::string>& referenced);

// Removes "{data}/tmp" with everything in it, never following a symbolic link (a link named
// "tmp", or one inside it, is removed itself and what it points to stays). Failures are ignored.
void remove_tmp(const std::string& data_dir);

}  // namespace vorlix
