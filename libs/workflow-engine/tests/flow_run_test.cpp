/*
 * Runs whole workflows on real files in a scratch folder and checks the report, the files left on
 * disk and the progress messages. The fixture holds the folder, the output path, the cancel flag
 * and the list of messages, and its run helper passes them to run_workflow with a fixed date.
 * Tests create their inputs first, then compare outputs, errors and logs by exact value. Shell
 * steps start real processes, which is why SHELL and HOME are replaced during a test. The fixture
 * does not create the output folder, so a test that needs it beforehand has to make it.
 */
#include "workflow_engine/flow_run.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "file_tools/zip.hpp"
#include "image_tools/decode.hpp"
#include "runner_support.hpp"
#include "samples.hpp"
#include "workflow_engine/builtins.hpp"
#include "workflow_engine/error.hpp"

namespace workflow_engine::flow {
namespace {

namespace samples = image_tools::samples;
using image_tools::OutFormat;
using testing::names_in;
using testing::read_file;
using testing::ScopedEnv;
using testing::ScratchDir;
using testing::write_file;
using Files = std::vector<std::string>;

// Returns a copy, so a test can change it freely. An unknown id throws, which fails the test with
// the id in the message and not through some later mismatch.
Workflow builtin(std::string_view id) {
  for (Workflow& wf : builtin_workflows()) {
    if (wf.id == id) return wf;
  }
  throw std::runtime_error("no built-in workflow " + std::string(id));
}

// Only the name and the steps are set; everything else keeps its default.
Workflow workflow(std::vector<FlowStep> steps) {
  Workflow wf;
  wf.name = "Mine";
  wf.steps = std::move(steps);
  return wf;
}

// With per_file the command runs once for each file and not once for the whole step.
FlowStep shell(std::string command, bool per_file = false,
               StepSource source = StepSource::Previous) {
  return {source, FlowStep::Shell{std::move(command), per_file}};
}

class WorkflowRun : public ::testing::Test {
 protected:
  // The output path is read at the time of the call, so a test may change it beforehand. Messages
  // are added to seen and not cleared between runs. The list has no lock, so the callback must not
  // be entered by two threads at once.
  FlowReport run(const Workflow& wf, const Files& inputs) {
    return run_workflow(wf, inputs, out, "2024-02-29", cancel,
                        [this](RunProgress p) { seen.push_back(std::move(p)); });
  }

  std::string png(const char* name, std::uint32_t side = 40) {
    std::string path = dir / name;
    samples::write_file(path, samples::png(samples::pattern(side, side, 3)));
    return path;
  }

  std::string text(const char* name, std::string_view content = "text") {
    std::string path = dir / name;
    write_file(path, content);
    return path;
  }

  // Keeps the order of the report but drops the folders, so expectations do not depend on where
  // the scratch folder lies.
  static std::vector<std::string> output_names(const FlowReport& report) {
    std::vector<std::string> names;
    for (const OutputFile& o : report.outputs) {
      names.push_back(std::filesystem::path(o.path).filename());
    }
    return names;
  }

