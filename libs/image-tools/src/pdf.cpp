// A minimal PDF 1.4 writer: catalog, page tree, then page, content stream and JPEG image per
// picture, a classic cross-reference table and the trailer. Every number is written with
// std::to_chars, so no locale can change a decimal point.
#include "image_tools/pdf.hpp"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "image_tools/decode.hpp"
#include "image_tools/encode.hpp"
#include "image_tools/error.hpp"
#include "text.hpp"

namespace image_tools::pdf {

namespace {

// Sizes in points, 1/72 inch: 210 mm × 72 / 25.4 gives 595.28 and 297 mm gives 841.89.
constexpr double kA4Short = 595.28;
constexpr double kA4Long = 841.89;
constexpr double kMargins = 56.0;  // both sides together

struct Picture {
  std::uint32_t width;
  std::uint32_t height;
  std::vector<std::uint8_t> jpeg;
};

// Fixed point with two decimals: 595.28, 28.00.
std::string fixed2(double v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

// Left-pads to the ten digits an xref offset must have: 15 becomes 0000000015. A longer number is
// returned unpadded, because the subtraction is skipped rather than allowed to wrap.
std::string padded10(std::uint64_t n) {
  std::string s = detail::decimal(n);
  return std::string(s.size() < 10 ? 10 - s.size() : 0, '0') + s;
}

class Document {
 public:
  Document() {
    // A byte array, so no terminating zero gets into the output. The four bytes above 127 in the
    // second comment line mark the file as binary for transfer tools. The header is 15 bytes long,
    // so the first object starts at offset 15.
    static constexpr std::uint8_t kHeader[] = {'%',  'P', 'D',  'F',  '-',  '1',  '.', '4',
                                               '\n', '%', 0xE2, 0xE3, 0xCF, 0xD3, '\n'};
    bytes_.assign(std::begin(kHeader), std::end(kHeader));
  }

  void append(std::string_view text) { bytes_.insert(bytes_.end(), text.begin(), text.end()); }
  void append(const std::vector<std::uint8_t>& data) {
    bytes_.insert(bytes_.end(), data.begin(), data.end());
  }

  // Starts object n (the next number); the caller appends the body, then end_object.
  void begin_object() {
    // The offset is stored before the number is written, so the new size of offsets_ is the
    // object's number: the first object is 1, and offsets_[k] belongs to object k + 1.
    offsets_.push_back(bytes_.size());
    append(detail::decimal(offsets_.size()) + " 0 obj\n");
  }
  void end_object() { append("\nendobj\n"); }

  void object(std::string_view body) {
    begin_object();
    append(body);
    end_object();
  }

  void finish() {
    // Taken before the table is appended, since startxref must give the byte where "xref" begins.
    // The count is one more than the objects, for the free entry 0 that heads the table. Root is
    // fixed at object 1, so the catalog has to be the first object added.
    const std::uint64_t xref = bytes_.size();
    const std::string count = detail::decimal(offsets_.size() + 1);
    append("xref\n0 " + count + "\n0000000000 65535 f \n");
    // A classic xref entry is exactly 20 bytes, which is why a space stands before the newline.
    for (std::uint64_t offset : offsets_) append(padded10(offset) + " 00000 n \n");
    append("trailer\n<< /Size " + count + " /Root 1 0 R >>\nstartxref\n" + detail::decimal(xref) +
           "\n%%EOF\n");
  }

  std::vector<std::uint8_t>& bytes() { return bytes_; }

 private:
  std::vector<std::uint8_t> bytes_;
  std::vector<std::uint64_t> offsets_;
};

}  // namespace

// Encodes all pictures before building the document and writes the file last, so a picture that
// fails to open or encode leaves no output behind. Returns the size of the PDF in bytes.
std::uint64_t images_to_pdf(const std::vector<std::string>& paths, const std::string& out_path,
                            std::uint8_t quality, IfExists if_exists) {
  if (paths.empty()) throw ImageError::other("no images to combine");
  std::vector<Picture> pictures;
  pictures.reserve(paths.size());
  for (const std::string& path : paths) {
    OpenedImage opened = open(path);
    Picture p{opened.image.width, opened.image.height,
              encode(opened.image, OutFormat::jpeg, quality)};
    opened.image = Image{};  // one decoded image at a time
    pictures.push_back(std::move(p));
  }

  Document doc;
  const std::size_t n = pictures.size();
  doc.object("<< /Type /Catalog /Pages 2 0 R >>");
  std::string kids;
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) kids += ' ';
    // Forward references: object 1 is the catalog, 2 the page tree, and picture i owns 3 + 3i
    // (page), 4 + 3i (content) and 5 + 3i (image). The loop below must add its objects in just
    // this order.
    kids += detail::decimal(3 + 3 * i) + " 0 R";
  }
  doc.object("<< /Type /Pages /Kids [" + kids + "] /Count " + detail::decimal(n) + " >>");

  for (std::size_t i = 0; i < n; ++i) {
    const Picture& p = pictures[i];
    const bool landscape = p.width > p.height;
    const double w = landscape ? kA4Long : kA4Short;
    const double h = landscape ? kA4Short : kA4Long;
    // The cap of 1.0 keeps small pictures at one point per pixel instead of enlarging them. For
    // 4000 × 3000 on a landscape page the height decides: 539.28 / 3000 = 0.17976, so it is drawn
    // 719.04 × 539.28 at x 61.43, y 28.00.
    const double s = std::min({(w - kMargins) / p.width, (h - kMargins) / p.height, 1.0});
    const double dw = s * p.width;
    const double dh = s * p.height;
    const double x = (w - dw) * 0.5;
    const double y = (h - dh) * 0.5;
    const std::string index = detail::decimal(i);

    doc.object("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 " + fixed2(w) + " " + fixed2(h) +
               "] /Contents " + detail::decimal(4 + 3 * i) + " 0 R /Resources << /XObject << /Im" +
               index + " " + detail::decimal(5 + 3 * i) + " 0 R >> >> >>");

    // An image is painted into the unit square, so the matrix scales that square to dw × dh and
    // moves its lower left corner to (x, y). q and Q keep the change to this drawing.
    const std::string content = "q " + fixed2(dw) + " 0 0 " + fixed2(dh) + " " + fixed2(x) + " " +
                                fixed2(y) + " cm /Im" + index + " Do Q";
    doc.object("<< /Length " + detail::decimal(content.size()) + " >>\nstream\n" + content +
               "\nendstream");

    doc.begin_object();
    // Length counts the JPEG bytes alone; the newlines after "stream" and before "endstream" are
    // not part of it.
    doc.append("<< /Type /XObject /Subtype /Image /Width " + detail::decimal(p.width) +
               " /Height " + detail::decimal(p.height) +
               " /ColorSpace /DeviceRGB /BitsPerComponent 8 /Filter /DCTDecode /Length " +
               detail::decimal(p.jpeg.size()) + " >>\nstream\n");
    doc.append(p.jpeg);
    doc.append("\nendstream");
    doc.end_object();
  }
  doc.finish();

  write_atomic(out_path, doc.bytes(), {if_exists, false});
  return doc.bytes().size();
}

}  // namespace image_tools::pdf
