/*
 * Builds small folder trees in a temporary directory, packs them with zip_paths and checks what
 * ends up on disk. Most tests open the result with libzip through read_back and compare the
 * ordered list that names extracts, so a wrong order fails just as a missing or extra entry does.
 * The failure test compares raw file contents instead, because the old output it plants is plain
 * text and must survive unchanged.
 */
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zip.h>

#include <ctime>

#include "file_tools/error.hpp"
#include "file_tools/zip.hpp"
#include "test_support.hpp"

namespace file_tools {
namespace {

using test::error_of;
using test::read_file;
using test::TempDir;
using test::write_file;

struct ReadEntry {
  std::string name;
  std::int32_t method;
  std::time_t mtime;
  std::uint8_t opsys;
  std::uint32_t attributes;
  std::uint16_t encryption;
  std::string data;
};

// Every entry of the archive at `path`, read back with libzip.
std::vector<ReadEntry> read_back(const std::string& path) {
  int err = 0;
  // ZIP_CHECKCONS adds libzip's stricter consistency checks to the open, so a test that reads an
  // archive back also checks its structure.
  zip_t* za = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &err);
  // An ASSERT macro cannot be used in a function that returns a value; the exception makes the
  // calling test fail instead.
  if (!za) throw std::runtime_error("libzip cannot open " + path);
  std::vector<ReadEntry> out;
  for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
    zip_stat_t st;
    zip_stat_index(za, static_cast<zip_uint64_t>(i), 0, &st);
    // The name is copied into a std::string because st.name points into memory owned by the
    // archive, which zip_discard releases. The two zeros are placeholders that the next call fills
    // in.
    ReadEntry e{st.name, st.comp_method, st.mtime, 0, 0, st.encryption_method, {}};
    zip_file_get_external_attributes(za, static_cast<zip_uint64_t>(i), 0, &e.opsys, &e.attributes);
    zip_file_t* f = zip_fopen_index(za, static_cast<zip_uint64_t>(i), 0);
    char buf[4096];
    zip_int64_t n;
    while ((n = zip_fread(f, buf, sizeof buf)) > 0) e.data.append(buf, static_cast<std::size_t>(n));
    zip_fclose(f);
    out.push_back(std::move(e));
  }
  zip_discard(za);
  return out;
}

std::vector<std::string> names(const std::vector<ReadEntry>& entries) {
  std::vector<std::string> out;
  for (const ReadEntry& e : entries) out.push_back(e.name);
  return out;
}

// 1980-01-01 00:00:00 as libzip reports a DOS time stamp: in local time.
std::time_t dos_epoch() {
  // tm_year counts from 1900, so 80 means 1980, and the zeroed month is January. The day must be
  // set, since day 0 would mean 31 December. A tm_isdst of -1 lets mktime work out daylight saving
  // itself.
  std::tm tm{};
  tm.tm_year = 80;
  tm.tm_mday = 1;
  tm.tm_isdst = -1;
  return std::mktime(&tm);
}

TEST(ZipPaths, FoldersComeFirstAndChildrenSortByBytes) {
  TempDir dir;
  test::make_dir(dir / "Docs");
  write_file(dir / "Docs/b.txt", "b");
  write_file(dir / "Docs/a.txt", "a");
  write_file(dir / "Docs/B.txt", "B");
  test::make_dir(dir / "Docs/Empty");
  test::make_dir(dir / "Docs/Empty/Inner");
  write_file(dir / "r.txt", "r");
  std::string out = dir / "out.zip";
  std::uint64_t size = zip_paths({dir / "Docs", dir / "r.txt"}, out);

  struct stat st;
  ASSERT_EQ(::stat(out.c_str(), &st), 0);
  EXPECT_EQ(size, static_cast<std::uint64_t>(st.st_size));
  auto entries = read_back(out);
  // Byte order puts "B" (0x42) before "E" (0x45) and both before "a" (0x61), so a folder sorts
  // among its sibling files by name and is followed at once by its own contents.
  EXPECT_EQ(names(entries),
            (std::vector<std::string>{"Docs/", "Docs/B.txt", "Docs/Empty/", "Docs/Empty/Inner/",
                                      "Docs/a.txt", "Docs/b.txt", "r.txt"}));
  for (const ReadEntry& e : entries) {
    bool folder = e.name.back() == '/';
    EXPECT_EQ(e.method, folder ? ZIP_CM_STORE : ZIP_CM_DEFLATE) << e.name;
    // The files were created moments ago, so this holds only if their real modification times are
    // not stored.
    EXPECT_EQ(e.mtime, dos_epoch()) << e.name;
    EXPECT_EQ(e.opsys, ZIP_OPSYS_UNIX) << e.name;
    // The upper 16 bits hold the Unix mode: 040000 marks a directory and 0100000 a regular file,
    // with permissions 0755 and 0644.
    EXPECT_EQ(e.attributes >> 16, folder ? 040755u : 0100644u) << e.name;
    EXPECT_EQ(e.encryption, ZIP_EM_NONE) << e.name;
  }
  EXPECT_EQ(entries[1].data, "B");
  EXPECT_EQ(entries[6].data, "r");
}

TEST(ZipPaths, NumbersRepeatedTopLevelNames) {
  TempDir dir;
  for (std::string d : {"x", "y", "z"}) {
    test::make_dir(dir / d);
    // Each file contains its folder's letter, so the data shows which source an entry came from.
    write_file(dir / (d + "/report.pdf"), d);
  }
  std::string out = dir / "out.zip";
  // The number follows the whole name, extension included. The report inside "x/" keeps its name
  // because its full entry name, "x/report.pdf", is not taken.
  zip_paths({dir / "x/report.pdf", dir / "y/report.pdf", dir / "z/report.pdf", dir / "x/"}, out);
  auto entries = read_back(out);
  EXPECT_EQ(names(entries), (std::vector<std::string>{"report.pdf", "report.pdf 2", "report.pdf 3",
                                                      "x/", "x/report.pdf"}));
  EXPECT_EQ(entries[2].data, "z");
}

