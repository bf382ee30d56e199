/*
 * Checks both halves of a batch rename: plan_entry turns a path and a proposed name into a target,
 * or a problem, and apply_rename carries a list of such plans out on disk. Successive plan_entry
 * calls share one RenameTargets, which is how a collision is noticed. apply_rename checks the list
 * again and refuses it before the first rename, while a failure met during renaming stops the run
 * and keeps what was already done.
 */
#include <gtest/gtest.h>

#include "file_tools/error.hpp"
#include "file_tools/rename.hpp"
#include "test_support.hpp"

namespace file_tools {
namespace {

using test::error_of;
using test::read_file;
using test::TempDir;
using test::write_file;

TEST(PlanEntry, ChecksTheName) {
  // A bare ".txt" is accepted, but blanks in front of the extension are not. The last row passes
  // the length 3 explicitly, because a string built from the literal alone would stop at the NUL
  // and test "a" instead.
  const std::vector<std::pair<std::string, bool>> names = {
      {"b.txt", true},
      {".txt", true},
      {"a.", true},
      {"  .txt", false},
      {"a/b", false},
      {"a:b", false},
      {"a\\b", false},
      {"   ", false},
      {"", false},
      {"..", false},
      {".", false},
      {"\xE3\x80\x80", false},  // U+3000 is white space too
      {std::string("a\0b", 3), false},
  };
  for (const auto& [name, valid] : names) {
    // A fresh set per name, so that a problem can come from the name itself and not from a
    // collision.
    RenameTargets taken;
    RenamePlan plan = plan_entry("/nonexistent/a.txt", name, taken);
    EXPECT_EQ(plan.problem.has_value(), !valid) << name;
    if (!valid) {
      EXPECT_EQ(plan.problem, "invalid file name") << name;
    }
  }
  RenameTargets taken;
  // The new name replaces the last component: a relative path without a folder yields just the
  // name, and the trailing slash of "/d/e/" does not count as an empty component. None of these
  // files needs to exist.
  EXPECT_EQ(plan_entry("/nonexistent/a.txt", "b.txt", taken).to, "/nonexistent/b.txt");
  EXPECT_EQ(plan_entry("a.txt", "c.txt", taken).to, "c.txt");
  EXPECT_EQ(plan_entry("/d/e/", "f", taken).to, "/d/f");
}

TEST(PlanEntry, TheFirstOfCollidingEntriesWins) {
  RenameTargets taken;
  EXPECT_FALSE(plan_entry("/nonexistent/a", "x", taken).problem);
  EXPECT_EQ(plan_entry("/nonexistent/b", "x", taken).problem, "two files would get the same name");
  // Written differently, the same path.
  EXPECT_EQ(plan_entry("/nonexistent//./c", "x", taken).problem,
            "two files would get the same name");
  // The lookup evens out the spelling as well, so "/./x" finds the target recorded as "/x".
  EXPECT_TRUE(taken.contains("/nonexistent/./x"));
}

// Gives each test its own folder with three files that contain their own names, so the content
// found at a target tells which source was moved there.
class ApplyRename : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string n : {"a.txt", "b.txt", "c.txt"}) write_file(dir / n, n);
  }
  // Builds a plan without plan_entry, which lets tests hand apply_rename targets that planning
  // would have refused.
  RenamePlan entry(const std::string& from, const std::string& to) {
    return {dir / from, dir / to, std::nullopt};
  }
  TempDir dir;
};

TEST_F(ApplyRename, RenamesInOrderAndCounts) {
  // The middle entry keeps its name, so three entries count as 2 renames.
  EXPECT_EQ(
      apply_rename({entry("a.txt", "x.txt"), entry("b.txt", "b.txt"), entry("c.txt", "y.txt")}),
      2u);
  EXPECT_EQ(read_file(dir / "x.txt"), "a.txt");
  EXPECT_EQ(read_file(dir / "y.txt"), "c.txt");
  EXPECT_EQ(read_file(dir / "b.txt"), "b.txt");
  EXPECT_EQ(apply_rename({}), 0u);
}

