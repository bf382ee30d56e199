/*
 * Checks rename rules at two levels. stem_after runs compile_rule and apply_rule on a bare stem,
 * which shows the text rewriting alone, while plan_rename_rule takes whole paths, keeps the
 * extension, numbers the entries by position and marks problems. The date is always passed in as
 * 2025-03-04, so no result depends on the day of the run. Files are created only where a
 * modification time or an occupied target matters.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "file_tools/rename.hpp"
#include "test_support.hpp"

namespace file_tools {
namespace {

using R = RenameRule;
using test::TempDir;
using test::write_file;

// The new stem of `stem` under `rule`, as the planner computes it.
std::string stem_after(const RenameRule& rule, std::string_view stem, std::uint64_t position = 0,
                       std::string_view path = "/nonexistent/x") {
  // The compiled expression must outlive the apply_rule call, which only gets a pointer to it, or
  // null when compile_rule gives none.
  auto expr = rename::compile_rule(rule);
  return rename::apply_rule(rule, stem, position, path, "2025-03-04", expr ? &*expr : nullptr);
}

// Positions and counts are in characters, not bytes: removing one character from "\xC3\xA9" "a"
// takes both bytes of the first. Remove takes a count, then an offset from its anchor: {2, 1, End}
// on "abcdef" skips "f", drops "de" and leaves "abcf". An offset past the text removes nothing, a
// count past it removes what is left, and UINT64_MAX must not wrap around in either.
TEST(ApplyRule, RewritesTheStem) {
  struct Case {
    RenameRule rule;
    std::string stem, expected;
  };
  using O = RenameOccurrence;
  using A = RenameAnchor;
  // Replace scans left to right without overlap, so All turns "aaa" into "Xa". Last finds the
  // rightmost match, "aX", when case matters, but the last of the non-overlapping ones, "Xa", when
  // it is ignored. "$0" is plain text for Replace and Wildcard; only Regex expands groups, and
  // there "$1x" names a group "1x" that does not exist and yields nothing, hence the braces in
  // "${1}x". An empty Replace text changes nothing, while an empty Wildcard matches at every gap.
  const std::vector<Case> cases = {
      {{R::Replace{"aa", "X", O::First, false}}, "aaa", "Xa"},
      {{R::Replace{"aa", "X", O::All, false}}, "aaa", "Xa"},
      {{R::Replace{"aa", "X", O::Last, false}}, "aaa", "aX"},
      {{R::Replace{"aa", "X", O::Last, true}}, "aaa", "Xa"},
      {{R::Replace{"IMG", "x", O::All, true}}, "img_Img", "x_x"},
      {{R::Replace{"IMG", "x", O::All, false}}, "img_Img", "img_Img"},
      {{R::Replace{"a", "$0", O::First, true}}, "Ab", "$0b"},
      {{R::Replace{"a", "$0", O::All, false}}, "ab", "$0b"},
      {{R::Replace{"", "x", O::All, true}}, "ab", "ab"},
      {{R::Replace{"a.b", "-", O::All, true}}, "axb", "axb"},
      {{R::Wildcard{"*", "X"}}, "abc", "X"},
      {{R::Wildcard{"IMG_?", "P"}}, "IMG_12", "P2"},
      {{R::Wildcard{"", "-"}}, "ab", "-a-b-"},
      {{R::Wildcard{"a.b", "-"}}, "axb", "axb"},
      {{R::Wildcard{"a*c", "[$0]"}}, "xabcx", "x[abc]x"},
      {{R::Regex{"(\\d+)", "n${1}x", false}}, "a12b3", "an12xbn3x"},
      {{R::Regex{"(\\d+)", "$1x", false}}, "a12b3", "ab"},
      {{R::Regex{"A", "b", true}}, "aA", "bb"},
      {{R::Regex{"(?<y>\\d{4})", "[$y]", false}}, "scan 2024", "scan [2024]"},
      {{R::Append{"-web"}}, "photo", "photo-web"},
      {{R::Prepend{"old-"}}, "photo", "old-photo"},
      {{R::Remove{2, 1, A::Start}}, "abcdef", "adef"},
      {{R::Remove{2, 1, A::End}}, "abcdef", "abcf"},
      {{R::Remove{2, 10, A::Start}}, "abcdef", "abcdef"},
      {{R::Remove{10, 1, A::Start}}, "abcdef", "a"},
      {{R::Remove{UINT64_MAX, UINT64_MAX, A::End}}, "abc", "abc"},
      {{R::Remove{UINT64_MAX, 1, A::End}}, "abc", "c"},
      {{R::Remove{1, 0, A::Start}},
       "\xC3\xA9"
       "a",
       "a"},
      {{R::Insert{"X", 2, A::Start}}, "abc", "abXc"},
      {{R::Insert{"X", 2, A::End}}, "abc", "aXbc"},
      {{R::Insert{"X", 9, A::Start}}, "abc", "abcX"},
      {{R::Insert{"X", 9, A::End}}, "abc", "Xabc"},
      {{R::Insert{"X", 1, A::Start}},
       "\xC3\xA9"
       "b",
       "\xC3\xA9"
       "Xb"},
      {{R::Case{RenameCase::Upper}},
       "photo stra\xC3\x9F"
       "e",
       "PHOTO STRASSE"},
      {{R::Case{RenameCase::Lower}},
       "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3",
       "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82"},
      {{R::Case{RenameCase::Title}}, "hello_world-FOO bar2BAZ", "Hello_World-Foo Bar2baz"},
      {{R::Case{RenameCase::Title}}, "o'neil_2ND file-name", "O'Neil_2nd File-Name"},
      {{R::Case{RenameCase::Sentence}}, "HELLO World", "Hello world"},
      {{R::Case{RenameCase::Sentence}}, "_abc", "_abc"},
      {{R::Case{RenameCase::Sentence}}, "", ""},
      {{R::Sequence{"IMG_", 1, 3, A::End, true, "-"}}, "x", "IMG_001"},
      {{R::Sequence{"IMG_", 1, 3, A::End, false, "-"}}, "x", "x-IMG_001"},
      {{R::Sequence{"IMG_", 1, 3, A::Start, false, "-"}}, "x", "IMG_001-x"},
      {{R::Sequence{"", 1, 0, A::End, true, ""}}, "x", "1"},
      {{R::Date{"YYYY-MM-DD", RenameDateSource::Today, A::Start, "_"}}, "scan", "2025-03-04_scan"},
      {{R::Date{"DD.MM.YYYY", RenameDateSource::Today, A::Start, "_"}}, "scan", "04.03.2025_scan"},
      {{R::Date{"backup", RenameDateSource::Today, A::End, " "}}, "scan", "scan backup"},
      {{R::Date{"YYYY", RenameDateSource::Modified, A::End, ""}}, "scan", "scan2025"},
      {{R::Pattern{"{n}", 1}}, "keep", "keep"},
  };
  // Case changes can alter the length, as the sharp s becomes "SS", and depend on context, as the
  // Greek sigma takes its final form at a word's end. Title starts a word after a space or
  // punctuation but not after a digit, so "2ND" becomes "2nd". The default path does not exist, so
  // the Modified date falls back to the date passed in. A Pattern rule leaves the stem alone here.
  for (const Case& c : cases)
    EXPECT_EQ(stem_after(c.rule, c.stem), c.expected) << c.stem << " -> " << c.expected;
}

TEST(ApplyRule, SequenceNumbersFollowThePosition) {
  // The number is start plus the zero-based position, 1 + 99 = 100, and outgrows the width of 2
  // without being cut.
  RenameRule seq{R::Sequence{"IMG_", 1, 2, RenameAnchor::End, true, ""}};
  EXPECT_EQ(stem_after(seq, "x", 99), "IMG_100");
  RenameRule wide{R::Sequence{"", 0, 1u << 20, RenameAnchor::End, true, ""}};
  EXPECT_EQ(stem_after(wide, "x").size(), 65535u);  // widths beyond 16 bits are capped
}

TEST(ApplyRule, ModifiedDateIsTheUtcDayOfTheFile) {
  TempDir dir;
  write_file(dir / "scan.pdf", "");
  // 2024-12-31 23:30 UTC, whatever the local zone says.
  struct timespec times[2] = {{1735687800, 0}, {1735687800, 0}};
  // Access and modification time are both set, to the same second.
  ASSERT_EQ(::utimensat(AT_FDCWD, (dir / "scan.pdf").c_str(), times, 0), 0);
  RenameRule rule{R::Date{"YYYY-MM-DD", RenameDateSource::Modified, RenameAnchor::Start, "_"}};
  // A zone one hour ahead of UTC would already read 00:30 on 2025-01-01, so a local-time
  // conversion shows up here as the wrong year.
  EXPECT_EQ(stem_after(rule, "scan", 0, dir / "scan.pdf"), "2024-12-31_scan");
  // With no file to ask, the rule uses the date passed in instead of failing.
  EXPECT_EQ(stem_after(rule, "scan", 0, dir / "missing.pdf"), "2025-03-04_scan");
}

TEST(PlanRenameRule, KeepsTheExtensionAndChecksEachEntry) {
  TempDir dir;
  auto plan = [&](const RenameRule& rule, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& n : names) paths.push_back(dir / n);
    return rename::plan_rename_rule(paths, rule, "2025-03-04");
  };
  EXPECT_TRUE(plan({R::Append{"x"}}, {}).empty());

  // The extension begins at the last dot, so "archive.tar" is the stem and is raised to upper case
  // while "gz" stays. An empty extension loses its dot: "notes." gives "NOTES".
  auto plans = plan({R::Case{RenameCase::Upper}}, {"photo.jpg", "archive.tar.gz", "notes."});
  EXPECT_EQ(plans[0].to, dir / "PHOTO.jpg");
  EXPECT_EQ(plans[1].to, dir / "ARCHIVE.TAR.gz");
  EXPECT_EQ(plans[2].to, dir / "NOTES");

  // "jpg" occurs only in the extension, which the rule never sees, so the target equals the
  // source, and that is no problem.
  plans = plan({R::Replace{"jpg", "png", RenameOccurrence::All, false}}, {"a.jpg"});
  EXPECT_EQ(plans[0].to, plans[0].from);
  EXPECT_FALSE(plans[0].problem);

  // An emptied stem is invalid only when no extension follows it.
  plans = plan({R::Remove{3, 0, RenameAnchor::Start}}, {"abc", "abc.txt"});
  EXPECT_EQ(plans[0].problem, "invalid file name");
  EXPECT_EQ(plans[1].to, dir / ".txt");
  EXPECT_FALSE(plans[1].problem);

  // Width 0 means no padding even with ten entries, unlike a plain {n} in a pattern. Numbering
  // runs on across different extensions.
  plans = plan({R::Sequence{"", 1, 0, RenameAnchor::End, true, ""}},
               {"a.jpg", "b.png", "c", "d", "e", "f", "g", "h", "i", "j"});
  EXPECT_EQ(plans[0].to, dir / "1.jpg");
  EXPECT_EQ(plans[1].to, dir / "2.png");
  EXPECT_EQ(plans[9].to, dir / "10");

  // Pattern rules take effect at this level, where name, number and extension are all known.
  plans = plan({R::Pattern{"{name}-{n}", 1}}, {"a.jpg"});
  EXPECT_EQ(plans[0].to, dir / "a-1.jpg");
}

TEST(PlanRenameRule, ManyNamesInOneFolderSeeWhatALookupWouldSee) {
  // Past a few dozen names a folder is judged from its listing; the answers must not change.
  TempDir dir;
  std::vector<std::string> paths;
  for (int i = 0; i < 100; ++i)
    paths.push_back(dir / std::string("f").append(std::to_string(i)).append(".txt"));
  // f80 is a file, f81 a dangling link, f82 a link to a file and f83 a folder. A listing shows all
  // four names, but a lookup that follows links finds nothing behind f81, so that target has to
  // count as free.
  write_file(dir / "f80-x.txt", "");
  ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "f81-x.txt").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "f80-x.txt").c_str(), (dir / "f82-x.txt").c_str()), 0);
  test::make_dir(dir / "f83-x.txt");
  auto plans = rename::plan_rename_rule(paths, RenameRule{R::Append{"-x"}}, "2025-03-04");
  for (int i = 0; i < 100; ++i) {
    bool taken = i == 80 || i == 82 || i == 83;
    EXPECT_EQ(plans[i].problem.has_value(), taken) << i;
  }
}

// The first expression is malformed; the second is well formed, but its repeat count is refused.
// Both must give one entry per path with the name unchanged, so the caller can still show the full
// list.
TEST(PlanRenameRule, AnInvalidPatternMarksEveryEntry) {
  std::vector<std::string> paths = {"/p/a.txt", "/p/b.txt"};
  for (const RenameRule& rule :
       {RenameRule{R::Regex{"(", "x", false}}, RenameRule{R::Regex{"a{2,100000}", "x", false}}}) {
    auto plans = rename::plan_rename_rule(paths, rule, "2025-03-04");
    // Stops the test here on a wrong size, before the loop indexes the plans.
    ASSERT_EQ(plans.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
      EXPECT_EQ(plans[i].from, paths[i]);
      EXPECT_EQ(plans[i].to, paths[i]);
      EXPECT_EQ(plans[i].problem, "invalid pattern");
    }
  }
}

TEST(PlanRenameRule, PathologicalExpressionsStayLinear) {
  // Exponential for a backtracking engine; an automaton answers at once.
  std::string stem(30, 'a');
  stem += '!';
  // The run of 30 letters can be split between the two pluses in 2^29 ways, and the "!" makes each
  // of them fail at "$". Nothing matches, so the name stays as it was; an engine that tried them
  // all would show up as a hang, not as a failed check.
  RenameRule rule{R::Regex{"(a+)+$", "x", false}};
  auto plans = rename::plan_rename_rule({"/p/" + stem + ".txt"}, rule, "2025-03-04");
  EXPECT_EQ(plans[0].to, "/p/" + stem + ".txt");
}

}  // namespace
}  // namespace file_tools
