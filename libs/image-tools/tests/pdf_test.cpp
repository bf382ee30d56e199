/*
 * Builds PDF files from generated PNG images and checks the result byte by byte: object layout,
 * page geometry, the embedded JPEG, and what happens to the output file on failure. The tests
 * write their inputs into a TempDir, run pdf::images_to_pdf() and load the output as a string, on
 * which check_xref() verifies the offsets. Where qpdf is installed, it gives a second opinion on
 * one of the documents.
 */
#include "image_tools/pdf.hpp"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <charconv>
#include <string>

#include "image_tools/decode.hpp"
#include "image_tools/error.hpp"
#include "samples.hpp"
#include "test_support.hpp"

// POSIX leaves the declaration of environ to the program; it is passed on to the qpdf process.
extern char** environ;

namespace image_tools {
namespace {

using ::testing::HasSubstr;
using testing::TempDir;

// Keeps the bytes as they are, including NUL and the binary JPEG data, so string positions equal
// file offsets. A file that cannot be opened reads as empty.
std::string read_text(const std::string& path) {
  const std::vector<std::uint8_t> b = testing::read_file(path);
  return {b.begin(), b.end()};
}

// Parses the decimal digits from `at` up to the first other character. Leading zeros are fine, as
// in the padded table offsets; without a digit the result is 0.
std::uint64_t number_at(const std::string& s, std::size_t at) {
  std::uint64_t n = 0;
  std::from_chars(s.data() + at, s.data() + s.size(), n);
  return n;
}

// Checks the cross-reference table against the document: each entry points at "n 0 obj" and
// startxref at "xref". Returns the number of objects.
std::size_t check_xref(const std::string& doc) {
  const std::size_t startxref = doc.rfind("startxref\n");
  EXPECT_NE(startxref, std::string::npos);
  const std::uint64_t xref = number_at(doc, startxref + 10);
  EXPECT_EQ(doc.compare(xref, 7, "xref\n0 "), 0);
  // The count includes the free entry 0, so a document with 5 objects says "0 6" and this function
  // returns 5.
  const std::size_t count = number_at(doc, xref + 7);
  std::size_t line = doc.find('\n', xref + 7) + 1;
  // A table entry is exactly 20 bytes: ten offset digits, a space, five generation digits, a
  // space, the type letter, a space and a newline. The loop relies on that width to step from
  // entry to entry.
  EXPECT_EQ(doc.substr(line, 20), "0000000000 65535 f \n");
  for (std::size_t n = 1; n < count; ++n) {
    line += 20;
    const std::string entry = doc.substr(line, 20);
    EXPECT_EQ(entry.substr(10), " 00000 n \n");
    const std::uint64_t offset = number_at(entry, 0);
    EXPECT_EQ(doc.compare(offset, std::to_string(n).size() + 7, std::to_string(n) + " 0 obj\n"), 0)
        << "object " << n;
  }
  EXPECT_EQ(doc.substr(line + 20, 8), "trailer\n");
  EXPECT_THAT(doc, HasSubstr("trailer\n<< /Size " + std::to_string(count) +
                             " /Root 1 0 R >>\nstartxref\n"));
  EXPECT_EQ(doc.substr(doc.size() - 6), "%%EOF\n");
  return count - 1;
}

std::string image_file(TempDir& dir, const std::string& name, std::uint32_t w, std::uint32_t h,
                       int channels = 3) {
  const std::string path = dir / name;
  samples::write_file(path, samples::png(samples::pattern(w, h, channels)));
  return path;
}

// True only when qpdf could be started, ended normally and exited with 0. It exits with another
// status for warnings too, so a document that merely draws a warning is not accepted.
bool qpdf_accepts(const std::string& path) {
  char* argv[] = {const_cast<char*>("qpdf"), const_cast<char*>("--check"),
                  const_cast<char*>(path.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Silences qpdf's standard output; its error messages still reach the test log.
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, "qpdf", &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Looks in fixed folders, so that a machine without qpdf skips the check instead of failing it.
bool have_qpdf() {
  for (const char* dir : {"/usr/bin/", "/usr/local/bin/", "/bin/"}) {
    if (::access((std::string(dir) + "qpdf").c_str(), X_OK) == 0) return true;
  }
  return false;
}

TEST(Pdf, LandscapeImageIsScaledIntoTheMargins) {
  TempDir dir;
  const std::string out = dir / "one.pdf";
  const std::uint64_t size =
      pdf::images_to_pdf({image_file(dir, "a.png", 800, 600)}, out, 88, IfExists::Fail);
  const std::string doc = read_text(out);
  EXPECT_EQ(size, doc.size());
  EXPECT_EQ(doc.substr(0, 15), "%PDF-1.4\n%\xE2\xE3\xCF\xD3\n");
  EXPECT_EQ(check_xref(doc), 5u);
  EXPECT_THAT(doc, HasSubstr("xref\n0 6\n"));
  EXPECT_THAT(doc, HasSubstr("1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n"));
  EXPECT_THAT(doc, HasSubstr("2 0 obj\n<< /Type /Pages /Kids [3 0 R] /Count 1 >>\nendobj\n"));
  EXPECT_THAT(
      doc,
      HasSubstr(
          "3 0 obj\n<< /Type /Page /Parent 2 0 R /MediaBox [0 0 841.89 595.28] /Contents 4 0 R "
          "/Resources << /XObject << /Im0 5 0 R >> >> >>\nendobj\n"));
  // A landscape page is 841.89 × 595.28 points. With a margin of 28 on both sides, 539.28 remain
  // for the height, which is the tighter limit: 539.28 / 600 = 0.8988, and 800 × 0.8988 = 719.04.
  // Centring gives x = (841.89 − 719.04) / 2, about 61.43, and y = 28.
  const std::string content = "q 719.04 0 0 539.28 61.43 28.00 cm /Im0 Do Q";
  EXPECT_THAT(doc, HasSubstr("4 0 obj\n<< /Length " + std::to_string(content.size()) +
                             " >>\nstream\n" + content + "\nendstream\nendobj\n"));
  EXPECT_THAT(
      doc,
      HasSubstr("5 0 obj\n<< /Type /XObject /Subtype /Image /Width 800 /Height 600 /ColorSpace "
                "/DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length "));
}

TEST(Pdf, SmallImagesAreNeverEnlargedAndPagesFollowTheShape) {
  TempDir dir;
  const std::string out = dir / "three.pdf";
  pdf::images_to_pdf({image_file(dir, "a.png", 100, 100), image_file(dir, "b.png", 30, 60),
                      image_file(dir, "c.png", 60, 30)},
                     out, 88, IfExists::Fail);
  const std::string doc = read_text(out);
  // The catalog and the page tree, then a page, a content stream and an image per input: 2 + 3 × 3
  // = 11. This is also why the pages are objects 3, 6 and 9.
  EXPECT_EQ(check_xref(doc), 11u);
  EXPECT_THAT(doc, HasSubstr("/Kids [3 0 R 6 0 R 9 0 R] /Count 3"));
  // One pixel becomes one point, centred: (595.28 − 100) / 2 = 247.64. The square image gets a
  // portrait page; only the one wider than high gets landscape.
  EXPECT_THAT(doc, HasSubstr("q 100.00 0 0 100.00 247.64 370.94 cm /Im0 Do Q"));
  EXPECT_THAT(
      doc,
      HasSubstr(
          "/MediaBox [0 0 595.28 841.89] /Contents 4 0 R /Resources << /XObject << /Im0 5 0 R"));
  EXPECT_THAT(
      doc,
      HasSubstr(
          "/MediaBox [0 0 595.28 841.89] /Contents 7 0 R /Resources << /XObject << /Im1 8 0 R"));
  EXPECT_THAT(
      doc,
      HasSubstr(
          "/MediaBox [0 0 841.89 595.28] /Contents 10 0 R /Resources << /XObject << /Im2 11 0 R"));
  EXPECT_THAT(doc, HasSubstr("/Im2 Do Q"));
  if (!have_qpdf()) GTEST_SKIP() << "qpdf is not installed";
  EXPECT_TRUE(qpdf_accepts(out));
}

TEST(Pdf, TransparencyBecomesWhite) {
  TempDir dir;
  Image clear = make_image(16, 16, 4);  // fully transparent black
  samples::write_file(dir / "clear.png", samples::png(clear));
  const std::string out = dir / "clear.pdf";
  pdf::images_to_pdf({dir / "clear.png"}, out, 88, IfExists::Fail);
  const std::string doc = read_text(out);
  // The page's content stream comes earlier in the file, so the search starts at the image's
  // filter name. The 7 skips "stream" and its newline; the newline before "endstream" is not part
  // of the JPEG either.
  const std::size_t start = doc.find("stream\n", doc.find("/DCTDecode")) + 7;
  const std::size_t end = doc.find("\nendstream", start);
  const std::vector<std::uint8_t> jpeg(doc.begin() + static_cast<std::ptrdiff_t>(start),
                                       doc.begin() + static_cast<std::ptrdiff_t>(end));
  const Image page = decode(jpeg).image;
  // JPEG is lossy, hence 254 instead of 255. Had the alpha simply been dropped, the pixels would
  // be black.
  for (std::uint8_t v : page.pixels) ASSERT_GE(v, 254);
}

TEST(Pdf, FailuresWriteNothingAndExistingFilesFollowTheMode) {
  TempDir dir;
  const std::string out = dir / "out.pdf";
  try {
    pdf::images_to_pdf({}, out, 88, IfExists::Replace);
    // FAIL() returns from the test rather than throwing, so the handler below cannot swallow it.
    FAIL();
  } catch (const ImageError& e) {
    EXPECT_STREQ(e.what(), "no images to combine");
  }
  try {
    // The first image is readable, so the failure comes with part of the input already good; still
    // no output may appear.
    pdf::images_to_pdf({image_file(dir, "a.png", 8, 8), dir / "missing.png"}, out, 88,
                       IfExists::Replace);
    FAIL();
  } catch (const ImageError& e) {
    EXPECT_EQ(std::string(e.what()), "could not read " + (dir / "missing.png") +
                                         ": No such file or directory (os error 2)");
  }
  EXPECT_FALSE(testing::exists(out));

  samples::write_file(out, {'o', 'l', 'd'});
  // Uses the a.png left by the failed attempt above, so only the existing output can be the reason
  // for the refusal.
  EXPECT_THROW(pdf::images_to_pdf({dir / "a.png"}, out, 88, IfExists::Fail), ImageError);
  EXPECT_EQ(read_text(out), "old");
  pdf::images_to_pdf({dir / "a.png"}, out, 88, IfExists::Replace);
  EXPECT_EQ(read_text(out).substr(0, 8), "%PDF-1.4");
}

}  // namespace
}  // namespace image_tools
