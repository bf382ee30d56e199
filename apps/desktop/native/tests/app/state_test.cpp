/*
 * Checks the shared application state: which files it agrees to delete, how old items are removed
 * under the current limits, and that settings can be replaced while other threads read them. The
 * deletion tests use real files and links, since paths are judged by where they lead. The
 * retention tests save image items at rising clock times, so it is known which are oldest, and
 * then look at both the returned count and the files on disk.
 */
#include "app/state.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>
#include <vector>

#include "clipboard_core/test_access.hpp"
#include "fixture.hpp"
#include "foundation/time.hpp"

namespace vorlix {
namespace {

namespace fs = std::filesystem;
using test_support::exists;
using test_support::make_state;
using test_support::TempDir;
using test_support::write_file;

TEST(AppStateDeleteFiles, RemovesOnlyRegularFilesInsideTheImagesFolder) {
  TempDir dir;
  auto state = make_state(dir);
  const std::string images = state->images_dir;
  const std::string inside = images + "/a.png";
  const std::string nested = images + "/sub/b.png";
  // The name "images2" begins with the images folder's own path, so a comparison of leading text
  // without the separator would let this file be deleted.
  const std::string sibling = dir.file("images2/c.png");
  const std::string outside = dir.file("d.png");
  const std::string folder = images + "/folder";
  const std::string link = images + "/link.png";
  for (const auto& p : {inside, nested, sibling, outside}) write_file(p);
  fs::create_directories(folder);
  fs::create_symlink(outside, link);

  // The working folder belongs to the whole process, so it is saved here and put back before the
  // checks.
  const fs::path cwd = fs::current_path();
  fs::current_path(images);  // so a relative "a.png" would name a real file
  state->delete_files({
      sibling,                   // a folder whose name merely starts with "images"
      outside,                   // elsewhere
      "a.png",                   // relative
      images + "/sub/../a.png",  // a ".." component
      images + "/../d.png",
      folder,                // a folder
      images,                // the images folder itself
      link,                  // a link out of the folder
      images + "/gone.png",  // already gone
      "",
  });
  fs::current_path(cwd);
  // Each of these was named in the list, some under another spelling: "images/sub/../a.png" means
  // inside and "images/../d.png" means outside. All must survive.
  for (const auto& p : {inside, nested, sibling, outside, folder, link}) {
    EXPECT_TRUE(exists(p)) << p;
  }

  // The third path spells inside again with a doubled slash, so one list names the same file
  // twice.
  state->delete_files({inside, nested, images + "//a.png"});
  EXPECT_FALSE(exists(inside));
  EXPECT_FALSE(exists(nested));
}

TEST(AppStateDeleteFiles, ComparesCanonicalPaths) {
  TempDir dir;
  TempDir elsewhere;
  auto real = make_state(dir);
  // The same data folder reached through a link: stored paths may use either spelling.
  const std::string alias = elsewhere.file("alias");
  fs::create_directory_symlink(dir.path(), alias);
  // Both states share one images folder, but this one opens a database of its own.
  AppState through_link(alias, clipboard_core::Store::open(dir.file("other.db")), Settings{});

  const std::string a = real->images_dir + "/a.png";
  const std::string b = real->images_dir + "/b.png";
  write_file(a);
  write_file(b);
  // The two calls cover both directions: a state opened through the link gets a real path, then
  // the real state gets a path through the link.
  through_link.delete_files({a});
  real->delete_files({alias + "/images/b.png"});
  EXPECT_FALSE(exists(a));
  EXPECT_FALSE(exists(b));

  // Links inside the images folder that lead out do not count as inside.
  const std::string target = elsewhere.file("t.png");
  write_file(target);
  fs::create_directory_symlink(elsewhere.path(), real->images_dir + "/out");
  real->delete_files({real->images_dir + "/out/t.png"});
  EXPECT_TRUE(exists(target));
}

class RetentionTest : public ::testing::Test {
 protected:
  RetentionTest() {
    // The clock reads clock_ at each call, so a test moves time on just by changing the member.
    foundation::set_clock_for_testing([this] { return clock_; });
    state_ = make_state(dir_);
  }
  // The installed clock captures this fixture, so it has to be removed before the fixture is gone.
  ~RetentionTest() override { foundation::set_clock_for_testing({}); }

  // Saves an image item whose two files exist; answers the files.
  std::vector<std::string> add_image(int n) {
    // Each item is saved one second after the one before, which makes the lowest number the
    // oldest.
    clock_ += 1000;
    clipboard_core::ClipImage image;
    image.path = state_->images_dir + "/" + std::to_string(n) + ".png";
    image.thumb = state_->images_dir + "/" + std::to_string(n) + "_t.webp";
    image.width = image.height = 1;
    image.bytes = 1;
    // Thirty-one zeros and one digit make 32 characters, which holds for n from 1 to 9. The digit
    // gives each image its own hash.
    image.hash = std::string(31, '0') + std::to_string(n);
    write_file(image.path);
    write_file(image.thumb);
    clipboard_core::Capture c;
    c.image = image;
    state_->lock_store()->save_capture(c);
    return {image.path, image.thumb};
  }

