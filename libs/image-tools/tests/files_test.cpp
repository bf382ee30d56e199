/*
 * Runs the file-handling layer against a real temporary folder: cleaning names, finding free
 * paths, writing atomically, and the two flows built on these, process_file and
 * save_clipboard_image. Besides return values, the tests list the folder afterwards, so a leftover
 * temporary file or an unwanted numbered copy shows up as a failure. Error cases check both the
 * kind and the message, since the message has to name the path that failed. The last test changes
 * the process-wide umask and puts it back before checking modes.
 */
#include "image_tools/files.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "image_tools/clipboard.hpp"
#include "image_tools/decode.hpp"
#include "image_tools/error.hpp"
#include "image_tools/process_file.hpp"
#include "samples.hpp"
#include "test_support.hpp"

namespace image_tools {
namespace {

using testing::exists;
using testing::names_in;
using testing::read_file;
using testing::TempDir;
using Names = std::vector<std::string>;

std::vector<std::uint8_t> bytes_of(std::string_view s) {
  return {s.begin(), s.end()};
}

// Returns the caught error by value so that its kind and text can be checked after the handler
// ends. If f throws nothing, the failure is recorded without stopping the test and a placeholder
// of kind Other is returned; ADD_FAILURE is used because FAIL() only works in functions returning
// void. Exceptions of other types pass through.
ImageError error_of(const std::function<void()>& f) {
  try {
    f();
  } catch (const ImageError& e) {
    return e;
  }
  ADD_FAILURE() << "no ImageError";
  return ImageError::other("none");
}

TEST(Sanitize, Table) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"a:b*c", "a_b_c"},
      {"x/y\\z?\"<>|", "x_y_z_____"},
      {"  my photo. ", "my photo"},
      {". name .", " name "},  // full stops go after white space, so the inner spaces stay
      {"a\tb", "a_b"},
      {"...", "image"},
      {"   ", "image"},
      {"", "image"},
      {"\u00a0caf\u00e9\u3000", "caf\u00e9"},  // Unicode white space at the ends
      {"\u0085x", "_x"},                       // C1 control characters are replaced first
      {"..", "image"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(sanitize(in), out) << in;
}

TEST(UniquePath, CountsUpAndNeverReturnsATakenName) {
  TempDir dir;
  // The stem is cleaned before the lookup. The first choice carries no number, and counting starts
  // at 2.
  EXPECT_EQ(unique_path(dir.path(), "a:b", "png"), dir / "a_b.png");
  samples::write_file(dir / "p.webp", {});
  EXPECT_EQ(unique_path(dir.path(), "p", "webp"), dir / "p 2.webp");
  samples::write_file(dir / "p 2.webp", {});
  // A dangling link takes its name too: a rename that refuses to replace would fail on it.
  ASSERT_EQ(::symlink("nowhere", (dir / "p 3.webp").c_str()), 0);
  // A check that follows links would see no target for "p 3.webp" and wrongly offer that name.
  EXPECT_EQ(unique_path(dir.path(), "p", "webp"), dir / "p 4.webp");
}

TEST(IsSupportedImage, Table) {
  // Case is ignored and only the last extension counts, so x.png.txt is refused below. A leading
  // dot marks a hidden file, not an extension, which is why ".png" alone is refused too.
  for (const char* yes :
       {"A.JPG", "b.Tiff", "c.webp", "/x/y.jpeg", "d.bmp", "e.gif", "f.tif", "g.png"}) {
    EXPECT_TRUE(is_supported_image(yes)) << yes;
  }
  for (const char* no : {"d.heic", "e", "f.", ".png", "x.png.txt", "p\xffng"}) {
    EXPECT_FALSE(is_supported_image(no)) << no;
  }
}

TEST(WriteAtomic, NewFilesNeverReplaceExistingOnes) {
  TempDir dir;
  const std::string path = dir / "photo.png";
  write_atomic(path, bytes_of("one"));
  EXPECT_EQ(read_file(path), bytes_of("one"));
  EXPECT_EQ(names_in(dir.path()), Names{"photo.png"});  // the .part file is gone

  // With no options given, an existing target is an error. The old contents must survive, and the
  // temporary file has to be cleaned up on this path as well.
  const ImageError taken = error_of([&] { write_atomic(path, bytes_of("two")); });
  EXPECT_EQ(taken.kind(), ImageError::Kind::Write);
  EXPECT_EQ(std::string(taken.what()), "could not write " + path + ": File exists (os error 17)");
  EXPECT_EQ(read_file(path), bytes_of("one"));
  EXPECT_EQ(names_in(dir.path()), Names{"photo.png"});

  // Derived from the contents: what is there stays and the call succeeds.
  write_atomic(path, bytes_of("one again"), {IfExists::KeepExisting, true});
  EXPECT_EQ(read_file(path), bytes_of("one"));

  // Chosen by the user: replaced.
  write_atomic(path, bytes_of("three"), {IfExists::Replace, false});
  EXPECT_EQ(read_file(path), bytes_of("three"));
  EXPECT_EQ(names_in(dir.path()), Names{"photo.png"});
}

TEST(WriteAtomic, TemporaryNamesAreFreshAndNamedInErrors) {
  TempDir dir;
  // A stale temporary file from an earlier crash is left alone.
  samples::write_file(dir / "a.png.part", bytes_of("stale"));
  // The obvious temporary name, a.png.part, is taken, so the write has to pick another one.
  // Afterwards only the target has been added to the folder.
  write_atomic(dir / "a.png", bytes_of("new"));
  EXPECT_EQ(read_file(dir / "a.png.part"), bytes_of("stale"));
  EXPECT_EQ(names_in(dir.path()), (Names{"a.png", "a.png.part"}));

  // The temporary file is opened first, so a missing folder is reported under its name, not the
  // target's. It is the full file name plus ".part"; a name without an extension, such as notes,
  // gets ".tmp.part".
  EXPECT_EQ(
      std::string(error_of([&] { write_atomic(dir / "no/a.png", {}); }).what()),
      "could not write " + (dir / "no/a.png.part") + ": No such file or directory (os error 2)");
  EXPECT_EQ(std::string(error_of([&] { write_atomic(dir / "no/notes", {}); }).what()),
            "could not write " + (dir / "no/notes.tmp.part") +
                ": No such file or directory (os error 2)");
}

TEST(ProcessFile, NamesOutputsAfterTheInputAndCounts) {
  TempDir dir;
  const std::string input = dir / "photo.jpg";
  samples::write_file(input, samples::jpeg(samples::photo(120, 80, 3)));
  ImageOptions webp;
  webp.format = OutFormat::webp;
  const std::string out = dir / "out/deeper";
  // Neither out nor out/deeper exists yet; process_file creates the whole chain. Repeating the
  // call must add numbered files and never overwrite the first.
  const ProcessResult first = process_file(input, webp, out, "-web");
  EXPECT_EQ(first.output, out + "/photo-web.webp");
  EXPECT_EQ(process_file(input, webp, out, "-web").output, out + "/photo-web 2.webp");
  EXPECT_EQ(process_file(input, webp, out, "-web").output, out + "/photo-web 3.webp");
  // Byte order puts the numbered names first, because a space (0x20) sorts before a full stop
  // (0x2E).
  EXPECT_EQ(names_in(out), (Names{"photo-web 2.webp", "photo-web 3.webp", "photo-web.webp"}));

  EXPECT_EQ(first.input, input);
  EXPECT_EQ(first.before_bytes, read_file(input).size());
  EXPECT_EQ(first.after_bytes, read_file(first.output).size());
  EXPECT_EQ(first.format, "webp");
  EXPECT_EQ(first.width, 120u);
  EXPECT_FALSE(first.target_reached.has_value());

  // keep on a JPEG writes .jpg; the suffix is cleaned with the stem.
  const ProcessResult kept = process_file(input, ImageOptions{}, out, ":x*");
  EXPECT_EQ(kept.output, out + "/photo_x_.jpg");
  EXPECT_EQ(kept.format, "jpg");
  EXPECT_EQ(open(dir / "out/deeper/photo_x_.jpg").format, SourceFormat::Jpeg);

  foundation::json::Writer w;
  // The literal below pins key spelling and order as well as values, so renaming or reordering
  // fields in write_json breaks this test.
  write_json(w, ProcessResult{"i", "o", 10, 5, 3, 2, "jpg", true});
  EXPECT_EQ(
      w.str(),
      R"({"input":"i","output":"o","beforeBytes":10,"afterBytes":5,"width":3,"height":2,"format":"jpg","targetReached":true})");
}

TEST(ProcessFile, FailuresWriteNothing) {
  TempDir dir;
  // The signature is genuine and only the data after it is junk, so the failure comes from
  // decoding, not from reading the file.
  samples::write_file(dir / "broken.png", bytes_of("\x89PNG\r\n\x1a\nnot really"));
  EXPECT_EQ(error_of([&] { process_file(dir / "broken.png", {}, dir / "out", ""); }).kind(),
            ImageError::Kind::Decode);
  EXPECT_EQ(error_of([&] { process_file(dir / "missing.png", {}, dir / "out", ""); }).kind(),
            ImageError::Kind::Read);
  // Shows that the output folder is created only after the input has been read and decoded.
  EXPECT_FALSE(exists(dir / "out"));

  // A file stands where the output folder should be.
  samples::write_file(dir / "good.png", samples::png(samples::pattern(4, 4, 3)));
  // A folder cannot be created beneath a regular file, so this input decodes well and the failure
  // falls in the output stage. The error names the folder; the system's reason after the colon is
  // left open.
  samples::write_file(dir / "blocker", {});
  const ImageError e =
      error_of([&] { process_file(dir / "good.png", {}, dir / "blocker/sub", ""); });
  EXPECT_EQ(e.kind(), ImageError::Kind::Write);
  EXPECT_THAT(e.what(), ::testing::StartsWith("could not write " + (dir / "blocker/sub") + ": "));
}

TEST(SaveClipboardImage, WritesPngAndThumbnail) {
  TempDir dir;
  const std::string png = dir / "h.png";
  const std::string thumb = dir / "h_t.webp";
  // A 2 × 2 RGBA image needs 2 × 2 × 4 = 16 bytes, so 15 is one short.
  const ImageError short_buffer =
      error_of([&] { save_clipboard_image(2, 2, std::vector<std::uint8_t>(15), png, thumb, 360); });
  EXPECT_EQ(short_buffer.kind(), ImageError::Kind::Other);
  EXPECT_STREQ(short_buffer.what(), "clipboard image has an unexpected size");
  // The byte count for these sides is about 2^66, beyond 64 bits. It has to end in the same error,
  // not in a wrapped size or a huge allocation.
  EXPECT_STREQ(
      error_of([&] { save_clipboard_image(0xFFFFFFFF, 0xFFFFFFFF, {}, png, thumb, 360); }).what(),
      "clipboard image has an unexpected size");
  EXPECT_FALSE(exists(png));

  const Image shot = samples::pattern(100, 50, 4);
  std::vector<std::uint8_t> rgba = shot.pixels;
  rgba.push_back(7);  // bytes past the pixels are ignored
  const std::uint64_t size = save_clipboard_image(100, 50, rgba, png, thumb, 360);
  // The returned size is that of the PNG alone, not the thumbnail.
  EXPECT_EQ(size, read_file(png).size());
  const OpenedImage stored = open(png);
  EXPECT_EQ(stored.image.channels, 4);
  EXPECT_EQ(stored.image.pixels, shot.pixels);
  const ImageInfo t = info(thumb);
  EXPECT_EQ(t.format, "webp");
  // The longer side is scaled to the bound even when that enlarges: 360 / 100 = 3.6, and 50 × 3.6
  // = 180.
  EXPECT_EQ(t.width, 360u);
  EXPECT_EQ(t.height, 180u);
  // Byte 15 is the last letter of the first chunk's name.
  EXPECT_NE(read_file(thumb)[15], 'L');  // lossy, not VP8L

  // The same capture again: the files are there already and stay.
  EXPECT_EQ(save_clipboard_image(100, 50, rgba, png, thumb, 360), size);
  EXPECT_EQ(names_in(dir.path()), (Names{"h.png", "h_t.webp"}));
}

// Keeps the permission, set-id and sticky bits and drops the file type. A failed stat gives 0,
// which matches none of the modes expected below, so a missing file fails the test.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// What is written into the application's data folder is the owner's alone, whatever the umask;
// other output keeps following the umask.
TEST(OwnerOnly, FilesAre0600AndFoldersAre0700UnderAnyUmask) {
  // A umask of 0 removes nothing, so an owner-only file must ask for 0600 itself. On failure the
  // mask is printed in decimal, so 022 appears as 18.
  for (mode_t mask : {mode_t{000}, mode_t{022}}) {
    TempDir dir;
    samples::write_file(dir / "good.png", samples::png(samples::pattern(8, 8, 3)));
    // The umask belongs to the whole process, so it is restored right after the three calls,
    // before any check.
    const mode_t old = ::umask(mask);
    save_clipboard_image(8, 8, samples::pattern(8, 8, 4).pixels, dir / "h.png", dir / "h_t.webp",
                         16);
    // The final true asks for owner-only output. Both levels of tmp/paste-1 are new, and each has
    // to be 0700, not just the innermost.
    const ProcessResult mine = process_file(dir / "good.png", {}, dir / "tmp/paste-1", "", true);
    const ProcessResult theirs = process_file(dir / "good.png", {}, dir / "out/sub", "");
    ::umask(old);
    EXPECT_EQ(mode_of(dir / "h.png"), 0600u) << mask;
    EXPECT_EQ(mode_of(dir / "h_t.webp"), 0600u) << mask;
    EXPECT_EQ(mode_of(dir / "tmp"), 0700u) << mask;
    EXPECT_EQ(mode_of(dir / "tmp/paste-1"), 0700u) << mask;
    EXPECT_EQ(mode_of(mine.output), 0600u) << mask;
    // With umask 022 this is 0644, and the folder below is 0755; with 000 they are 0666 and 0777.
    EXPECT_EQ(mode_of(theirs.output), 0666u & ~mask) << mask;
    EXPECT_EQ(mode_of(dir / "out/sub"), 0777u & ~mask) << mask;
  }
}

}  // namespace
}  // namespace image_tools
