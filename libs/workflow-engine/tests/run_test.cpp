/*
 * Runs whole droplets against real files in a scratch folder and checks the returned report, the
 * progress reports and what is left on disk. A test takes its droplet from builtin() or puts one
 * together with droplet(), then hands it to a Recorder, which calls the runner with a fixed date
 * and keeps the reports it receives. The fixture supplies input images and an output path that
 * does not exist yet, so a test can also tell whether the runner created it. The last three tests
 * need no run: they cover the choice of output folder, the UTC date and the JSON form.
 */
#include "workflow_engine/run.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <vector>

#include "file_tools/zip.hpp"
#include "foundation/time.hpp"
#include "image_tools/decode.hpp"
#include "runner_support.hpp"
#include "samples.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/error.hpp"

namespace workflow_engine {
namespace {

namespace samples = image_tools::samples;
using image_tools::OutFormat;
using testing::names_in;
using testing::read_file;
using testing::ScopedEnv;
using testing::ScratchDir;
using testing::write_file;

// Returns a copy, so a test may change it freely. An unknown id throws, which fails the test with
// the id in the message.
Droplet builtin(std::string_view id) {
  for (Droplet& d : builtin_droplets()) {
    if (d.id == id) return d;
  }
  throw std::runtime_error("no built-in droplet " + std::string(id));
}

// The id and name are filler that no test here checks. Cases meant for images alone pass
// Accepts::Images.
Droplet droplet(std::vector<Step> steps, Accepts accepts = Accepts::Any) {
  Droplet d;
  d.id = "custom-1";
  d.name = "Mine";
  d.accepts = accepts;
  d.steps = std::move(steps);
  return d;
}

// A run that records its progress reports; `on_progress` may set the cancel flag.
struct Recorder {
  // Handed to the runner by reference, so a change made inside a progress callback is visible to
  // the run still in progress.
  std::atomic<bool> cancel{false};
  std::vector<RunProgress> seen;
  std::function<void(const RunProgress&, std::atomic<bool>&)> on_progress;

  RunReport run(const Droplet& d, const std::vector<std::string>& paths, const std::string& out) {
    return workflow_engine::run(d, paths, out, "2024-02-29", cancel, [this](RunProgress p) {
      // The hook runs before the report is stored, because the move below leaves p without a
      // dependable value.
      if (on_progress) on_progress(p, cancel);
      seen.push_back(std::move(p));
    });
  }
};

// EXPECT_EQ is a macro, and commas inside bare braces would split its arguments. The parentheses
// of this call keep the list together.
std::vector<RunProgress> progress(std::initializer_list<RunProgress> list) {
  return list;
}

// GoogleTest builds a new fixture for each test, so no test sees another's files.
class DropletRun : public ::testing::Test {
 protected:
  // PNG files of the given names in the scratch folder; returns their paths.
  std::vector<std::string> pngs(std::initializer_list<const char*> names, std::uint32_t side = 40) {
    std::vector<std::string> paths;
    for (const char* n : names) {
      paths.push_back(dir / n);
      samples::write_file(paths.back(), samples::png(samples::pattern(side, side, 3)));
    }
    return paths;
  }

