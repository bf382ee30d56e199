#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>

#include "capture/storage_watch.hpp"
#include "capture_fixture.hpp"
#include "image_tools/error.hpp"

namespace vorlix {
namespace {

using test_support::CaptureHarness;

// A full disk is told by the error number an image write carries, never by the words of the
// message, which a translated locale changes. The test's file system has room, so only the
// error itself can make a failure count as a full disk.
TEST(StorageWatchTest, AnImageWriteCountsAsAFullDiskByItsErrorNumber) {
  struct Case {
    std::string name;
    std::exception_ptr error;
    bool full;
  };
  const Case cases[] = {
      {"image write ENOSPC",
       std::make_exception_ptr(image_tools::ImageError::write("/data/images/a.png", ENOSPC)), true},
      {"image write EACCES",
       std::make_exception_ptr(image_tools::ImageError::write("/data/images/a.png", EACCES)),
       false},
      {"the words alone",
       std::make_exception_ptr(
           std::runtime_error(std::string("could not write: ") + std::strerror(ENOSPC))),
       false},
  };
  for (const Case& c : cases) {
    CaptureHarness h;
    capture::DiagnosticLimiter log(h.fake.clock);
    capture::StorageWatch watch(*h.state, h.shell, log);
    try {
      std::rethrow_exception(c.error);
    } catch (const std::exception& e) {
      EXPECT_EQ(watch.failed(e), c.full) << c.name;
    }
    EXPECT_EQ(h.state->storage_full.load(), c.full) << c.name;
  }
}

}  // namespace
}  // namespace vorlix