  TempDir dir_;
  std::int64_t clock_ = 1'700'000'000'000;
  std::shared_ptr<AppState> state_;
};

TEST_F(RetentionTest, AppliesTheCurrentLimitsAndDeletesTheFiles) {
  std::vector<std::vector<std::string>> files;
  for (int n = 1; n <= 4; ++n) files.push_back(add_image(n));

  Settings off;
  // Zero switches a limit off: with both at 0, the four items stay.
  off.history_limit = 0;
  off.retention_days = 0;
  state_->replace_settings(off);
  EXPECT_EQ(state_->enforce_retention(), 0u);

  Settings two = off;
  two.history_limit = 2;
  state_->replace_settings(two);
  EXPECT_EQ(state_->enforce_retention(), 2u);
  for (int i = 0; i < 4; ++i) {
    // Of the four items the two newest stay, so the files at index 0 and 1 are gone and those at 2
    // and 3 remain.
    for (const std::string& f : files[i]) EXPECT_EQ(exists(f), i >= 2) << f;
  }
}

// The capture thread only asks: the removal waits for the runner, and one run serves every
// request made before it starts.
TEST_F(RetentionTest, SoonRunsOnTheRunnerOnceForTheRequestsBeforeIt) {
  std::vector<std::vector<std::string>> files;
  for (int n = 1; n <= 3; ++n) files.push_back(add_image(n));
  Settings two;
  two.history_limit = 2;
  two.retention_days = 0;
  state_->replace_settings(two);
  std::vector<std::function<void()>> jobs;
  // This runner only stores the jobs, so the test decides when the removal happens and can look at
  // the files before it.
  state_->set_background_runner([&](std::function<void()> job) { jobs.push_back(std::move(job)); });

  state_->enforce_retention_soon();
  state_->enforce_retention_soon();
  ASSERT_EQ(jobs.size(), 1u);
  for (const std::string& f : files[0]) EXPECT_TRUE(exists(f)) << f;
  // The job is moved out first because running it may queue another, and a growing vector would
  // move the function while it is being executed.
  auto job = std::move(jobs[0]);
  job();
  for (const std::string& f : files[0]) EXPECT_FALSE(exists(f)) << f;
  for (const std::string& f : files[2]) EXPECT_TRUE(exists(f)) << f;

  // The count is taken after the run, so a job queued during it would not upset the comparison.
  const std::size_t queued = jobs.size();
  state_->enforce_retention_soon();  // a request after the run started asks for another
  EXPECT_EQ(jobs.size(), queued + 1);
  // The runner refers to the local jobs vector, so it must be dropped before that vector goes
  // away.
  state_->set_background_runner({});
}

TEST_F(RetentionTest, AStoreFailureRemovesNothing) {
  const auto files = add_image(1);
  Settings one;
  one.history_limit = 1;
  state_->replace_settings(one);
  add_image(2);
  // The trigger makes SQLite refuse to delete any item. Image 1 is over the limit of one, but its
  // row stays, so its files must stay too, or the item would point at nothing.
  clipboard_core::test_connection(*state_->lock_store())
      .exec(
          "CREATE TRIGGER no_delete BEFORE DELETE ON items "
          "BEGIN SELECT RAISE(ABORT, 'refused'); END");
  EXPECT_EQ(state_->enforce_retention(), 0u);
  for (const std::string& f : files) EXPECT_TRUE(exists(f));
}

TEST(AppStateSettings, ReadersSeeWholeRecordsWhileTheyAreReplaced) {
  TempDir dir;
  auto state = make_state(dir);
  Settings a;
  // The two records differ in both members, so a mix such as theme "a" with the apps of b equals
  // neither and is counted as torn.
  a.theme = "a";
  a.excluded_apps = {"x"};
  Settings b;
  b.theme = "b";
  b.excluded_apps = {"y", "z"};
  std::atomic<bool> stop{false};
  std::atomic<int> torn{0};
  std::vector<std::thread> readers;
  for (int i = 0; i < 4; ++i) {
    readers.emplace_back([&] {
      while (!stop.load()) {
        const Settings s = state->settings();
        // The default record is accepted as well, because a reader may run before the first
        // replacement.
        if (!(s == a || s == b || s == Settings{})) ++torn;
      }
    });
  }
  for (int i = 0; i < 500; ++i) state->replace_settings(i % 2 ? a : b);
  stop = true;
  // The readers use local variables by reference, so they must be finished before the count is
  // checked and the test returns.
  for (auto& t : readers) t.join();
  EXPECT_EQ(torn.load(), 0);
}

}  // namespace
}  // namespace vorlix