TEST(ZipPaths, APathWithoutANameIsItem) {
  TempDir dir;
  test::make_dir(dir / "a");
  write_file(dir / "a/f", "f");
  std::string out = dir / "out.zip";
  zip_paths({dir / "a/.."}, out);
  auto entries = read_back(out);
  ASSERT_FALSE(entries.empty());
  EXPECT_EQ(entries[0].name, "item/");
  EXPECT_EQ(entries[1].name, "item/a/");
}

TEST(ZipPaths, LeavesLinksOut) {
  TempDir dir;
  test::make_dir(dir / "d");
  write_file(dir / "d/file", "f");
  ASSERT_EQ(::symlink((dir / "d/file").c_str(), (dir / "d/link").c_str()), 0);
  ASSERT_EQ(::symlink((dir / "d").c_str(), (dir / "dirlink").c_str()), 0);
  std::string out = dir / "out.zip";
  // Covers a link met while walking a folder and one passed directly, pointing to a file and to a
  // folder.
  zip_paths({dir / "d", dir / "dirlink"}, out);
  EXPECT_EQ(names(read_back(out)), (std::vector<std::string>{"d/", "d/file"}));
}

TEST(ZipPaths, NothingToPackStillWritesAValidEmptyArchive) {
  TempDir dir;
  ASSERT_EQ(::symlink("/etc/hostname", (dir / "link").c_str()), 0);
  std::string out = dir / "out.zip";
  write_file(out, "old");
  // A list whose paths are all skipped succeeds, unlike an empty list, which is an error.
  EXPECT_EQ(zip_paths({dir / "link"}, out), 22u);
  // An empty archive is just the end-of-central-directory record: a 4-byte signature and 18 zero
  // bytes, 22 in all.
  EXPECT_EQ(read_file(out), std::string("PK\5\6", 4) + std::string(18, '\0'));
  EXPECT_TRUE(read_back(out).empty());
}

TEST(ZipPaths, FailuresLeaveTheOldArchiveAndNoPartialFile) {
  TempDir dir;
  std::string out = dir / "out.zip";
  EXPECT_EQ(error_of([&] { zip_paths({}, out); }), "nothing to archive");
  EXPECT_FALSE(test::exists(out));

  write_file(dir / "a.txt", "a");
  write_file(out, "previous archive");
  EXPECT_EQ(error_of([&] {
              zip_paths({dir / "a.txt", dir / "missing"}, out);
            }),
            dir / "missing" + ": No such file or directory (os error 2)");
  EXPECT_EQ(read_file(out), "previous archive");

  // A read that fails while the archive is being finished (the data is read only then) names
  // that file, and leaves neither the old archive changed nor a temporary file behind.
  EXPECT_EQ(error_of([&] {
              // Opening /proc/self/mem works, but reading at offset 0 fails because nothing is
              // mapped there.
              zip_paths({dir / "a.txt", "/proc/self/mem"}, out);
            }),
            "/proc/self/mem: Input/output error (os error 5)");
  EXPECT_EQ(read_file(out), "previous archive");
  // Stays 0 if the directory cannot be opened, so the check below then fails.
  int count = 0;
  if (DIR* d = ::opendir(dir.path().c_str())) {
    while (dirent* e = ::readdir(d)) count += e->d_name[0] != '.';
    ::closedir(d);
  }
  EXPECT_EQ(count, 2);  // a.txt and out.zip
}

TEST(ZipPaths, ReplacesTheOutputOnlyOnSuccess) {
  TempDir dir;
  write_file(dir / "a.txt", "a");
  std::string out = dir / "out.zip";
  write_file(out, "previous archive");
  zip_paths({dir / "a.txt"}, out);
  EXPECT_EQ(names(read_back(out)), (std::vector<std::string>{"a.txt"}));
}

TEST(ZipPaths, LeavesTheArchiveItselfOutOfAPackedFolder) {
  TempDir dir;
  test::make_dir(dir / "d");
  write_file(dir / "d/a.txt", "a");
  std::string out = dir / "d/out.zip";
  write_file(out, "stale");
  // The output lies inside the folder being packed and already exists, so the walk must skip it.
  zip_paths({dir / "d"}, out);
  EXPECT_EQ(names(read_back(out)), (std::vector<std::string>{"d/", "d/a.txt"}));
  zip_paths({dir / "d"}, out);  // again, now that a real archive is there
  EXPECT_EQ(names(read_back(out)), (std::vector<std::string>{"d/", "d/a.txt"}));
}

TEST(ZipPaths, NamesAreUtf8WithInvalidBytesReplaced) {
  TempDir dir;
  write_file(dir / "caf\xC3\xA9.txt", "c");
  write_file(dir / "bad\xFF.txt", "b");
  std::string out = dir / "out.zip";
  // The byte FF never occurs in valid UTF-8 and becomes U+FFFD (EF BF BD), while the valid C3 A9
  // is kept. Top-level entries follow argument order, so "caf" precedes "bad".
  zip_paths({dir / "caf\xC3\xA9.txt", dir / "bad\xFF.txt"}, out);
  EXPECT_EQ(names(read_back(out)),
            (std::vector<std::string>{"caf\xC3\xA9.txt", "bad\xEF\xBF\xBD.txt"}));
}

}  // namespace
}  // namespace file_tools