  // Must be declared before out, whose initializer reads it.
  ScratchDir dir;
  std::string out = dir / "VORLIX Output";
};

TEST_F(DropletRun, ReportsBeforeEachInputAndOnceAtTheEnd) {
  std::vector<std::string> inputs = pngs({"a.png", "b.png", "c.png"});
  Recorder r;
  RunReport report = r.run(builtin("compress"), inputs, out);
  // The first number counts inputs already finished, so it starts at 0. With no closing step the
  // total is 3, and the last report has both numbers equal and an empty name.
  EXPECT_EQ(r.seen, progress({{0, 3, "a.png"}, {1, 3, "b.png"}, {2, 3, "c.png"}, {3, 3, ""}}));
  ASSERT_EQ(report.outputs.size(), 3u);
  std::uint64_t before = 0;
  std::uint64_t after = 0;
  for (std::size_t i = 0; i < 3; ++i) {
    const OutputFile& o = report.outputs[i];
    EXPECT_EQ(o.source, inputs[i]);
    EXPECT_EQ(o.bytes, std::filesystem::file_size(o.path));
    before += std::filesystem::file_size(inputs[i]);
    after += o.bytes;
  }
  EXPECT_EQ(report.outputs[0].path, out + "/a.png");
  EXPECT_EQ(report.bytes_before, before);
  EXPECT_EQ(report.bytes_after, after);
  EXPECT_EQ(report.output_dir, out);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_FALSE(report.cancelled);
}

TEST_F(DropletRun, AClosingZipPacksThePerInputResultsAndDeletesThem) {
  std::vector<std::string> inputs = pngs({"a.png", "b.png", "c.png"});
  Recorder r;
  RunReport report =
      r.run(droplet({{Step::Compress{80, std::nullopt}}, {Step::Zip{"Archive"}}}), inputs, out);
  // The closing step counts as one more unit of work: 3 inputs + 1 = 4. Its report carries a
  // description instead of a file name.
  EXPECT_EQ(r.seen, progress({{0, 4, "a.png"},
                              {1, 4, "b.png"},
                              {2, 4, "c.png"},
                              {3, 4, "Pack into Archive.zip"},
                              {4, 4, ""}}));
  ASSERT_EQ(report.outputs.size(), 1u);
  // Only the archive is listed. It has no source because it stems from several inputs, and the
  // deleted PNG results do not count towards bytes_after.
  EXPECT_EQ(report.outputs[0],
            (OutputFile{out + "/Archive.zip", std::filesystem::file_size(out + "/Archive.zip"),
                        std::nullopt}));
  EXPECT_EQ(report.bytes_after, report.outputs[0].bytes);
  EXPECT_EQ(names_in(out), std::vector<std::string>{"Archive.zip"});
  std::filesystem::create_directory(dir / "unpacked");
  file_tools::extract_zip(out + "/Archive.zip", dir / "unpacked");
  // The entries sit in a top folder named after the archive, hence the extra path level.
  EXPECT_EQ(names_in(dir / "unpacked/Archive"),
            (std::vector<std::string>{"a.png", "b.png", "c.png"}));
}

TEST_F(DropletRun, NothingTakenCreatesNothingAndReportsNothing) {
  write_file(dir / "notes.txt", "x");
  Recorder r;
  RunReport report = r.run(builtin("compress"), {dir / "notes.txt", dir / "x.md"}, out);
  // The file x.md was never written, yet it lands in skipped and not in errors, just like the
  // existing notes.txt. The report still names the output folder although none was made.
  EXPECT_EQ(report, (RunReport{out, {}, {}, {dir / "notes.txt", dir / "x.md"}, 0, 0, false}));
  EXPECT_TRUE(r.seen.empty());
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(DropletRun, AnInvalidDropletFailsBeforeAnything) {
  std::vector<std::string> inputs = pngs({"a.png"});
  Recorder r;
  try {
    // A zero means no limit on that side, so two zeros leave nothing to resize to. The check comes
    // before the folder is made and before the first report.
    r.run(droplet({{Step::Resize{0, 0}}}), inputs, out);
    // FAIL returns from the test at once, so the checks after the catch run only when the expected
    // error was thrown.
    FAIL() << "no error";
  } catch (const WorkflowError& e) {
    EXPECT_EQ(e.kind(), WorkflowError::Kind::Invalid);
    EXPECT_STREQ(e.what(), "resize needs a width or height");
  }
  EXPECT_TRUE(r.seen.empty());
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(DropletRun, AnOutputFolderThatCannotBeMadeFailsTheRun) {
  std::vector<std::string> inputs = pngs({"a.png"});
  Recorder r;
  try {
    // The parent of the wanted folder is a regular file, so creating it fails with ENOTDIR, which
    // is 20 on Linux.
    r.run(builtin("compress"), inputs, inputs[0] + "/out");
    FAIL() << "no error";
  } catch (const WorkflowError& e) {
    EXPECT_EQ(e.kind(), WorkflowError::Kind::OutputFolder);
    EXPECT_EQ(std::string(e.what()), "could not create output folder " + inputs[0] +
                                         "/out: Not a directory (os error 20)");
  }
  EXPECT_TRUE(r.seen.empty());
}

TEST_F(DropletRun, CancelIsSeenBeforeEachInputAndBeforeTheClosingStepOnly) {
  std::vector<std::string> inputs = pngs({"a.png", "b.png", "c.png"});
  {
    // Set beforehand: the folder is made, nothing else happens.
    Recorder r;
    r.cancel = true;
    RunReport report = r.run(builtin("compress"), inputs, out);
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.outputs.empty());
    EXPECT_TRUE(r.seen.empty());
    EXPECT_TRUE(std::filesystem::is_directory(out));
  }
  {
    // Set while b.png is reported: b.png is still handled, c.png is not, and no last report.
    Recorder r;
    r.on_progress = [](const RunProgress& p, std::atomic<bool>& cancel) {
      if (p.current == "b.png") cancel = true;
    };
    // Each block from here on writes to its own folder, so results of an earlier block cannot take
    // a name or show up in a listing.
    RunReport report = r.run(builtin("compress"), inputs, dir / "second");
    EXPECT_TRUE(report.cancelled);
    EXPECT_EQ(report.outputs.size(), 2u);
    // The flag was set during this report, after the check for b.png had passed. That gives two
    // outputs, a.png and b.png, and the next check stops the run.
    EXPECT_EQ(r.seen.back(), (RunProgress{1, 3, "b.png"}));
  }
  {
    // Set while the closing step is reported: too late, the run completes.
    Recorder r;
    r.on_progress = [](const RunProgress& p, std::atomic<bool>& cancel) {
      // With three inputs, a count of 3 belongs to the closing step's own report, which comes
      // after the last look at the flag.
      if (p.done == 3) cancel = true;
    };
    RunReport report = r.run(builtin("zip"), inputs, dir / "third");
    EXPECT_FALSE(report.cancelled);
    EXPECT_EQ(report.outputs.size(), 1u);
    EXPECT_EQ(r.seen.back(), (RunProgress{4, 4, ""}));
  }
  {
    // Cancelled before a closing step: the per-input results stay, unlisted.
    Recorder r;
    r.on_progress = [](const RunProgress& p, std::atomic<bool>& cancel) {
      // A count of 2 is the report for c.png. That file is still compressed, then the check ahead
      // of the zip step sees the flag, so three results remain and no archive is made.
      if (p.done == 2) cancel = true;
    };
    RunReport report = r.run(droplet({{Step::Compress{80, std::nullopt}}, {Step::Zip{"Archive"}}}),
                             inputs, dir / "fourth");
    EXPECT_TRUE(report.cancelled);
    EXPECT_TRUE(report.outputs.empty());
    EXPECT_EQ(names_in(dir / "fourth"), (std::vector<std::string>{"a.png", "b.png", "c.png"}));
  }
}

TEST_F(DropletRun, ImageStepsMergeIntoOnePass) {
  // A side of 1000 is above both limits, so the image has to shrink. Its square shape turns a
  // height of 600 into a width of 600.
  std::vector<std::string> inputs = pngs({"big.png"}, 1000);
  Recorder r;
  RunReport report = r.run(
      droplet({{Step::Resize{800, 0}}, {Step::Resize{0, 600}}}, Accepts::Images), inputs, out);
  ASSERT_EQ(report.outputs.size(), 1u);
  image_tools::ImageInfo info = image_tools::info(report.outputs[0].path);
  // The later resize wins whole: no width limit, a height limit of 600, the input's format.
  EXPECT_EQ(info.width, 600u);
  EXPECT_EQ(info.height, 600u);
  EXPECT_EQ(info.format, "png");
}

TEST_F(DropletRun, ARenamedImageKeepsTheExtensionOfItsFormat) {
  const std::string photo = dir / "photo.jpg";
  samples::write_file(photo, samples::jpeg(samples::photo(64, 48, 3)));
  write_file(dir / "notes.txt", "x");
  Recorder r;
  RunReport report = r.run(builtin("web-image"), {photo, dir / "notes.txt"}, out);
  ASSERT_EQ(report.outputs.size(), 1u);
  // The extension follows the format written, not the name of the source: photo.jpg becomes
  // photo-web.webp.
  EXPECT_EQ(report.outputs[0].path, out + "/photo-web.webp");
  EXPECT_EQ(report.skipped, std::vector<std::string>{dir / "notes.txt"});
  EXPECT_EQ(names_in(out), std::vector<std::string>{"photo-web.webp"});
  EXPECT_EQ(image_tools::info(out + "/photo-web.webp").format, "webp");

  // A second run finds the name taken and moves on to the next free one.
  RunReport again = r.run(builtin("web-image"), {photo}, out);
  ASSERT_EQ(again.outputs.size(), 1u);
  EXPECT_EQ(again.outputs[0].path, out + "/photo-web 2.webp");
}

TEST_F(DropletRun, TextInputsThatFailDoNotStopTheOthers) {
  // In UTF-8 the byte 0xE9 opens a three-byte sequence, and the newline after it cannot continue
  // one.
  write_file(dir / "bad.txt", "caf\xe9\n");
  write_file(dir / "good.md", "  a   b  \n\n\n\nc\n");
  Recorder r;
  RunReport report = r.run(builtin("text-clean"), {dir / "bad.txt", dir / "good.md"}, out);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0],
            (ItemError{dir / "bad.txt",
                       "not readable as UTF-8 text: stream did not contain valid UTF-8"}));
  ASSERT_EQ(report.outputs.size(), 1u);
  EXPECT_EQ(report.outputs[0].path, out + "/good.md");
  // Outer spaces go, the run of spaces between a and b shrinks to one, the three empty lines
  // become one and the final newline is dropped.
  EXPECT_EQ(read_file(out + "/good.md"), "a b\n\nc");
  // Only inputs that succeeded are counted, so the size of bad.txt is left out.
  EXPECT_EQ(report.bytes_before, std::filesystem::file_size(dir / "good.md"));
}

TEST_F(DropletRun, RenameCopiesUnderPlannedNamesAndLeavesTheOriginals) {
  write_file(dir / "one.txt", "first");
  write_file(dir / "two.pdf", "second!");
  Recorder r;
  RunReport report = r.run(builtin("rename"), {dir / "one.txt", dir / "two.pdf"}, out);
  // The date is the one Recorder passes in. The counter follows the input order and each file
  // keeps its extension.
  EXPECT_EQ(names_in(out), (std::vector<std::string>{"2024-02-29-001.txt", "2024-02-29-002.pdf"}));
  EXPECT_EQ(read_file(dir / "one.txt"), "first");
  // 5 bytes of "first" plus 7 bytes of "second!".
  EXPECT_EQ(report.bytes_before, 12u);
  EXPECT_EQ(report.bytes_after, 12u);
  ASSERT_EQ(report.outputs.size(), 2u);
  EXPECT_EQ(report.outputs[1], (OutputFile{out + "/2024-02-29-002.pdf", 7, dir / "two.pdf"}));
}

TEST_F(DropletRun, ZipWithoutWorkingStepsPacksTheOriginalsAndDeletesNothing) {
  std::filesystem::create_directory(dir / "folder");
  write_file(dir / "folder/inside.txt", "in");
  write_file(dir / "loose.txt", "loose");
  Recorder r;
  // A folder is accepted as an input here. With no working step before the zip there are no
  // intermediate results, so nothing may be deleted.
  RunReport report = r.run(builtin("zip"), {dir / "folder", dir / "loose.txt"}, out);
  ASSERT_EQ(report.outputs.size(), 1u);
  EXPECT_EQ(report.outputs[0].path, out + "/Archive.zip");
  EXPECT_EQ(report.outputs[0].source, std::nullopt);
  EXPECT_TRUE(report.errors.empty());
  EXPECT_TRUE(std::filesystem::exists(dir / "folder/inside.txt"));
  EXPECT_TRUE(std::filesystem::exists(dir / "loose.txt"));
}

TEST_F(DropletRun, AFailedClosingStepIsOneMoreErrorForTheOutputFolder) {
  {
    // Every input fails: the archive has nothing to pack.
    Recorder r;
    RunReport report = r.run(droplet({{Step::Rename{"{name}-x"}}, {Step::Zip{"Archive"}}}),
                             {dir / "gone1.txt", dir / "gone2.txt"}, out);
    // One error for each missing input, then one for the closing step, filed under the output
    // folder.
    ASSERT_EQ(report.errors.size(), 3u);
    EXPECT_EQ(report.errors[0].path, dir / "gone1.txt");
    EXPECT_EQ(report.errors[2], (ItemError{out, "nothing to archive"}));
    EXPECT_EQ(report.bytes_after, 0u);
  }
  {
    // The copies are made, the PDF cannot read them: they are deleted all the same.
    write_file(dir / "fake.png", "not an image");
    Recorder r;
    RunReport report =
        r.run(droplet({{Step::Rename{"{name}-copy"}}, {Step::Pdf{"Doc"}}}, Accepts::Images),
              {dir / "fake.png"}, dir / "pdf-out");
    EXPECT_TRUE(report.outputs.empty());
    ASSERT_EQ(report.errors.size(), 1u);
    EXPECT_EQ(report.errors[0].path, dir / "pdf-out");
    // Searching backwards from position 0 can match only at the start, so this tests the prefix
    // and leaves the decoder's own wording open.
    EXPECT_EQ(report.errors[0].message.rfind("could not decode image: ", 0), 0u)
        << report.errors[0].message;
    EXPECT_EQ(names_in(dir / "pdf-out"), std::vector<std::string>{});
  }
}

TEST(ResolveOutput, ChoosesTheFolderBesideTheFirstInputOrAChosenOne) {
  ScopedEnv tmp("TMPDIR", "/var/tmp");
  const OutputTarget next = OutputTarget::next_to_input();
  struct Case {
    OutputTarget target;
    std::vector<std::string> paths;
    std::string expected;
  };
  // A chosen folder comes back untouched, trailing space and tilde included, unless it is blank;
  // then the rule for the input's folder applies. Only the first path counts, and its parent is
  // found from the text alone: "a/.." gives "a", not the folder it leads to. Without a parent or
  // without paths, TMPDIR is used.
  const std::vector<Case> cases = {
      {OutputTarget::folder("/chosen "), {"/a/b.png"}, "/chosen "},
      {OutputTarget::folder(" \t"), {"/a/b.png"}, "/a/VORLIX Output"},
      {OutputTarget::folder("~/x"), {}, "~/x"},
      {next, {"/a/b.png", "/c/d.png"}, "/a/VORLIX Output"},
      {next, {"/top.png"}, "/VORLIX Output"},
      {next, {"bare.png"}, "VORLIX Output"},
      {next, {"a/.."}, "a/VORLIX Output"},
      {next, {"/"}, "/var/tmp/VORLIX Output"},
      {next, {}, "/var/tmp/VORLIX Output"},
  };
  for (const Case& c : cases) EXPECT_EQ(resolve_output(c.target, c.paths), c.expected);
  // Saves "/var/tmp" as the old value. Destructors run in reverse order, so the guard above
  // restores the original last.
  ScopedEnv no_tmp("TMPDIR", std::nullopt);
  EXPECT_EQ(resolve_output(next, {}), "/tmp/VORLIX Output");
}

TEST(TodayUtc, GivesTheUtcCalendarDate) {
  // 1709164800000 ms is midnight UTC on 2024-02-29, and 86399999 more is the last millisecond of
  // that day.
  foundation::set_clock_for_testing([] { return std::int64_t{1709164800000} + 86399999; });
  EXPECT_EQ(today_utc(), "2024-02-29");
  // A time before the epoch is held at the first day instead of giving 1969-12-31.
  foundation::set_clock_for_testing([] { return std::int64_t{-5}; });
  EXPECT_EQ(today_utc(), "1970-01-01");
  // Drops the fixed clock, which would otherwise still be in force for tests that run later.
  foundation::set_clock_for_testing({});
}

TEST(RunReportJson, WritesTheMembersInOrder) {
  RunReport report{"/o/VORLIX Output",
                   {{"/o/a.png", 10, "/i/a.png"}, {"/o/x.zip", 5, std::nullopt}},
                   {{"/i/b.png", "could not decode image: bad"}},
                   {"/i/c.txt"},
                   30,
                   15,
                   false};
  EXPECT_EQ(to_json(report),
            R"({"outputDir":"/o/VORLIX Output","outputs":[{"path":"/o/a.png","bytes":10,)"
            R"("source":"/i/a.png"},{"path":"/o/x.zip","bytes":5,"source":null}],)"
            R"("errors":[{"path":"/i/b.png","message":"could not decode image: bad"}],)"
            R"("skipped":["/i/c.txt"],"bytesBefore":30,"bytesAfter":15,"cancelled":false})");
  // Empty lists and zero values are written out, so a reader finds the same members in every
  // report.
  EXPECT_EQ(to_json(RunReport{}),
            R"({"outputDir":"","outputs":[],"errors":[],"skipped":[],"bytesBefore":0,)"
            R"("bytesAfter":0,"cancelled":false})");
  // In the raw string the backslashes are literal: the quotes in the name must come out escaped.
  EXPECT_EQ(to_json(RunProgress{1, 4, "a \"b\".png"}),
            R"({"done":1,"total":4,"current":"a \"b\".png"})");
}

}  // namespace
}  // namespace workflow_engine
