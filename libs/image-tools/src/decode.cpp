/*
 * Works out an image's format, then either decodes the whole picture or reads just enough to tell
 * its size. open loads the file into memory and, like the public decode, ends in detail::decode
 * with the default limits; info instead gives read_facts a FileSource, which fetches bytes on
 * demand. Both routes choose the format alike: the leading bytes decide, and the name's extension
 * counts when they match no signature.
 */
#include "image_tools/decode.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "codec.hpp"
#include "foundation/paths.hpp"
#include "image_tools/error.hpp"
#include "text.hpp"

namespace image_tools {

namespace detail {

void check_size(const Limits& limits, std::uint64_t width, std::uint64_t height,
                std::uint64_t bytes_per_pixel, std::uint64_t extra_bytes) {
  if (width == 0 || height == 0) throw ImageError::decode("the image has no pixels");
  const std::uint64_t pixels = width * height;  // both below 2^32: no overflow
  if (width > 0xFFFFFFFFu || height > 0xFFFFFFFFu || pixels > limits.max_pixels) {
    throw ImageError::decode("the image is too large (" + decimal(width) + " \u00d7 " +
                             decimal(height) + " pixels; the limit is " +
                             decimal(limits.max_pixels) + " pixels)");
  }
  const std::uint64_t bytes = pixels * bytes_per_pixel + extra_bytes;
  if (bytes > limits.max_bytes) {
    // Rounded up to whole MiB, so that a refusal by a few bytes still shows more than the limit:
    // with a limit of 1 MiB, 1048577 bytes are reported as 2 MiB.
    throw ImageError::decode("the image is too large (decoding it takes " +
                             decimal((bytes + (1u << 20) - 1) >> 20) + " MiB; the limit is " +
                             decimal(limits.max_bytes >> 20) + " MiB)");
  }
}

std::size_t MemorySource::read_at(std::uint64_t offset, void* buffer, std::size_t n) const {
  // Testing the offset first keeps the subtraction below from wrapping and the cast from losing
  // bits. With 10 bytes held, a request for 4 at offset 8 gets 2.
  if (offset >= bytes_.size()) return 0;
  const std::size_t available = bytes_.size() - static_cast<std::size_t>(offset);
  const std::size_t count = n < available ? n : available;
  if (count == 0) return 0;
  std::memcpy(buffer, bytes_.data() + offset, count);
  return count;
}

OpenedImage decode(std::span<const std::uint8_t> bytes, std::string_view name,
                   const Limits& limits) {
  // A PNG named a.jpg is therefore decoded as PNG.
  std::optional<SourceFormat> format = sniff(bytes);
  if (!format) format = format_from_extension(name);
  if (!format) throw ImageError::decode("the image format could not be determined");
  switch (*format) {
    case SourceFormat::Png:
      return {decode_png(bytes, limits), format};
    case SourceFormat::Jpeg:
      return {decode_jpeg(bytes, limits), format};
    case SourceFormat::Gif:
      return {decode_gif(bytes, limits), format};
    case SourceFormat::Webp:
      return {decode_webp(bytes, limits), format};
    case SourceFormat::Tiff:
      return {decode_tiff(bytes, limits), format};
    case SourceFormat::Bmp:
      return {decode_bmp(bytes, limits), format};
  }
  throw ImageError::decode("the image format could not be determined");
}

Facts read_facts(const Source& source, std::string_view name) {
  // Sixteen bytes are enough for sniff, whose furthest test ends at byte 12 (WEBP at offset 8). A
  // shorter file gives a smaller n, which sniff accepts.
  std::uint8_t head[16] = {};
  const std::size_t n = source.read_at(0, head, sizeof head);
  std::optional<SourceFormat> format = sniff({head, n});
  if (!format) format = format_from_extension(name);
  if (!format) throw ImageError::decode("the image format could not be determined");
  const Header h = read_header(*format, source);
  // Orientations 5 to 8 swap the sides: an image stored as 4000 × 3000 with orientation 6 is
  // reported as 3000 × 4000.
  const bool turned = h.orientation >= 5;
  return {turned ? h.height : h.width, turned ? h.width : h.height, format};
}

}  // namespace detail

namespace {

// A file read with pread, for headers.
class FileSource final : public detail::Source {
 public:
  // Takes over fd, which the destructor closes; copying is deleted because a second owner would
  // close it again. The path is kept by reference for error messages, so the string must outlive
  // this object.
  FileSource(const std::string& path, int fd, std::uint64_t size)
      : path_(path), fd_(fd), size_(size) {}
  ~FileSource() override { ::close(fd_); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  std::uint64_t size() const override { return size_; }
  std::size_t read_at(std::uint64_t offset, void* buffer, std::size_t n) const override {
    std::size_t done = 0;
    auto* out = static_cast<std::uint8_t*>(buffer);
    // pread may deliver less than asked, so the loop goes on until n bytes are there or a return
    // of 0 marks the end of the file.
    while (done < n) {
      const ssize_t r = ::pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
      if (r < 0) {
        if (errno == EINTR) continue;
        throw ImageError::read(path_, errno);
      }
      if (r == 0) break;
      done += static_cast<std::size_t>(r);
    }
    return done;
  }

 private:
  const std::string& path_;
  int fd_;
  std::uint64_t size_;
};

int open_for_reading(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw ImageError::read(path, errno);
  return fd;
}

bool starts_with(std::span<const std::uint8_t> bytes, std::string_view magic, std::size_t at = 0) {
  // The length is tested first so that memcmp stays inside the buffer.
  return bytes.size() >= at + magic.size() &&
         std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

}  // namespace

std::optional<SourceFormat> sniff(std::span<const std::uint8_t> b) {
  using namespace std::string_view_literals;
  if (starts_with(b, "\x89PNG\r\n\x1a\n"sv)) return SourceFormat::Png;
  if (starts_with(b, "\xff\xd8\xff"sv)) return SourceFormat::Jpeg;
  if (starts_with(b, "GIF87a"sv) || starts_with(b, "GIF89a"sv)) return SourceFormat::Gif;
  if (starts_with(b, "RIFF"sv) && starts_with(b, "WEBP"sv, 8)) return SourceFormat::Webp;
  // The sv suffix keeps the NUL bytes in these signatures; a string_view made from a plain char
  // pointer would stop at the first one.
  if (starts_with(b, "II*\0"sv) || starts_with(b, "MM\0*"sv) || starts_with(b, "II+\0"sv) ||
      starts_with(b, "MM\0+"sv)) {
    return SourceFormat::Tiff;
  }
  if (starts_with(b, "BM"sv)) return SourceFormat::Bmp;
  return std::nullopt;
}

std::optional<SourceFormat> format_from_extension(std::string_view path) {
  std::optional<std::string> ext = foundation::paths::extension(path);
  if (!ext) return std::nullopt;
  std::string e = *ext;
  // Lowers ASCII letters by hand, independent of the locale: "JPG" becomes "jpg".
  for (char& c : e) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (e == "png") return SourceFormat::Png;
  if (e == "jpg" || e == "jpeg") return SourceFormat::Jpeg;
  if (e == "gif") return SourceFormat::Gif;
  if (e == "webp") return SourceFormat::Webp;
  if (e == "tif" || e == "tiff") return SourceFormat::Tiff;
  if (e == "bmp") return SourceFormat::Bmp;
  return std::nullopt;
}

OpenedImage open(const std::string& path) {
  const int fd = open_for_reading(path);
  std::vector<std::uint8_t> bytes;
  struct stat st {};
  // A starting size for input that is not a regular file, such as a pipe, whose length is not
  // known beforehand.
  std::size_t expected = 65536;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
    // A compressed file larger than any image we would accept decoded is not worth reading.
    if (static_cast<std::uint64_t>(st.st_size) > kMaxDecodedBytes) {
      ::close(fd);
      throw ImageError::decode("the file is too large to be an image we can open");
    }
    // For a 1000-byte file the buffer is 1001 bytes: the first read can take everything and the
    // next returns 0 without the buffer being doubled.
    expected = static_cast<std::size_t>(st.st_size) + 1;  // one more to see the end at once
  }
  bytes.resize(expected);
  std::size_t used = 0;
  for (;;) {
    // There must be room before each read: a read of 0 bytes returns 0, which would pass for the
    // end of the file.
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t r = ::read(fd, bytes.data() + used, bytes.size() - used);
    if (r < 0) {
      if (errno == EINTR) continue;
      // Saved before close, which may change errno.
      const int err = errno;
      ::close(fd);
      throw ImageError::read(path, err);
    }
    if (r == 0) break;
    used += static_cast<std::size_t>(r);
    // Checked again while reading, since a pipe has no size to test beforehand and a regular file
    // may have grown since fstat.
    if (used > kMaxDecodedBytes) {
      ::close(fd);
      throw ImageError::decode("the file is too large to be an image we can open");
    }
  }
  ::close(fd);
  // Cuts off the unused tail so that the decoder sees just the bytes read.
  bytes.resize(used);
  return detail::decode(bytes, path, detail::Limits{});
}

OpenedImage decode(std::span<const std::uint8_t> bytes, std::string_view name) {
  return detail::decode(bytes, name, detail::Limits{});
}

ImageInfo info(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) throw ImageError::read(path, errno);
  const int fd = open_for_reading(path);
  // From here the descriptor belongs to source, which closes it also when read_facts throws.
  FileSource source(path, fd, static_cast<std::uint64_t>(st.st_size));
  const detail::Facts facts = detail::read_facts(source, path);
  return {facts.width, facts.height, std::string(format_name(facts.format)),
          static_cast<std::uint64_t>(st.st_size)};
}

void write_json(foundation::json::Writer& w, const ImageInfo& info) {
  w.begin_object();
  w.key("width").unsigned_integer(info.width);
  w.key("height").unsigned_integer(info.height);
  w.key("format").string(info.format);
  w.key("bytes").unsigned_integer(info.bytes);
  w.end_object();
}

}  // namespace image_tools