TEST_F(ApplyRename, APlanWithAProblemRenamesNothing) {
  std::vector<RenamePlan> plan;
  for (int i = 0; i < 10; ++i) plan.push_back(entry("a.txt", "a.txt"));
  // Entry 0 is a valid rename and entry 6 carries the problem. Working through the list one by one
  // would have moved a.txt before reaching it, so both checks at the end prove that problems are
  // looked for first.
  plan[0] = entry("a.txt", "z.txt");
  plan[6] = {dir / "b.txt", dir / "z.txt", "two files would get the same name"};
  EXPECT_EQ(error_of([&] { apply_rename(plan); }),
            dir / "b.txt" + ": two files would get the same name");
  EXPECT_TRUE(test::exists(dir / "a.txt"));
  EXPECT_FALSE(test::exists(dir / "z.txt"));
}

TEST_F(ApplyRename, RefusesAnEditedPlanBeforeRenamingAnything) {
  test::make_dir(dir / "other");
  struct Case {
    RenamePlan bad;
    std::string message;
  };
  // "other/../b2.txt" leads back to the same folder and is still refused. The last row has no
  // recorded problem, but its target is already claimed by the a.txt entry placed before it.
  const std::vector<Case> cases = {
      {entry("b.txt", "other/b.txt"), ": the new name must stay in the same folder"},
      {{dir / "b.txt", "/tmp/b.txt", std::nullopt}, ": the new name must stay in the same folder"},
      {entry("b.txt", "other/../b2.txt"), ": the new name must stay in the same folder"},
      {entry("b.txt", ".."), ": invalid file name"},
      {entry("b.txt", "x:y"), ": invalid file name"},
      {entry("b.txt", "x.txt"), ": two files would get the same name"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_of([&] {
                apply_rename({entry("a.txt", "x.txt"), c.bad});
              }),
              c.bad.from + c.message);
    // Both sources must survive a refusal, which also lets the next row use the same files.
    EXPECT_TRUE(test::exists(dir / "a.txt")) << c.bad.to;
    EXPECT_TRUE(test::exists(dir / "b.txt")) << c.bad.to;
  }
}

TEST_F(ApplyRename, NeverOverwritesAFileThatAppearedAfterPlanning) {
  RenameTargets taken;
  std::vector<RenamePlan> plan = {plan_entry(dir / "a.txt", "new.txt", taken),
                                  plan_entry(dir / "b.txt", "late.txt", taken)};
  ASSERT_FALSE(plan[0].problem);
  ASSERT_FALSE(plan[1].problem);
  // Appears after both plans were found free of problems, so the clash can be noticed only while
  // renaming.
  write_file(dir / "late.txt", "someone else's");
  EXPECT_EQ(error_of([&] { apply_rename(plan); }), dir / "late.txt" + " already exists");
  EXPECT_EQ(read_file(dir / "late.txt"), "someone else's");
  EXPECT_EQ(read_file(dir / "new.txt"), "a.txt");  // earlier renames stay made
  EXPECT_TRUE(test::exists(dir / "b.txt"));
}

TEST_F(ApplyRename, AMissingSourceFailsWithItsPath) {
  EXPECT_EQ(error_of([&] { apply_rename({entry("gone.txt", "x.txt")}); }),
            dir / "gone.txt" + ": No such file or directory (os error 2)");
}

TEST_F(ApplyRename, ATargetWrittenDifferentlyButEqualIsSkipped) {
  // Comparing the raw strings would see two different paths and take this for a rename onto an
  // existing file; it has to count as no change.
  EXPECT_EQ(apply_rename({{dir.path() + "//a.txt", dir / "a.txt", std::nullopt}}), 0u);
  EXPECT_TRUE(test::exists(dir / "a.txt"));
}

TEST_F(ApplyRename, CarriesOutWhatThePlannersProduce) {
  auto plans = rename::plan_rename_rule({dir / "a.txt", dir / "b.txt"},
                                        RenameRule{RenameRule::Prepend{"old-"}}, "2025-03-04");
  // Planner output goes in unedited, so the targets it builds must pass the checks that
  // apply_rename makes.
  EXPECT_EQ(apply_rename(plans), 2u);
  EXPECT_EQ(read_file(dir / "old-a.txt"), "a.txt");
  EXPECT_EQ(read_file(dir / "old-b.txt"), "b.txt");
}

}  // namespace
}  // namespace file_tools
