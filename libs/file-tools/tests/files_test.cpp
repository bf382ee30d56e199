/*
 * Runs free-name selection, text writing, copying, hashing and comparison against real files in
 * temporary folders, and pins the exact text of JSON results and errors. The free-name rule runs
 * through the first half: a taken name gets " 2", then " 3", before its extension, and the results
 * of write_text and copy_as must show the same numbering. Failures go through error_of and are
 * compared whole, so the path in front and the OS error number are part of what callers may rely
 * on.
 */
#include "file_tools/files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "file_tools/error.hpp"
#include "foundation/sha256.hpp"
#include "test_support.hpp"

namespace file_tools {
namespace {

using test::error_of;
using test::read_file;
using test::TempDir;
using test::write_file;

TEST(UniquePath, TakesTheFirstFreeNumberedName) {
  struct Case {
    std::vector<std::string> existing;
    std::string stem, ext, expected;
  };
  // Counting starts at 2 and the plain name is tried first. With notes.txt and "notes 2.txt"
  // present the answer is "notes 3.txt", but a lone "notes 2.txt" leaves notes.txt free.
  const std::vector<Case> cases = {
      {{}, "notes", "txt", "notes.txt"},
      {{"notes.txt", "notes 2.txt"}, "notes", "txt", "notes 3.txt"},
      {{"notes 2.txt"}, "notes", "txt", "notes.txt"},
      {{"Photos"}, "Photos", "", "Photos 2"},
      {{"Photos", "Photos 2"}, "Photos", "", "Photos 3"},
      {{"notes"}, "notes", "txt", "notes.txt"},  // the extension is part of the name
  };
  for (const Case& c : cases) {
    // A new folder per case, so that files made for one row cannot occupy names in the next.
    TempDir dir;
    for (const std::string& name : c.existing) write_file(dir / name, "x");
    EXPECT_EQ(unique_path(dir.path(), c.stem, c.ext), dir / c.expected) << c.expected;
  }
}

TEST(UniquePath, AFolderTakesTheNameAndADanglingLinkDoesNot) {
  TempDir dir;
  test::make_dir(dir / "Photos");
  EXPECT_EQ(unique_path(dir.path(), "Photos", ""), dir / "Photos 2");
  // The target is not created, so a lookup that follows the link finds nothing and a.txt still
  // counts as free.
  ASSERT_EQ(::symlink((dir / "missing").c_str(), (dir / "a.txt").c_str()), 0);
  EXPECT_EQ(unique_path(dir.path(), "a", "txt"), dir / "a.txt");
}

TEST(WriteText, CreatesMissingFoldersAndWritesTheBytesExactly) {
  TempDir dir;
  // Both x and y are missing, so creating just the last level would fail.
  std::string folder = dir / "x/y";
  // The two escapes are one UTF-8 letter; the file must hold these 7 bytes with no conversion and
  // no added line end.
  std::string path = write_text(folder, "notes", "txt", "h\xC3\xA9llo\n");
  EXPECT_EQ(path, folder + "/notes.txt");
  EXPECT_EQ(read_file(path), "h\xC3\xA9llo\n");
  // Empty text still makes a file, and the name taken by the first write moves this one on to
  // number 2. Reading notes.txt again shows that it was left alone.
  EXPECT_EQ(write_text(folder, "notes", "txt", ""), folder + "/notes 2.txt");
  EXPECT_EQ(read_file(folder + "/notes.txt"), "h\xC3\xA9llo\n");
}

TEST(WriteText, NeverWritesThroughALinkAtTheFreeName) {
  // The free-name test follows links, so a dangling link leaves the name looking free; the
  // exclusive create must then move on instead of creating the link's target.
  TempDir dir;
  ASSERT_EQ(::symlink((dir / "elsewhere").c_str(), (dir / "notes.txt").c_str()), 0);
  EXPECT_EQ(write_text(dir.path(), "notes", "txt", "hi"), dir / "notes 2.txt");
  EXPECT_FALSE(test::exists(dir / "elsewhere"));
}

TEST(WriteText, FailsWithTheFolderPathWhenTheFolderCannotBeMade) {
  TempDir dir;
  // A regular file stands where a parent folder is needed, which gives ENOTDIR (20). The message
  // names the requested folder, not the a.txt that would have gone into it.
  write_file(dir / "file", "x");
  EXPECT_EQ(error_of([&] { write_text(dir / "file/sub", "a", "txt", "x"); }),
            dir / "file/sub" + ": Not a directory (os error 20)");
}

TEST(CopyAs, DerivesTheNameFromTheLastComponent) {
  struct Case {
    std::string name, first, second;
  };
  // The last dot splits off the extension, so archive.tar.gz becomes "archive.tar 2.gz". A leading
  // dot starts no extension (".profile 2"), a trailing dot is dropped, and a name without a usable
  // last component falls back to "file".
  const std::vector<Case> cases = {
      {"archive.tar.gz", "archive.tar.gz", "archive.tar 2.gz"},
      {".profile", ".profile", ".profile 2"},
      {"report.", "report", "report 2"},
      {"", "file", "file 2"},
      {"/", "file", "file 2"},
      {"..", "file", "file 2"},
      {"some/dir/photo.jpg", "photo.jpg", "photo 2.jpg"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    write_file(dir / "src", "data");
    // The out folder does not exist yet, so this first copy also has to create it; the second call
    // then meets the taken name and shows where the number goes.
    EXPECT_EQ(copy_as(dir / "src", dir / "out", c.name), dir / ("out/" + c.first)) << c.name;
    EXPECT_EQ(copy_as(dir / "src", dir / "out", c.name), dir / ("out/" + c.second)) << c.name;
    EXPECT_EQ(read_file(dir / ("out/" + c.second)), "data");
  }
}

TEST(CopyAs, KeepsThePermissionBits) {
  TempDir dir;
  write_file(dir / "src", "data");
  // Under a umask of 022 a file created with 0666 would end up as 0644, so finding 0640 on the
  // copy shows that the mode came from the source.
  ASSERT_EQ(::chmod((dir / "src").c_str(), 0640), 0);
  std::string copy = copy_as(dir / "src", dir.path(), "copy");
  struct stat st;
  ASSERT_EQ(::stat(copy.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(CopyAs, AMissingSourceNamesTheSourceAndLeavesNothing) {
  TempDir dir;
  EXPECT_EQ(error_of([&] { copy_as(dir / "nope", dir / "out", "a.txt"); }),
            dir / "nope" + ": No such file or directory (os error 2)");
  // A failed copy must not leave an empty file behind under the chosen name.
  EXPECT_FALSE(test::exists(dir / "out/a.txt"));
}

TEST(Sha256File, StreamsTheWholeFile) {
  TempDir dir;
  write_file(dir / "empty", "");
  // The digest of zero bytes: a file whose first read returns nothing must still get a finished
  // hash.
  EXPECT_EQ(sha256_file(dir / "empty"),
            "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  // Larger than one read chunk and not a multiple of it.
  std::string big;
  // Joins the decimal numbers 0, 1, 2 and so on until at least 3145735 bytes are reached. The
  // changing content means that a chunk skipped or read twice alters the digest.
  for (int i = 0; big.size() < (3u << 20) + 7; ++i) big += std::to_string(i);
  write_file(dir / "big", big);
  EXPECT_EQ(sha256_file(dir / "big"), foundation::sha256_hex(big));
  EXPECT_EQ(error_of([&] { sha256_file(dir / "none"); }),
            dir / "none" + ": No such file or directory (os error 2)");
  // On Linux a folder can be opened for reading and fails with EISDIR (21) when read, so a failure
  // after opening must carry the path too.
  EXPECT_EQ(error_of([&] { sha256_file(dir.path()); }),
            dir.path() + ": Is a directory (os error 21)");
}

TEST(CompareFiles, HashesBothFilesAlways) {
  TempDir dir;
  write_file(dir / "a", "hello");
  write_file(dir / "b", "hello");
  // Same length as a, so this pair can be told apart by content alone; d differs in length as
  // well.
  write_file(dir / "c", "jello");
  write_file(dir / "d", "hello!");
  write_file(dir / "e1", "");
  write_file(dir / "e2", "");

  CompareResult same = compare_files(dir / "a", dir / "b");
  EXPECT_TRUE(same.identical);
  EXPECT_EQ(same.size_a, 5u);
  EXPECT_EQ(same.sha256_a, foundation::sha256_hex("hello"));
  EXPECT_EQ(same.sha256_a, same.sha256_b);

  CompareResult differ = compare_files(dir / "a", dir / "c");
  EXPECT_FALSE(differ.identical);
  EXPECT_NE(differ.sha256_a, differ.sha256_b);

  // Sizes 5 and 6 already settle the answer, yet sha256_b must be filled in. Returning early on a
  // size mismatch would break this.
  CompareResult sizes = compare_files(dir / "a", dir / "d");
  EXPECT_FALSE(sizes.identical);
  EXPECT_EQ(sizes.size_b, 6u);
  EXPECT_EQ(sizes.sha256_b, foundation::sha256_hex("hello!"));

  EXPECT_TRUE(compare_files(dir / "e1", dir / "e2").identical);
}

TEST(CompareFiles, AMissingFileIsNamedFirstFirst) {
  TempDir dir;
  write_file(dir / "a", "x");
  // With both files missing, the error is about the first argument; the second is named once the
  // first can be read.
  EXPECT_EQ(error_of([&] { compare_files(dir / "m1", dir / "m2"); }),
            dir / "m1" + ": No such file or directory (os error 2)");
  EXPECT_EQ(error_of([&] { compare_files(dir / "a", dir / "m2"); }),
            dir / "m2" + ": No such file or directory (os error 2)");
}

TEST(CompareFiles, WritesItsJsonForm) {
  foundation::json::Writer w;
  // The values contradict each other (identical, but sizes 1 and 2), which shows that the writer
  // emits the fields as given and derives nothing.
  write_json(w, CompareResult{true, 1, 2, "aa", "bb"});
  EXPECT_EQ(w.str(), R"({"identical":true,"sizeA":1,"sizeB":2,"sha256A":"aa","sha256B":"bb"})");
}

TEST(FileError, MessagesShowPathsAsText) {
  // The byte FF cannot occur in UTF-8, so the message shows U+FFFD (EF BF BD) in its place and
  // stays valid text.
  EXPECT_STREQ(FileError::io("/p/a\xFF.txt", 13).what(),
               "/p/a\xEF\xBF\xBD.txt: Permission denied (os error 13)");
  EXPECT_STREQ(FileError::zip("i/o error").what(), "archive error: i/o error");
  EXPECT_STREQ(FileError::msg("nothing to archive").what(), "nothing to archive");
  EXPECT_STREQ(FileError::cancelled().what(), "cancelled");
  EXPECT_EQ(FileError::io("/x", 2).kind(), FileError::Kind::Io);
}

}  // namespace
}  // namespace file_tools
