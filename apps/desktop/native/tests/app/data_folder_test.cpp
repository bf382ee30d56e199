/*
 * Checks where the data folder is placed, that it is created private and locked against a second
 * process, and how leftover images and the tmp folder are cleared. Apart from the first test,
 * which changes environment variables and puts them back, the tests work on real files in a
 * temporary folder. The sweep tests pair a folder's contents with a list of references and look at
 * what is left on disk.
 */
#include "app/data_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "fixture.hpp"

namespace vorlix {
namespace {

namespace fs = std::filesystem;
using test_support::exists;
using test_support::TempDir;
using test_support::write_file;

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  // The mask drops the file type bits that st_mode also carries, so the result compares directly
  // with values such as 0700.
  return st.st_mode & 07777;
}

TEST(DataFolder, FromXdgDataHomeOnlyWhenAbsolute) {
  const char* old_data = ::getenv("XDG_DATA_HOME");
  // The value is copied because the setenv calls below may invalidate the pointer getenv returned.
  // After them old_data only tells whether the variable was set.
  const std::string saved_data = old_data ? old_data : "";
  const std::string saved_home = ::getenv("HOME") ? ::getenv("HOME") : "";
  ::setenv("HOME", "/home/u", 1);
  ::setenv("XDG_DATA_HOME", "/x/data", 1);
  EXPECT_EQ(default_data_dir(), "/x/data/app.vorlix.desktop");
  ::setenv("XDG_DATA_HOME", "relative/data", 1);
  EXPECT_EQ(default_data_dir(), "/home/u/.local/share/app.vorlix.desktop");
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_EQ(default_data_dir(), "/home/u/.local/share/app.vorlix.desktop");
  ::setenv("HOME", saved_home.c_str(), 1);
  if (old_data) ::setenv("XDG_DATA_HOME", saved_data.c_str(), 1);
}

TEST(DataFolder, CreatedPrivateEvenWhenItExistedWider) {
  TempDir dir;
  const std::string data = dir.file("share/app.vorlix.desktop");
  // The folder is made first and widened to 0755, so the 0700 check proves that an existing folder
  // is narrowed too.
  fs::create_directories(data);
  ::chmod(data.c_str(), 0755);
  EXPECT_EQ(make_data_dirs(data), data + "/images");
  EXPECT_EQ(mode_of(data), 0700u);
  EXPECT_EQ(mode_of(data + "/images"), 0700u);

  // A plain file stands where a parent folder is needed, so creating the folder below it has to
  // fail.
  write_file(dir.file("file"));
  EXPECT_THROW(make_data_dirs(dir.file("file/sub")), DataFolderError);
}

TEST(DataFolder, LockIsExclusiveBetweenProcesses) {
  TempDir dir;
  // The result is not kept in a variable, yet the child below must be refused, so the lock has to
  // outlast this statement.
  ASSERT_TRUE(DataLock::acquire(dir.path()));
  EXPECT_EQ(mode_of(dir.file("vorlix.lock")), 0600u);
  const pid_t child = ::fork();
  // The exit code carries the answer: 0 when the lock was refused, 1 when it was granted. _exit
  // ends the child here, without the exit handlers and buffered output inherited from the parent.
  if (child == 0) _exit(DataLock::acquire(dir.path()) ? 1 : 0);  // must be refused
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "second copy took the lock";
}

TEST(ImageSweep, KeepsReferencedRemovesStrayAndPartFiles) {
  TempDir dir;
  const std::string images = make_data_dirs(dir.path());
  for (const char* name : {"a.png", "a_t.webp", "stray.png", "b.png.1234.part"}) {
    write_file(images + "/" + name);
  }
  fs::create_directories(images + "/sub");
  // The store may refer to an image through another spelling of the same folder.
  const SweepResult r = sweep_images(
      images, {images + "/a.png", dir.path() + "/./images/a_t.webp", images + "/gone.png"});
  EXPECT_FALSE(r.skipped);
  // The two are stray.png and the .part file. The reference to gone.png, which does not exist,
  // neither counts nor causes a skip.
  EXPECT_EQ(r.removed, 2u);
  EXPECT_TRUE(exists(images + "/a.png"));
  EXPECT_TRUE(exists(images + "/a_t.webp"));
  EXPECT_FALSE(exists(images + "/stray.png"));
  EXPECT_FALSE(exists(images + "/b.png.1234.part"));
  EXPECT_TRUE(exists(images + "/sub"));
}

TEST(ImageSweep, ReachedThroughALinkStillMatches) {
  TempDir dir;
  const std::string images = make_data_dirs(dir.file("real"));
  fs::create_directory_symlink(dir.file("real"), dir.file("alias"));
  write_file(images + "/a.png");
  write_file(images + "/stray.png");
  // The folder is given through the link and the reference by its real path. Compared as plain
  // text, a.png would seem to lie outside the folder.
  const SweepResult r = sweep_images(dir.file("alias/images"), {images + "/a.png"});
  EXPECT_FALSE(r.skipped);
  EXPECT_TRUE(exists(images + "/a.png"));
  EXPECT_FALSE(exists(images + "/stray.png"));
}

TEST(ImageSweep, SkippedWhenAReferenceLiesOutsideButPartFilesGo) {
  struct Case {
    const char* what;
    std::string outside;
  };
  TempDir dir;
  const std::string images = make_data_dirs(dir.file("data"));
  for (const Case& c :
       {Case{"moved home", "/old/home/.local/share/x/images/a.png"},
        Case{"relative", "images/a.png"}, Case{"dot-dot out", images + "/../a.png"}}) {
    // Both files are written again on each pass, as the sweep before has removed x.part. Nothing
    // refers to kept.png, so only the skip saves it.
    write_file(images + "/kept.png");
    write_file(images + "/x.part");
    const SweepResult r = sweep_images(images, {images + "/other.png", c.outside});
    EXPECT_TRUE(r.skipped) << c.what;
    EXPECT_TRUE(exists(images + "/kept.png")) << c.what;
    EXPECT_FALSE(exists(images + "/x.part")) << c.what;
  }
}

TEST(TmpFolder, RemovedWithoutFollowingLinks) {
  TempDir dir;
  write_file(dir.file("outside/keep.txt"));
  write_file(dir.file("data/tmp/paste.png"));
  fs::create_directory_symlink(dir.file("outside"), dir.file("data/tmp/link"));
  remove_tmp(dir.file("data"));
  EXPECT_FALSE(exists(dir.file("data/tmp")));
  EXPECT_TRUE(exists(dir.file("outside/keep.txt")));

  // Here tmp is itself a link: the link has to go while the folder it points to keeps its file.
  fs::create_directory_symlink(dir.file("outside"), dir.file("data/tmp"));
  remove_tmp(dir.file("data"));
  EXPECT_FALSE(exists(dir.file("data/tmp")));
  EXPECT_TRUE(exists(dir.file("outside/keep.txt")));

  remove_tmp(dir.file("data"));  // already gone: fine
}

}  // namespace
}  // namespace vorlix
