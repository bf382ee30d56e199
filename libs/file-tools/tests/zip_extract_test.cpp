/*
 * Builds small archives byte by byte, runs extract_zip on them and checks the folder, the counts
 * and the error texts. Each extraction goes into a new folder named after the archive, next to it
 * in the temporary folder. Some archives are refused before anything is created, while others fail
 * at one entry and leave the earlier output in place. Tests that extract the same archive name
 * repeatedly therefore depend on the order of their calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>

#include "file_tools/error.hpp"
#include "file_tools/zip.hpp"
#include "test_support.hpp"

namespace file_tools {
namespace {

using test::build_zip;
using test::Entry;
using test::error_of;
using test::read_file;
using test::TempDir;
using test::write_file;

// The framework makes a new fixture for every test, so each starts with an empty folder and the
// name "test" is free again.
class ExtractZip : public ::testing::Test {
 protected:
  // Writes `entries` as "{name}" in the temporary folder and extracts it there.
  ExtractResult extract(const std::vector<Entry>& entries, const std::string& name = "test.zip") {
    write_file(dir / name, build_zip(entries));
    return extract_zip(dir / name, dir.path());
  }
  // Gives the error text of a failing extraction. An unexpected success gives an empty text, so
  // comparing the message also catches that.
  std::string fails(const std::vector<Entry>& entries) {
    return error_of([&] { extract(entries); });
  }
  TempDir dir;
};

// Names are resolved as text, part by part: "a/../b.txt" stays inside and is written as "b.txt",
// while "a/../../x" climbs out and is skipped. A skipped entry is counted and does not fail the
// archive.
TEST_F(ExtractZip, KeepsEveryEntryInsideTheFolder) {
  struct Case {
    std::string name;
    bool written;       // false: skipped and counted
    std::string lands;  // where a written file ends up, relative to the folder
  };
  // The name with a zero byte needs its length of 8 spelled out, or the string would end at "nul".
  const std::vector<Case> cases = {
      {"ok.txt", true, "ok.txt"},
      {"a/../b.txt", true, "b.txt"},
      {"./c//d/./e.txt", true, "c/d/e.txt"},
      {"../x", false, ""},
      {"a/../../x", false, ""},
      {"/abs.txt", false, ""},
      {"..", false, ""},
      {std::string("nul\0.txt", 8), false, ""},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    // A separate archive name per case gives each its own folder, so no case can see another's
    // files.
    ExtractResult r = extract({{c.name, "data"}}, "case" + std::to_string(i) + ".zip");
    EXPECT_EQ(r.files, c.written ? 1u : 0u) << c.name;
    EXPECT_EQ(r.skipped, c.written ? 0u : 1u) << c.name;
    if (c.written) {
      EXPECT_EQ(read_file(r.folder + "/" + c.lands), "data") << c.name;
    }
  }
  // The extraction folder lies directly in dir, so an entry "../x" that got out would land exactly
  // here.
  EXPECT_FALSE(test::exists(dir / "x"));
  EXPECT_FALSE(test::exists("/abs.txt"));
}

TEST_F(ExtractZip, CountsWrittenAndSkippedEntries) {
  ExtractResult r =
      extract({{"../evil.txt", "e"}, {"/abs.txt", "a"}, {"ok.txt", "ok"}}, "photos.zip");
  EXPECT_EQ(r.folder, dir / "photos");
  EXPECT_EQ(r.files, 1u);
  EXPECT_EQ(r.skipped, 2u);
  EXPECT_EQ(read_file(dir / "photos/ok.txt"), "ok");
  EXPECT_FALSE(test::exists(dir / "evil.txt"));
}

TEST_F(ExtractZip, FolderEntriesMakeFoldersOnly) {
  // A trailing slash or backslash marks a folder. The backslash stays part of the name on disk,
  // and folders count neither as files nor as skipped.
  ExtractResult r = extract({{"dir/", ""}, {"win\\", ""}, {"dir/sub/", ""}});
  EXPECT_EQ(r.files, 0u);
  EXPECT_EQ(r.skipped, 0u);
  EXPECT_TRUE(test::is_dir(r.folder + "/dir/sub"));
  EXPECT_TRUE(test::is_dir(r.folder + "/win\\"));
}

TEST_F(ExtractZip, TakesTheNextFreeFolderName) {
  test::make_dir(dir / "photos");
  EXPECT_EQ(extract({{"a", "a"}}, "photos.zip").folder, dir / "photos 2");
  // Without an extension the archive itself holds the plain name.
  EXPECT_EQ(extract({{"a", "a"}}, "backup").folder, dir / "backup 2");
  // A leading dot starts no extension, so the folder wants the archive's own name and has to move
  // on to the next free one.
  EXPECT_EQ(extract({{"a", "a"}}, ".hidden").folder, dir / ".hidden 2");
}

TEST_F(ExtractZip, AnEmptyArchiveGivesAnEmptyFolder) {
  // The archive consists of the 22-byte end record alone.
  ExtractResult r = extract({});
  EXPECT_TRUE(test::is_dir(r.folder));
  EXPECT_EQ(r.files, 0u);
  EXPECT_EQ(r.skipped, 0u);
}

TEST_F(ExtractZip, DecodesNamesByTheirFlag) {
  // Flag 0x800 declares the name to be UTF-8. Without it the name is read as code page 437, where
  // byte 0x81 is U+00FC, written to disk as C3 BC.
  ExtractResult r = extract({{"\x81"
                              "ber.txt",
                              "cp437"},
                             {"caf\xC3\xA9.txt", "utf8", 0, 0x800}});
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(read_file(r.folder + "/\xC3\xBC"
                                 "ber.txt"),
            "cp437");
  EXPECT_EQ(read_file(r.folder + "/caf\xC3\xA9.txt"), "utf8");
}

TEST_F(ExtractZip, RepairsANameFlaggedUtf8ThatIsNot) {
  // 0xE9 opens a three-byte UTF-8 sequence, but a dot follows, so that byte alone becomes U+FFFD
  // and the rest of the name is kept.
  ExtractResult r = extract({{"caf\xE9.txt", "latin-1 byte", 0, 0x800}});
  EXPECT_EQ(read_file(r.folder + "/caf\xEF\xBF\xBD.txt"), "latin-1 byte");
}

TEST_F(ExtractZip, RefusesSharedDataAndDisagreeingNamesBeforeWritingAnything) {
  const std::string zeros(1 << 20, '\0');
  Entry shared{"z.bin", zeros, 8};
  Entry again;
  // Makes build_zip write only a central record that points at entry 0. Three listed entries then
  // unpack 1 MiB each from a single small deflate stream.
  again.shares = 0;
  Entry lying{"ok.txt", "text"};
  // The central directory says "ok.txt", the local header something else, so the two readings of
  // the archive would disagree about the target.
  lying.local_name = "../evil.txt";
  const struct {
    std::vector<Entry> entries;
    std::string reason;
  } cases[] = {
      {{shared, again, again}, "entries share their data (a possible zip bomb)"},
      {{{"a.txt", "a"}, lying},
       "an entry's local header names another file than the central directory"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(fails(c.entries), "archive error: invalid Zip archive: " + c.reason);
    // The folder must not exist either: the checks cover all entries before the first write, so
    // the good "a.txt" ahead of the lying entry is not extracted.
    EXPECT_FALSE(test::exists(dir / "test")) << c.reason;
  }
}

TEST_F(ExtractZip, RefusesAnArchiveLargerThanTheFreeSpace) {
  // A few bytes each, declared just under 4 GiB each: 16 TiB in all.
  std::vector<Entry> entries;
  for (int i = 0; i < 4096; ++i) {
    Entry e{"f" + std::to_string(i), "x", 8};
    // The largest size that fits here, since 0xFFFFFFFF is the ZIP64 marker. 4096 times this is
    // 8192 bytes short of 16777216 MiB, the figure the message shows after rounding.
    e.size = 0xFFFFFFFE;
    entries.push_back(e);
  }
  const std::string message = fails(entries);
  // Only the start of the message is compared; the text after the size is left open.
  EXPECT_EQ(
      message.rfind(
          "not enough free space in " + dir.path() + ": the archive unpacks to 16777216 MiB", 0),
      0u)
      << message;
  EXPECT_FALSE(test::exists(dir / "test"));
}

TEST_F(ExtractZip, ACancelStopsTheExtraction) {
  write_file(dir / "test.zip", build_zip({{"a.txt", "a"}}));
  // The flag is already set before the call, so the outcome does not depend on timing.
  std::atomic<bool> cancel{true};
  try {
    extract_zip(dir / "test.zip", dir.path(), &cancel);
    // Without this an extraction that ignores the flag would leave the try block quietly and skip
    // the check of the error kind.
    ADD_FAILURE() << "not cancelled";
  } catch (const FileError& e) {
    EXPECT_EQ(e.kind(), FileError::Kind::Cancelled);
  }
  EXPECT_FALSE(test::exists(dir / "test/a.txt"));
}

TEST_F(ExtractZip, ALaterEntryReplacesAnEarlierOne) {
  // The first text is the longer one, so bytes left over from it would show after "second". The
  // count is of entries written, 2, not of files left on disk.
  ExtractResult r = extract({{"a.txt", "first, longer"}, {"a.txt", "second"}});
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(read_file(r.folder + "/a.txt"), "second");
}

TEST_F(ExtractZip, ALinkEntryBecomesAFileHoldingItsText) {
  // The upper 16 bits of the external attributes hold the Unix mode, and 0120777 marks a symbolic
  // link whose data is its target.
  ExtractResult r = extract({{"link", "/etc/passwd", 0, 0, {}, {}, {}, 0120777u << 16}});
  struct stat st;
  // lstat does not follow links, so a link created here would be seen as one.
  ASSERT_EQ(::lstat((r.folder + "/link").c_str(), &st), 0);
  EXPECT_TRUE(S_ISREG(st.st_mode));
  EXPECT_EQ(read_file(r.folder + "/link"), "/etc/passwd");
}

TEST_F(ExtractZip, InflatesDeflatedEntries) {
  std::string big;
  // Gives about 145 kB, more than deflate's 32 KiB window.
  for (int i = 0; i < 50000; ++i) big += std::to_string(i % 97) + " ";
  ExtractResult r = extract({{"big.txt", big, 8}, {"empty.txt", "", 8}});
  EXPECT_EQ(read_file(r.folder + "/big.txt"), big);
  EXPECT_EQ(read_file(r.folder + "/empty.txt"), "");
}

TEST_F(ExtractZip, RefusesEncryptionAndOtherMethods) {
  // Flag bit 0 marks the third entry as encrypted. It is refused only when its turn comes, after
  // the first two are written.
  std::vector<Entry> entries = {{"a.txt", "a"}, {"b.txt", "b"}, {"c.txt", "c", 0, 1}};
  EXPECT_EQ(fails(entries),
            "archive error: unsupported Zip archive: Password required to decrypt file");
  EXPECT_EQ(read_file(dir / "test/a.txt"), "a");  // the first two stay extracted
  EXPECT_EQ(read_file(dir / "test/b.txt"), "b");

  // Method 12 is bzip2.
  EXPECT_EQ(fails({{"d.txt", "bz", 12, 0, {}, {}, std::string("BZh91AY&SY")}}),
            "archive error: unsupported Zip archive: Compression method not supported");
}

// Each failed attempt leaves its folder behind, so the next one gets "test 2", "test 3" and "test
// 4". Adding or moving a case changes the paths expected after it.
TEST_F(ExtractZip, DamagedDataFailsWithTheTargetPath) {
  std::string big;
  // 2000 times 12 bytes make 24000, far above the 100 that the last case declares.
  for (int i = 0; i < 2000; ++i) big += "hello world ";
  std::string deflated = test::deflate_raw(big);

  // The checksum is known only once all data is through, so the file is complete by the time the
  // mismatch is found.
  EXPECT_EQ(fails({{"c.txt", "hello", 0, 0, 1234u}}), dir / "test/c.txt" + ": Invalid checksum");
  EXPECT_EQ(read_file(dir / "test/c.txt"), "hello");  // what was written stays

  std::string corrupt = deflated;
  // The low three bits of the first 0xFF announce a block of the reserved type 3, which no deflate
  // stream may contain.
  for (std::size_t i = 0; i < 40; ++i) corrupt[i] = '\xFF';
  EXPECT_EQ(fails({{"d.txt", big, 8, 0, {}, {}, corrupt}}),
            dir / "test 2/d.txt" + ": corrupt deflate stream");

  // The first half is sound but the stream stops before its final block ends, which must be
  // reported differently from corrupt data.
  EXPECT_EQ(fails({{"e.txt", big, 8, 0, {}, {}, deflated.substr(0, deflated.size() / 2)}}),
            dir / "test 3/e.txt" + ": incomplete deflate stream");

  // More data than the entry declares: a bomb's way to write past any size the user was shown.
  EXPECT_EQ(fails({{"f.txt", big, 8, 0, {}, 100u}}),
            dir / "test 4/f.txt" + ": entry is larger than its declared size");
}

TEST_F(ExtractZip, RefusesWhatIsNoArchiveBeforeCreatingAnything) {
  write_file(dir / "junk.zip", "this is not a zip archive at all");
  EXPECT_EQ(error_of([&] {
              extract_zip(dir / "junk.zip", dir.path());
            }).rfind("archive error: invalid Zip archive: ", 0),
            0u);
  write_file(dir / "empty.zip", "");
  EXPECT_EQ(error_of([&] {
              extract_zip(dir / "empty.zip", dir.path());
            }).rfind("archive error: invalid Zip archive: ", 0),
            0u);
  EXPECT_FALSE(test::exists(dir / "junk"));
  EXPECT_FALSE(test::exists(dir / "empty"));
  // A missing archive gives the system's error with the path in front, not an archive error.
  EXPECT_EQ(error_of([&] { extract_zip(dir / "none.zip", dir.path()); }),
            dir / "none.zip" + ": No such file or directory (os error 2)");
}

TEST_F(ExtractZip, RoundTripsWhatZipPathsWrites) {
  test::make_dir(dir / "src");
  test::make_dir(dir / "src/sub");
  test::make_dir(dir / "src/empty");
  write_file(dir / "src/sub/a.bin", std::string("\0\1\2\3", 4));
  write_file(dir / "src/b.txt", "b");
  // The source folder's own name is stored too, so everything comes back below "pack/src". The
  // empty folder survives because it gets an entry of its own, which the file count leaves out.
  zip_paths({dir / "src"}, dir / "pack.zip");
  ExtractResult r = extract_zip(dir / "pack.zip", dir.path());
  EXPECT_EQ(r.folder, dir / "pack");
  EXPECT_EQ(r.files, 2u);
  EXPECT_EQ(read_file(dir / "pack/src/sub/a.bin"), std::string("\0\1\2\3", 4));
  EXPECT_EQ(read_file(dir / "pack/src/b.txt"), "b");
  EXPECT_TRUE(test::is_dir(dir / "pack/src/empty"));

  foundation::json::Writer w;
  write_json(w, r);
  // The path is inserted as it is, so the comparison holds only while the temporary folder's path
  // needs no JSON escaping.
  EXPECT_EQ(w.str(), R"({"folder":")" + dir / "pack" + R"(","files":2,"skipped":0})");
}

}  // namespace
}  // namespace file_tools
