/*
 * Checks which target paths plan_rename builds from a pattern, a start number and a date text, and
 * which of them it marks with a problem. Most sources are bare paths in a fresh TempDir that no
 * test creates, so an "already exists" problem arises only where a test puts something at the
 * target first. The targets are compared as names relative to that folder.
 */
#include <gtest/gtest.h>

#include "file_tools/rename.hpp"
#include "test_support.hpp"

namespace file_tools {
namespace {

using test::TempDir;
using test::write_file;

// Only joins paths and creates nothing on disk.
std::vector<std::string> under(const TempDir& dir, const std::vector<std::string>& names) {
  std::vector<std::string> out;
  for (const std::string& n : names) out.push_back(dir / n);
  return out;
}

// The new file names of a plan, for tables.
std::vector<std::string> names_of(const std::vector<RenamePlan>& plans, const TempDir& dir) {
  std::vector<std::string> out;
  for (const RenamePlan& p : plans) {
    // rfind with position 0 is a starts-with test: the target must stay in the source folder
    // before its prefix is cut off.
    EXPECT_EQ(p.to.rfind(dir.path() + "/", 0), 0u) << p.to;
    out.push_back(p.to.substr(dir.path().size() + 1));
  }
  return out;
}

TEST(PlanRename, ExpandsTokens) {
  struct Case {
    std::string pattern;
    std::uint32_t start;
    std::vector<std::string> sources, expected;
  };
  // A plain {n} is padded to the digits of start plus count: 1 + 9 = 10 gives "01", 1 + 8 = 9
  // gives "1". An explicit width is a minimum, so 123 survives {n:2}, and a width that does not
  // parse or overflows acts like a plain {n}. {name} is filled in before {n}, so a source called
  // "a{n}b.txt" gets numbered too. Without {ext} in the pattern the old extension is appended.
  const std::vector<Case> cases = {
      {"{name}-web", 1, {"photo.jpg"}, {"photo-web.jpg"}},
      {"{date}-{n:3}", 1, {"a.png", "b.jpg"}, {"2025-03-04-001.png", "2025-03-04-002.jpg"}},
      {"{n}",
       1,
       {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
       {"01", "02", "03", "04", "05", "06", "07", "08", "09"}},
      {"{n}",
       1,
       {"1", "2", "3", "4", "5", "6", "7", "8"},
       {"1", "2", "3", "4", "5", "6", "7", "8"}},
      {"{n}",
       0,
       {"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"},
       {"00", "01", "02", "03", "04", "05", "06", "07", "08", "09"}},
      {"{n:2}", 123, {"a"}, {"123"}},
      {"{n:+4}-{n:0004}", 7, {"a"}, {"0007-0007"}},
      {"{n:}|{n:x}|{n:-2}|{n:+}", 7, {"a"}, {"7|7|7|7"}},
      {"{n:99999999999999999999}", 7, {"a"}, {"7"}},
      {"{name}.{ext}", 1, {"README", "a.txt"}, {"README.", "a.txt"}},
      {"{name}-old", 1, {".profile", "notes."}, {".profile-old", "notes-old"}},
      {"{name}", 5, {"a{n}b.txt"}, {"a5b.txt"}},
      {"{name}-{ext}", 1, {"a.tar.gz"}, {"a.tar-gz"}},
      {"", 1, {"a.jpg"}, {".jpg"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    auto plans = plan_rename(under(dir, c.sources), c.pattern, c.start, "2025-03-04");
    EXPECT_EQ(names_of(plans, dir), c.expected) << c.pattern;
    for (const RenamePlan& p : plans) EXPECT_FALSE(p.problem) << c.pattern << " " << p.to;
  }
}

TEST(PlanRename, MarksProblems) {
  TempDir dir;
  EXPECT_TRUE(plan_rename({}, "{name}", 1, "d").empty());

  // README has no extension to append, so the empty pattern leaves an empty name; "a.jpg" would
  // become the valid ".jpg".
  auto plans = plan_rename(under(dir, {"README"}), "", 1, "d");
  EXPECT_EQ(plans[0].problem, "invalid file name");

  // An unclosed width token stays as literal text, whose ":" makes the name invalid.
  plans = plan_rename(under(dir, {"a"}), "{n:3", 7, "d");
  EXPECT_EQ(plans[0].to, dir / "{n:3");
  EXPECT_EQ(plans[0].problem, "invalid file name");

  plans = plan_rename(under(dir, {"a.txt", "b.txt"}), "x/{name}", 1, "d");
  for (const RenamePlan& p : plans) EXPECT_EQ(p.problem, "invalid file name");
  EXPECT_EQ(plans[0].to, dir / "x/a.txt");
  EXPECT_EQ(plan_rename(under(dir, {"a.txt"}), "a:{name}", 1, "d")[0].problem, "invalid file name");

  // Two sources in one folder mapping to one name: the later one is marked; in two folders
  // there is no clash.
  test::make_dir(dir / "sub");
  // The clash is judged on the whole path: dir/same.txt is claimed twice, dir/sub/same.txt once.
  plans = plan_rename(under(dir, {"a.txt", "b.txt", "sub/c.txt"}), "same", 1, "d");
  EXPECT_FALSE(plans[0].problem);
  EXPECT_EQ(plans[1].problem, "two files would get the same name");
  EXPECT_FALSE(plans[2].problem);
}

TEST(PlanRename, AnUnchangedNameTakesItsOwnTarget) {
  TempDir dir;
  write_file(dir / "x.txt", "");
  write_file(dir / "y.txt", "");
  // x.txt exists, but it is the entry's own source and so no obstacle. y.txt then meets that
  // claim, which is reported ahead of the file on disk.
  auto plans = plan_rename(under(dir, {"x.txt", "y.txt"}), "x", 1, "d");
  EXPECT_FALSE(plans[0].problem);
  EXPECT_EQ(plans[0].to, plans[0].from);
  EXPECT_EQ(plans[1].problem, "two files would get the same name");

  // In the other order nobody has claimed x.txt yet, so y.txt meets the file on disk. Its claim
  // counts although it is marked, and x.txt becomes the duplicate.
  plans = plan_rename(under(dir, {"y.txt", "x.txt"}), "x", 1, "d");
  EXPECT_EQ(plans[0].problem, "a file with this name already exists");
  EXPECT_EQ(plans[1].problem, "two files would get the same name");
}

// A folder takes a name as a file does, while a link whose target is missing leaves the name free.
TEST(PlanRename, ExistenceFollowsLinks) {
  TempDir dir;
  test::make_dir(dir / "taken");
  ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "dangling").c_str()), 0);
  EXPECT_EQ(plan_rename(under(dir, {"a"}), "taken", 1, "d")[0].problem,
            "a file with this name already exists");
  EXPECT_FALSE(plan_rename(under(dir, {"a"}), "dangling", 1, "d")[0].problem);
}

}  // namespace
}  // namespace file_tools