  // Must stay the first member: home_env and out are built from it, and members are initialised in
  // the order they are declared. Destruction runs the other way, so the folder outlives both.
  ScratchDir dir;
  // Shell steps run a login shell; an empty home keeps the user's start-up files out.
  ScopedEnv shell_env{"SHELL", "/bin/sh"};
  ScopedEnv home_env{"HOME", dir.path()};
  // Only a path at this point. Some tests check that a run leaves it uncreated.
  std::string out = dir / "out";
  // Atomic because one test sets it from a second thread while the workflow is running.
  std::atomic<bool> cancel{false};
  std::vector<RunProgress> seen;
};

TEST_F(WorkflowRun, EmailZipMakesJpegsThenPacksThem) {
  FlowReport report = run(builtin("email-zip"), {png("a.png"), png("b.png")});
  EXPECT_EQ(output_names(report), (std::vector<std::string>{"a.jpg", "b.jpg", "Attachments.zip"}));
  EXPECT_TRUE(report.errors.empty());
  for (const OutputFile& o : report.outputs) {
    EXPECT_EQ(o.bytes, std::filesystem::file_size(o.path));
    EXPECT_EQ(o.source, std::nullopt);
  }
  std::filesystem::create_directory(dir / "x");
  // Unpacking shows that the archive holds the JPEGs made by the first step and not the PNG
  // inputs, in a folder named after the archive.
  file_tools::extract_zip(out + "/Attachments.zip", dir / "x");
  EXPECT_EQ(names_in(dir / "x/Attachments"), (std::vector<std::string>{"a.jpg", "b.jpg"}));
  // Each message carries the number of steps already done, the total and the label of the step at
  // hand. Two steps therefore give three messages, and the last one has the full count and an
  // empty label.
  EXPECT_EQ(seen, (std::vector<RunProgress>{{0, 2, "Image version max 1600×1600 as JPG"},
                                            {1, 2, "ZIP “Attachments”"},
                                            {2, 2, ""}}));
  EXPECT_EQ(report.output_dir, out);
}

// One usable image is enough for the step to count as done, so the text file beside it is passed
// over without an error or a log line.
TEST_F(WorkflowRun, PreviewPackPassesOverFilesThatAreNoImages) {
  std::string photo = dir / "photo.jpg";
  samples::write_file(photo, samples::jpeg(samples::photo(64, 48, 3)));
  FlowReport report = run(builtin("preview-pack"), {photo, text("notes.txt")});
  EXPECT_EQ(output_names(report), (std::vector<std::string>{"photo-small.jpg", "Preview.pdf"}));
  EXPECT_TRUE(report.errors.empty());
  EXPECT_TRUE(report.logs.empty());
}

TEST_F(WorkflowRun, AStepThatProducesNothingLeavesThePreviousList) {
  Files inputs = {text("a.txt"), text("b.txt")};
  // The image step finds nothing to work on, so the list handed to the next step is still the two
  // inputs, and the archive must contain them. The log counts steps from 1.
  FlowReport report = run(workflow({{StepSource::Previous, FlowStep::Image{800, 0, OutFormat::keep,
                                                                           85, std::nullopt, ""}},
                                    {StepSource::Previous, FlowStep::Zip{"Bundle"}}}),
                          inputs);
  EXPECT_EQ(report.logs, std::vector<std::string>{"Step 1: no images to process"});
  EXPECT_EQ(output_names(report), std::vector<std::string>{"Bundle.zip"});
  std::filesystem::create_directory(dir / "x");
  file_tools::extract_zip(out + "/Bundle.zip", dir / "x");
  EXPECT_EQ(names_in(dir / "x/Bundle"), (std::vector<std::string>{"a.txt", "b.txt"}));
}

TEST_F(WorkflowRun, SourcesChooseBetweenPreviousInputsAndEverything) {
  Files inputs = {text("a.txt", "A"), png("p.png")};
  // Step 1 copies both, step 2 renames the copies, step 3 takes everything produced.
  FlowReport report = run(workflow({{StepSource::Input, FlowStep::Rename{"one-{n}"}},
                                    {StepSource::Previous, FlowStep::Rename{"two-{n}"}},
                                    {StepSource::All, FlowStep::Zip{"All"}},
                                    {StepSource::Input, FlowStep::Pdf{"Doc"}}}),
                          inputs);
  EXPECT_TRUE(report.errors.empty());
  // {n} counts from 1 in each step and the extension is kept, so a.txt becomes one-1.txt and then
  // two-1.txt. The last step reads the inputs again, which is how Doc.pdf gets its picture
  // although the step before it produced only an archive.
  EXPECT_EQ(output_names(report), (std::vector<std::string>{"one-1.txt", "one-2.png", "two-1.txt",
                                                            "two-2.png", "All.zip", "Doc.pdf"}));
  std::filesystem::create_directory(dir / "x");
  file_tools::extract_zip(out + "/All.zip", dir / "x");
  // "All" means everything the steps have produced so far. The original a.txt and p.png are not
  // part of it.
  EXPECT_EQ(names_in(dir / "x/All"),
            (std::vector<std::string>{"one-1.txt", "one-2.png", "two-1.txt", "two-2.png"}));
}

TEST_F(WorkflowRun, RenameCopiesUnderTodaysNamesAndLeavesTheFiles) {
  Files inputs = {text("x.txt"), text("y.txt")};
  std::filesystem::create_directory(dir / "folder");
  // A folder among the inputs yields neither a copy nor an error.
  inputs.push_back(dir / "folder");
  FlowReport report =
      run(workflow({{StepSource::Previous, FlowStep::Rename{"{date}-{n:3}"}}}), inputs);
  // The date is the one passed in by run, and {n:3} pads the number to three digits, so 1 becomes
  // 001.
  EXPECT_EQ(output_names(report),
            (std::vector<std::string>{"2024-02-29-001.txt", "2024-02-29-002.txt"}));
  EXPECT_TRUE(std::filesystem::exists(dir / "x.txt"));
  EXPECT_TRUE(report.errors.empty());
}

TEST_F(WorkflowRun, CleanTextGoesOnAfterAFileThatIsNotUtf8) {
  // The bytes 0xff 0xfe can never occur in UTF-8. The PNG is passed over silently, unlike the
  // broken text file, which is reported under its own path.
  Files inputs = {text("bad.txt", "\xff\xfe"), text("good.csv", "  a  \n"), png("skip.png")};
  FlowReport report =
      run(workflow({{StepSource::Previous, FlowStep::CleanText{"text.upper"}}}), inputs);
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(
      report.errors[0],
      (ItemError{inputs[0], "not readable as UTF-8 text: stream did not contain valid UTF-8"}));
  EXPECT_EQ(output_names(report), std::vector<std::string>{"good.csv"});
  // Only the letter changes; the action leaves the blanks and the line break alone.
  EXPECT_EQ(read_file(out + "/good.csv"), "  A  \n");
}

TEST_F(WorkflowRun, CleanTextRefusesAHugeFileUnread) {
  // Sparse: its size is all there is to it, and reading it would take 64 MiB.
  const std::string huge = text("huge.json", "");
  // 64 << 20 is 67,108,864 bytes, so this file is a single byte over the limit.
  std::filesystem::resize_file(huge, (64u << 20) + 1);
  const std::string fits = text("fits.json", "[1, 2]");
  FlowReport report = run(
      workflow({{StepSource::Previous, FlowStep::CleanText{"text.json_minify"}}}), {huge, fits});
  ASSERT_EQ(report.errors.size(), 1u);
  EXPECT_EQ(report.errors[0],
            (ItemError{huge, "not readable as UTF-8 text: the file is larger than 64 MiB"}));
  EXPECT_EQ(read_file(out + "/fits.json"), "[1,2]");
}

// The blanks around the folder are trimmed, "~" becomes HOME, which is the scratch folder here,
// and both missing levels are created. The folder and the missing file among the inputs are
// skipped without an error. As the copies go elsewhere, the usual output folder is not made.
TEST_F(WorkflowRun, CopyToExpandsHomeAndSkipsFolders) {
  std::filesystem::create_directory(dir / "folder");
  FlowReport report = run(workflow({{StepSource::Previous, FlowStep::CopyTo{" ~/Backup/new "}}}),
                          {text("a.txt", "A"), dir / "folder", dir / "missing.txt"});
  EXPECT_TRUE(report.errors.empty());
  EXPECT_EQ(names_in(dir / "Backup/new"), std::vector<std::string>{"a.txt"});
  EXPECT_EQ(report.outputs.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(out));

  // A plain file in the middle of the path makes it impossible to create the folder. The error
  // names the target folder and not the input file.
  write_file(dir / "blocker", "");
  FlowReport blocked = run(
      workflow({{StepSource::Previous, FlowStep::CopyTo{dir / "blocker/sub"}}}), {dir / "a.txt"});
  EXPECT_EQ(blocked.errors,
            (std::vector<ItemError>{
                {dir / "blocker/sub", "could not create folder: Not a directory (os error 20)"}}));
}

// The first failure does not end the run: the second step tries the folder again and reports the
// same error, so there are two entries for two steps.
TEST_F(WorkflowRun, AnOutputFolderThatCannotBeMadeIsAnErrorPerStep) {
  write_file(dir / "blocker", "");
  out = dir / "blocker/out";
  FlowReport report = run(workflow({{StepSource::Previous, FlowStep::Zip{"A"}},
                                    {StepSource::Previous, FlowStep::Rename{"{n}"}}}),
                          {text("a.txt")});
  EXPECT_EQ(report.errors,
            (std::vector<ItemError>{{out, "output folder: Not a directory (os error 20)"},
                                    {out, "output folder: Not a directory (os error 20)"}}));
  EXPECT_TRUE(report.outputs.empty());
}

TEST_F(WorkflowRun, ShellStepsLogTheirOutputAndReportFailures) {
  // With the folder in place the commands run in it, and the error below carries its path.
  std::filesystem::create_directory(out);
  FlowReport report = run(workflow({shell("echo 'hello  '; echo oops >&2; exit 2"), shell("true"),
                                    shell("printf '\\n \\n'")}),
                          {text("a.txt")});
  // An entry is "$ " and the command, then standard output, then standard error, each without its
  // trailing white space: "hello  " and a line break shrink to "hello". Output that is nothing but
  // white space adds no line. The exit code 2 is reported as an error, yet the two later steps
  // still run.
  EXPECT_EQ(report.logs,
            (std::vector<std::string>{"$ echo 'hello  '; echo oops >&2; exit 2\nhello\noops",
                                      "$ true", "$ printf '\\n \\n'"}));
  EXPECT_EQ(report.errors, (std::vector<ItemError>{{out, "command failed (exit code 2)"}}));
  EXPECT_TRUE(report.outputs.empty());
}

// Three choices in turn: the output folder if it exists, else the folder of the input, else, for a
// bare name without a folder, the directory of the test process itself.
TEST_F(WorkflowRun, AShellStepRunsInTheOutputFolderOnceItExists) {
  std::filesystem::create_directory(dir / "in");
  std::string input = dir / "in/a.txt";
  write_file(input, "");
  const std::string own = std::filesystem::current_path();
  Workflow pwd = workflow({shell("pwd")});
  // The / binds tighter than the +, so the path is joined before the text is put in front of it.
  EXPECT_EQ(run(pwd, {input}).logs, std::vector<std::string>{"$ pwd\n" + dir / "in"});
  EXPECT_EQ(run(pwd, {"bare-name.txt"}).logs, std::vector<std::string>{"$ pwd\n" + own});
  std::filesystem::create_directory(out);
  EXPECT_EQ(run(pwd, {input}).logs, std::vector<std::string>{"$ pwd\n" + out});
}

TEST_F(WorkflowRun, APerFileShellStepStopsAtACancel) {
  std::filesystem::create_directory(out);
  Files inputs = {text("a.txt"), text("b.txt"), text("c.txt")};
  // b.txt hangs until the cancel arrives.
  Workflow wf = workflow({shell("echo {name} >> ran; [ {name} != 'b.txt' ] || sleep 30", true)});
  std::thread canceller([this] {
    // Waits at most 500 times 20 ms, about ten seconds, and then cancels in any case, so the test
    // cannot wait forever. That is well below the 30 seconds of the sleep.
    for (int i = 0; i < 500 && read_file(out + "/ran").find("b.txt") == std::string::npos; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    cancel = true;
  });
  FlowReport report = run(wf, inputs);
  // Joined before any assertion that could leave the test early, because destroying a thread that
  // is still joinable ends the program.
  canceller.join();
  EXPECT_EQ(read_file(out + "/ran"), "a.txt\nb.txt\n");
  ASSERT_EQ(report.logs.size(), 2u);
  EXPECT_EQ(report.logs[1], "$ echo 'b.txt' >> ran; [ 'b.txt' != 'b.txt' ] || sleep 30");
  // The interrupted command has no exit code to show, so a dash stands in its place.
  EXPECT_EQ(report.errors, (std::vector<ItemError>{{out, "command failed (exit code \u2013)"}}));
  EXPECT_TRUE(report.cancelled);
  // The closing message with the full count is sent after a cancel too.
  EXPECT_EQ(seen.back(), (RunProgress{1, 1, ""}));
}

TEST_F(WorkflowRun, ARefusedFileNameStopsTheWholeShellStepBeforeItRuns) {
  std::filesystem::create_directory(out);
  // The second name would end the here-document early; the first must not run either.
  Workflow wf = workflow({shell("cat >> ran <<EOF\n{name}\nEOF", true)});
  // Names are filled in and checked for all files before the first command starts. That is why the
  // harmless a.txt leaves no trace and there is one error for the step, not one per file.
  FlowReport report = run(wf, {text("a.txt"), text("EOF")});
  EXPECT_FALSE(std::filesystem::exists(out + "/ran"));
  EXPECT_TRUE(report.logs.empty());
  EXPECT_EQ(report.errors,
            (std::vector<ItemError>{{out,
                                     "{name} inside a here-document would end it early: the file "
                                     "name makes a line equal to its delimiter \"EOF\""}}));
}

TEST_F(WorkflowRun, AShellThatCannotStartIsAnErrorWithoutALog) {
  // Replaces the value set by the fixture for this test only.
  ScopedEnv bad_shell("SHELL", "/nonexistent/shell");
  FlowReport report = run(workflow({shell("true")}), {text("a.txt")});
  EXPECT_TRUE(report.logs.empty());
  // The output folder does not exist, so the step would have run in the folder of the input, and
  // the error names that one. No command was started, hence no log entry.
  EXPECT_EQ(
      report.errors,
      (std::vector<ItemError>{
          {dir.path(), "could not start the shell: No such file or directory (os error 2)"}}));
}

TEST_F(WorkflowRun, ACancelBeforeTheStartSendsOnlyTheLastReport) {
  cancel = true;
  FlowReport report = run(builtin("email-zip"), {png("a.png")});
  EXPECT_TRUE(report.cancelled);
  EXPECT_TRUE(report.outputs.empty());
  // The closing message shows 2 of 2 although neither step ran; only the cancelled flag tells the
  // difference.
  EXPECT_EQ(seen, (std::vector<RunProgress>{{2, 2, ""}}));
  EXPECT_FALSE(std::filesystem::exists(out));
}

TEST_F(WorkflowRun, AnInvalidWorkflowFailsBeforeAnything) {
  // One step more than the limit of 30. The refusal is thrown and not put in a report, and the
  // empty list of messages checked at the end shows that it comes before any progress.
  Workflow wf = workflow(std::vector<FlowStep>(31, shell("true")));
  try {
    run(wf, {text("a.txt")});
    FAIL() << "no error";
  } catch (const WorkflowError& e) {
    EXPECT_EQ(e.kind(), WorkflowError::Kind::Invalid);
    EXPECT_STREQ(e.what(), "a workflow can have at most 30 steps");
  }
  EXPECT_TRUE(seen.empty());
}

// The text is compared as a whole, so both the member names and their order are fixed. A missing
// source is written as null and not left out.
TEST(FlowReportJson, WritesTheMembersInOrder) {
  FlowReport report{"/o", {{"/o/a.zip", 3, std::nullopt}}, {{"/w", "x"}}, {"$ ls\na"}, true};
  EXPECT_EQ(to_json(report),
            R"({"outputDir":"/o","outputs":[{"path":"/o/a.zip","bytes":3,"source":null}],)"
            R"("errors":[{"path":"/w","message":"x"}],"logs":["$ ls\na"],"cancelled":true})");
}

}  // namespace
}  // namespace workflow_engine::flow
