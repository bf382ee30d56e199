/*
 * Checks which droplets validate refuses and with what message, which paths a droplet accepts, and
 * how two kinds of WorkflowError word their text. Droplets come from a small builder, and check
 * turns the outcome of validate into a string that a table can hold. The accepts tests are split
 * by what decides the answer: the fixture creates real folders and a link on disk, while the other
 * test uses made-up paths judged by name.
 */
#include "workflow_engine/validate.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "test_support.hpp"
#include "workflow_engine/builtins.hpp"

namespace workflow_engine {
namespace {

using image_tools::OutFormat;

// Fields not set here, such as id, keep their defaults. Inside the body the parameter accepts
// hides the function of the same name.
Droplet droplet(std::vector<Step> steps, std::string name = "D", Accepts accepts = Accepts::Any) {
  Droplet d;
  d.name = std::move(name);
  d.accepts = accepts;
  d.steps = std::move(steps);
  return d;
}

// "ok", or the message of the WorkflowError that validate throws.
std::string check(const Droplet& d) {
  // validation_of also expects the kind Invalid, so the right message under another kind still
  // fails the test.
  return testing::validation_of(d, validate);
}

struct ValidateCase {
  std::string name;
  std::vector<Step> steps;
  std::string expected;
};

// The order is name, at least one step, ZIP or PDF last, each step's own rule, then the mix of
// image and text. Rows with two faults pin it: Zip{""} before Resize{0, 0} breaks three rules, and
// only the position is reported. In the mix rule PDF counts as an image step, while ZIP and rename
// go with text.
TEST(Validate, ReportsTheFirstProblemInOrder) {
  const Step zip{Step::Zip{"Archive"}};
  const Step pdf{Step::Pdf{"Doc"}};
  const Step clean{Step::CleanText{"text.clean"}};
  // In a rename pattern a separator counts only outside braces, and braces nest. In "{a{b}/c}" the
  // slash follows two opening braces and one closing one, so it is still inside and passes; in
  // "{name}}/x" the group is already closed, so the slash is refused. Rotation is not reduced by
  // full turns: 450 fails although it equals 90.
  const std::vector<ValidateCase> cases = {
      {" \t\u3000", {}, "a droplet needs a name"},
      {"", {{Step::Resize{0, 0}}}, "a droplet needs a name"},
      {"D", {}, "a droplet needs at least one step"},
      // Position comes before the steps' own checks.
      {"D", {{Step::Zip{""}}, {Step::Resize{0, 0}}}, "ZIP and PDF must be the last step"},
      {"D", {zip, pdf}, "ZIP and PDF must be the last step"},
      {"D", {{Step::Resize{0, 800}}}, "ok"},
      {"D", {{Step::Resize{800, 0}}}, "ok"},
      {"D", {{Step::Resize{0, 0}}}, "resize needs a width or height"},
      {"D", {{Step::Convert{OutFormat::keep}}}, "ok"},
      {"D", {{Step::Compress{100, std::nullopt}}}, "ok"},
      {"D", {{Step::Compress{1, 0}}}, "ok"},
      {"D", {{Step::Compress{0, std::nullopt}}}, "quality must be between 1 and 100"},
      {"D", {{Step::Compress{101, 400}}}, "quality must be between 1 and 100"},
      {"D", {{Step::Rotate{270}}}, "ok"},
      {"D", {{Step::Rotate{0}}}, "rotation must be 90, 180 or 270"},
      {"D", {{Step::Rotate{45}}}, "rotation must be 90, 180 or 270"},
      {"D", {{Step::Rotate{450}}}, "rotation must be 90, 180 or 270"},
      {"D", {{Step::Rename{"{date}-{n:3}"}}}, "ok"},
      {"D", {{Step::Rename{"{a/b}"}}}, "ok"},
      {"D", {{Step::Rename{"{a{b}/c}"}}}, "ok"},
      {"D", {{Step::Rename{"a/b"}}}, "invalid rename pattern"},
      {"D", {{Step::Rename{"a:b"}}}, "invalid rename pattern"},
      {"D", {{Step::Rename{"x\\y"}}}, "invalid rename pattern"},
      {"D", {{Step::Rename{"   "}}}, "invalid rename pattern"},
      {"D", {{Step::Rename{"}/x"}}}, "invalid rename pattern"},
      {"D", {{Step::Rename{"{name}}/x"}}}, "invalid rename pattern"},
      {"D", {{Step::Rename{"a{/b"}}}, "ok"},  // an unclosed group hides the rest
      {"D", {clean}, "ok"},
      {"D", {{Step::CleanText{"text.nope"}}}, "unknown text action text.nope"},
      {"D", {{Step::CleanText{"Text.Clean"}}}, "unknown text action Text.Clean"},
      {"D", {{Step::CleanText{"image.preset"}}}, "unknown text action image.preset"},
      {"D", {{Step::CleanText{"file.zip"}}}, "unknown text action file.zip"},
      {"D", {{Step::Zip{" Archive "}}}, "ok"},
      {"D", {{Step::Zip{"A:B"}}}, "invalid output name"},
      {"D", {{Step::Pdf{"a/b"}}}, "invalid output name"},
      {"D", {{Step::Pdf{"\n"}}}, "invalid output name"},
      {"D", {clean, zip}, "ok"},
      {"D", {{Step::Rename{"{n}"}}, clean}, "ok"},
      {"D", {clean, pdf}, "a droplet cannot mix image and text steps"},
      {"D", {clean, {Step::Convert{OutFormat::png}}}, "a droplet cannot mix image and text steps"},
      // Per-step problems come before the mix.
      {"D", {clean, {Step::Rotate{1}}}, "rotation must be 90, 180 or 270"},
  };
  for (const ValidateCase& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(check(droplet(c.steps, c.name)), c.expected);
  }
}

// Gives each test its own temporary directory with a folder, a folder named like an image, and a
// link named like a text file that leads to a folder. They have to exist on disk, because a path
// is treated as a folder for what it is, not for its name.
class AcceptsFolders : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "accepts-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so it needs a writable buffer, and dir_ can be
    // set only afterwards. If it fails, the assertion leaves SetUp with dir_ still empty and the
    // test body does not run.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    std::filesystem::create_directory(dir_ / "folder");
    std::filesystem::create_directory(dir_ / "x.png");
    std::filesystem::create_directory_symlink(dir_ / "folder", dir_ / "link.txt");
  }
  // remove_all deletes the link itself and does not follow it.
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const char* name) const { return (dir_ / name).string(); }

  std::filesystem::path dir_;
};

