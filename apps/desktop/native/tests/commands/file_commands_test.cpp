/*
 * Exercises the file commands on real files while the desktop is a fake that records launches and
 * clipboard offers. Tests build JSON payloads from quoted paths, dispatch them and check the
 * answer, the files on disk and the shell's calls. Digest, archive and launcher commands are
 * expected to emit no events; applying a rename plan does. Renaming takes two commands: the first
 * answers a plan without touching a file, and the second is given that answer back as its input.
 * Refused operations are checked for what they leave untouched as well as for their message.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "commands/file_commands.hpp"
#include "commands_fixture.hpp"

namespace vorlix {
namespace {

namespace fs = std::filesystem;
namespace json = foundation::json;
namespace pi = platform_integration;
using test_support::exists;
using test_support::write_file;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The digest expected for a file without content, which must be hashed like any other and not
// refused.
constexpr std::string_view kEmptySha256 =
    "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";

// The result carries its own surrounding quotes, so payloads splice it in directly after the
// colon.
std::string quote(std::string_view s) {
  return json::quote(s);
}

// The comma is added only once something follows the opening bracket: two items give ["a","b"],
// none give [].
std::string texts(const std::vector<std::string>& items) {
  std::string out = "[";
  for (const std::string& s : items) out += (out.size() > 1 ? "," : "") + quote(s);
  return out + "]";
}

// A file that cannot be opened reads as an empty string, so comparing with non-empty text also
// proves that the file exists. Binary mode keeps the bytes as they are.
std::string read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

class FileCommandsTest : public test_support::CommandTest {
 protected:
  // Hands the commands the fake desktop's launcher and the fixture's writer, so launches and
  // clipboard writes end in a record the tests can read.
  FileCommandsTest() {
    commands::register_file_commands(*dispatcher_, {fake_.desktop.launcher(), &writer_});
  }

  // A file or folder in a work folder of its own, beside (not inside) the data folder's files.
  std::string path(std::string_view name) const { return dir_.file("work/" + std::string(name)); }
  // Writes the file and returns its full path, ready to be quoted into a payload.
  std::string file(std::string_view name, std::string_view content) const {
    write_file(path(name), content);
    return path(name);
  }
  // Filters the shared log down to the three launch kinds, so other recorded desktop events cannot
  // disturb the comparison.
  std::vector<std::string> launches() const {
    using K = pi::fake::Event::Kind;
    return fake_.log.lines({K::Open, K::Reveal, K::Terminal});
  }
};

TEST_F(FileCommandsTest, CompareAndHashAnswerDigests) {
  const std::string a = file("a.bin", "same bytes");
  const std::string b = file("b.bin", "same bytes");
  // Ten bytes like the other two, so only the content can tell them apart.
  const std::string c = file("c.bin", "diff bytes");
  const std::string empty = file("empty", "");
  const std::string sha =
      json::as_string(json::parse(ok("file_hash", R"({"path":)" + quote(a) + "}")));

  // Compared as raw text, which also fixes the order of the keys. Both digests must equal the one
  // file_hash gave for the first file.
  EXPECT_EQ(ok("files_compare", R"({"a":)" + quote(a) + R"(,"b":)" + quote(b) + "}"),
            R"({"identical":true,"sizeA":10,"sizeB":10,"sha256A":")" + sha + R"(","sha256B":")" +
                sha + R"("})");
  const json::Value differ =
      json::parse(ok("files_compare", R"({"a":)" + quote(a) + R"(,"b":)" + quote(c) + "}"));
  EXPECT_FALSE(differ.find("identical")->boolean);
  EXPECT_NE(differ.find("sha256A")->text, differ.find("sha256B")->text);
  EXPECT_EQ(ok("file_hash", R"({"path":)" + quote(empty) + "}"), quote(kEmptySha256));

  const std::string gone = path("gone");
  EXPECT_EQ(error("file_hash", R"({"path":)" + quote(gone) + "}"),
            gone + ": No such file or directory (os error 2)");
  EXPECT_EQ(error("files_compare", R"({"a":)" + quote(a) + R"(,"b":)" + quote(gone) + "}"),
            gone + ": No such file or directory (os error 2)");
  EXPECT_EQ(error("files_compare", R"({"a":)" + quote(a) + "}"),
            "invalid args `b` for command `files_compare`: command files_compare missing "
            "required key b");
  EXPECT_THAT(events(), IsEmpty());
}

// Packing writes where the user chose; extracting makes a new folder beside the archive and
// never writes into one that exists.
TEST_F(FileCommandsTest, ZipThenExtractIntoNewFolders) {
  const std::string notes = file("notes.txt", "some notes");
  file("photos/one.jpg", "jpeg one");
  file("photos/deep/two.jpg", "jpeg two");
  const std::string out = path("bundle.zip");

  const std::string size = ok("files_zip", R"({"paths":)" + texts({notes, path("photos")}) +
                                               R"(,"outPath":)" + quote(out) + "}");
  // The answer is the size of the finished archive in bytes.
  EXPECT_EQ(size, std::to_string(fs::file_size(out)));

  write_file(path("bundle/keep.txt"), "mine");  // a folder of that name exists already
  const std::string first = ok("file_extract", R"({"path":)" + quote(out) + "}");
  // "bundle" is taken, so the next free name is "bundle 2"; the following extraction finds that
  // one taken too and gets "bundle 3". The 3 files are notes.txt and the two pictures; the folders
  // holding them are not counted.
  EXPECT_EQ(first, R"({"folder":)" + quote(path("bundle 2")) + R"(,"files":3,"skipped":0})");
  EXPECT_EQ(read(path("bundle 2/notes.txt")), "some notes");
  // A packed folder keeps its own name and its subfolders inside the archive.
  EXPECT_EQ(read(path("bundle 2/photos/deep/two.jpg")), "jpeg two");
  EXPECT_EQ(json::parse(ok("file_extract", R"({"path":)" + quote(out) + "}")).find("folder")->text,
            path("bundle 3"));
  EXPECT_EQ(read(path("bundle/keep.txt")), "mine");
  EXPECT_FALSE(exists(path("bundle/notes.txt")));

  struct Case {
    std::string command;
    std::string payload;
    std::string message;
  };
  const std::vector<Case> failures = {
      {"files_zip", R"({"paths":[],"outPath":)" + quote(path("empty.zip")) + "}",
       "nothing to archive"},
      {"file_extract", R"({"path":"/"})", "no parent folder"},
      {"file_extract", R"({"path":""})", "no parent folder"},
      {"file_extract", R"({"path":"bundle.zip"})", "no parent folder"},  // no folder of its own
      {"file_extract", R"({"path":)" + quote(notes) + "}",
       "archive error: invalid Zip archive: "},  // the reason follows
  };
  for (const Case& c : failures) {
    const std::string message = error(c.command, c.payload);
    // Compares only as many characters as the expected message has, because the archive error goes
    // on with a reason that is not fixed here.
    EXPECT_EQ(message.substr(0, c.message.size()), c.message) << c.payload;
  }
  // The failures leave nothing behind: no empty archive, and no "notes" folder from trying to
  // extract notes.txt.
  EXPECT_FALSE(exists(path("empty.zip")));
  EXPECT_FALSE(exists(path("notes")));
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(FileCommandsTest, OpenRevealAndTerminalGoThroughTheLauncher) {
  const std::string doc = file("docs/report.pdf", "pdf");
  const std::string docs = path("docs");
  // Never created, but "docs" around it is, so a terminal can fall back to the parent; with
  // gone_deep the parent is missing as well.
  const std::string gone_folder = path("docs/old");  // its parent still exists
  const std::string gone_deep = path("nowhere/old");

  struct Case {
    std::string command;
    std::string path;
    std::string launched;  // the launcher's record, or empty
    std::string message;   // the error, or empty
  };
  // A terminal needs a folder: a file or a missing folder gives way to its parent, the root stands
  // for itself, and a path that is empty or has no folder part is refused before the launcher is
  // asked.
  const std::vector<Case> cases = {
      {"open_path", doc, "open " + doc, ""},
      {"open_path", gone_deep, "open " + gone_deep, ""},  // opening checks nothing itself
      {"reveal_path", doc, "reveal " + doc, ""},
      {"reveal_path", gone_folder, "", "This file no longer exists."},
      {"open_terminal", docs, "terminal " + docs, ""},
      {"open_terminal", doc, "terminal " + docs, ""},
      {"open_terminal", gone_folder, "terminal " + docs, ""},
      {"open_terminal", gone_deep, "", "This folder no longer exists."},
      {"open_terminal", "/", "terminal /", ""},
      {"open_terminal", "", "", "no folder"},
      {"open_terminal", "nowhere", "", "no folder"},
  };
  for (const Case& c : cases) {
    // Without this, launches of earlier cases would still be in the log and the check for exactly
    // one would fail.
    fake_.log.clear();
    const std::string payload = R"({"path":)" + quote(c.path) + "}";
    if (c.message.empty()) {
      EXPECT_EQ(ok(c.command, payload), "null") << c.command << " " << c.path;
      EXPECT_THAT(launches(), ElementsAre(c.launched)) << c.command << " " << c.path;
    } else {
      EXPECT_EQ(error(c.command, payload), c.message) << c.command << " " << c.path;
      EXPECT_THAT(launches(), IsEmpty()) << c.command << " " << c.path;
    }
  }

  // The folder exists, so the commands' own checks pass and the error seen is the launcher's,
  // handed on unchanged by all three.
  fake_.desktop.refuse(pi::fake::Op::Launch);
  for (const std::string command : {"open_path", "reveal_path", "open_terminal"}) {
    EXPECT_EQ(error(command, R"({"path":)" + quote(docs) + "}"),
              "No such file or directory (os error 2)");
  }
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(FileCommandsTest, CopyTextWritesTheClipboard) {
  EXPECT_EQ(ok("copy_text", R"({"text":"/home/u/a.txt\n/home/u/b.txt"})"), "null");
  EXPECT_EQ(fake_.desktop.offer(), pi::Offer{}.add(pi::kPlainText, "/home/u/a.txt\n/home/u/b.txt"));
  // Copying text this way does not itself add an entry to the history.
  EXPECT_EQ(item_count(), 0);

  fake_.desktop.refuse(pi::fake::Op::Publish, "the clipboard could not be taken over");
  EXPECT_EQ(error("copy_text", R"({"text":"x"})"), "the clipboard could not be taken over");
  EXPECT_THAT(events(), IsEmpty());
}

TEST_F(FileCommandsTest, RenamePlanThenApplyRenamesAndTells) {
  const std::string a = file("shots/a.png", "A");
  const std::string b = file("shots/b.png", "B");
  const std::string paths = texts({a, b});

  // The fixture's clock starts on 2023-11-14 (UTC).
  const std::string plan =
      ok("files_rename_plan", R"({"paths":)" + paths +
                                  R"(,"rule":{"kind":"date","format":"YYYY-MM-DD",)"
                                  R"("source":"today","at":"start","separator":"_"}})");
  // The plan keeps the order of the paths and gives full target paths, with the date and separator
  // put before the old name; a null problem marks an entry that can be applied.
  EXPECT_EQ(plan, R"([{"from":)" + quote(a) + R"(,"to":)" + quote(path("shots/2023-11-14_a.png")) +
                      R"(,"problem":null},{"from":)" + quote(b) + R"(,"to":)" +
                      quote(path("shots/2023-11-14_b.png")) + R"(,"problem":null}])");
  EXPECT_THAT(fake_.desktop.offer().entries, IsEmpty());
  // Planning alone renames nothing and puts nothing on the clipboard.
  EXPECT_TRUE(exists(a));
  shell_.clear_calls();

  // The answered plan is sent back word for word, so the two commands have to agree on its format.
  // The answer counts the renamed files.
  EXPECT_EQ(ok("files_rename_apply", R"({"plan":)" + plan + "}"), "2");
  EXPECT_EQ(shell_.calls(), (std::vector<std::string>{"emit history-changed null", "answer 2"}));
  EXPECT_EQ(read(path("shots/2023-11-14_a.png")), "A");
  EXPECT_FALSE(exists(a));

  shell_.clear_calls();
  EXPECT_EQ(ok("files_rename_apply", R"({"plan":[]})"), "0");
  // An empty plan succeeds, and the pages are told even though no file changed.
  EXPECT_EQ(shell_.calls(), (std::vector<std::string>{"emit history-changed null", "answer 0"}));

  // rfind with position 0 can match only at the very start, so a result of 0 means the message
  // begins with this text.
  EXPECT_EQ(
      error("files_rename_plan", R"({"paths":)" + paths + R"(,"rule":{"kind":"shout"}})")
          .rfind("invalid args `rule` for command `files_rename_plan`: unknown variant `shout`", 0),
      0u);
}

// The plan comes back from the page: whatever it says, nothing is overwritten or moved out of
// its folder, and a refused plan renames nothing and tells nothing.
TEST_F(FileCommandsTest, RenameApplyRefusesPlansThatWouldLoseOrMoveFiles) {
  const std::string a = file("r/a.txt", "A");
  const std::string b = file("r/b.txt", "B");
  const std::string c = file("r/c.txt", "C");
  // Builds one plan entry; an empty problem becomes null, the form a usable entry has.
  auto entry = [](const std::string& from, const std::string& to, std::string problem = {}) {
    return R"({"from":)" + quote(from) + R"(,"to":)" + quote(to) + R"(,"problem":)" +
           (problem.empty() ? "null" : quote(problem)) + "}";
  };
  struct Case {
    std::string name;
    std::string plan;
    std::string message;
  };
  // In the first and last cases a valid entry comes before the faulty one, so the whole plan must
  // be checked before the first rename. The message names the source, except for an existing
  // target, where it names that file.
  const std::vector<Case> cases = {
      {"entry with a problem",
       "[" + entry(a, path("r/a1.txt")) + "," +
           entry(b, path("r/c.txt"), "a file with this name already exists") + "]",
       b + ": a file with this name already exists"},
      {"onto an existing file", "[" + entry(b, c) + "," + entry(a, path("r/a1.txt")) + "]",
       c + " already exists"},
      {"another folder", "[" + entry(a, path("elsewhere.txt")) + "]",
       a + ": the new name must stay in the same folder"},
      {"one target twice", "[" + entry(a, path("r/x.txt")) + "," + entry(b, path("r/x.txt")) + "]",
       b + ": two files would get the same name"},
  };
  // The files are not created anew for each case: every plan relies on the refusals before it
  // having moved nothing.
  for (const Case& t : cases) {
    shell_.clear_calls();
    const std::string message = error("files_rename_apply", R"({"plan":)" + t.plan + "}");
    EXPECT_EQ(message, t.message) << t.name;
    EXPECT_THAT(events(), IsEmpty()) << t.name;
    EXPECT_EQ(read(c), "C") << t.name;
  }
  // Checked once after the loop, because a rename by any of the cases would still show here.
  EXPECT_EQ(read(a), "A");
  EXPECT_EQ(read(b), "B");
  EXPECT_FALSE(exists(path("r/a1.txt")));
  EXPECT_FALSE(exists(path("elsewhere.txt")));
}

}  // namespace
}  // namespace vorlix