TEST_F(AcceptsFolders, FoldersGoOnlyToZipDroplets) {
  const std::vector<Droplet> builtins = builtin_droplets();
  // The indexes depend on the order of builtin_droplets, so the ids are asserted before the
  // entries are used. Both references point into the local vector, which must outlive them.
  const Droplet& rename = builtins[5];
  const Droplet& zip = builtins[6];
  ASSERT_EQ(zip.id, "zip");
  ASSERT_EQ(rename.id, "rename");
  EXPECT_TRUE(accepts(zip, path("folder")));
  EXPECT_TRUE(accepts(zip, path("link.txt")));
  EXPECT_FALSE(accepts(rename, path("folder")));
  EXPECT_TRUE(accepts(droplet({}, "D", Accepts::Any), path("folder")));
  // The ending of a folder's name does not help it: x.png is refused by an Images droplet and
  // link.txt by a Text one, even though both droplets end in a ZIP step.
  EXPECT_FALSE(accepts(droplet({{Step::Zip{"A"}}}, "D", Accepts::Images), path("x.png")));
  EXPECT_FALSE(accepts(droplet({{Step::Zip{"A"}}}, "D", Accepts::Text), path("link.txt")));
}

// The last extension decides, whatever its case: notes.MD is text, x.md.bak is not. A leading dot
// alone makes no extension, so .md is refused, while a trailing "/." is ignored and x.md/. still
// counts as x.md. A broken UTF-8 byte in the extension just fails to match.
TEST(Accepts, FilesGoByTheirNames) {
  const Droplet images = droplet({}, "D", Accepts::Images);
  const Droplet text = droplet({}, "D", Accepts::Text);
  const Droplet any = droplet({}, "D", Accepts::Any);
  struct Case {
    const char* path;
    bool images;
    bool text;
  };
  // None of these exist, so only the names count.
  const std::vector<Case> cases = {
      {"/nowhere/photo.JPG", true, false},
      {"/nowhere/a.webp", true, false},
      {"/nowhere/notes.MD", false, true},
      {"/nowhere/a.Markdown", false, true},
      {"/nowhere/data.json", false, true},
      {"/nowhere/x.md/.", false, true},
      {"/nowhere/README", false, false},
      {"/nowhere/.md", false, false},
      {"/nowhere/x.md.bak", false, false},
      {"/nowhere/x.", false, false},
      {"/nowhere/x.t\xc3xt", false, false},
      {"/nowhere/..", false, false},
      {"/", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(accepts(images, c.path), c.images);
    EXPECT_EQ(accepts(text, c.path), c.text);
    EXPECT_TRUE(accepts(any, c.path));
  }
}

}  // namespace
}  // namespace workflow_engine

namespace workflow_engine {
namespace {

// The byte 0xff is not valid UTF-8, so the message shows U+FFFD in its place. The system's reason
// is derived from the error number passed in, whereas invalid() carries its text unchanged.
TEST(WorkflowErrorText, NamesTheFolderAsDisplayTextAndTheSystemReason) {
  WorkflowError e = WorkflowError::output_folder("/ro/Out\xff", 13);
  EXPECT_EQ(e.kind(), WorkflowError::Kind::OutputFolder);
  EXPECT_EQ(std::string(e.what()),
            "could not create output folder /ro/Out\uFFFD: Permission denied (os error 13)");
  EXPECT_EQ(std::string(WorkflowError::invalid("a droplet needs a name").what()),
            "a droplet needs a name");
}

}  // namespace
}  // namespace workflow_engine
