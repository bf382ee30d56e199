// Telling clipboard owners apart when the X server hands a gone client's window ids to the next.
#include "x11/owner_track.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace platform_integration::x11 {
namespace {

constexpr unsigned long kSelf = 0x400001;
constexpr unsigned long kOld = 0x600001;
constexpr unsigned long kOther = 0x800001;

// Each step: "known W" (a notice, or the owner found at the start), "destroyed W", or "named W"
// (the server's answer at a check), whose answer is recorded as "change" or "same".
struct Step {
  std::string what;
  unsigned long window;
};

std::vector<std::string> replay(const std::vector<Step>& steps) {
  OwnerTrack track(kSelf);
  std::vector<std::string> out;
  for (const Step& s : steps) {
    if (s.what == "known") track.known(s.window);
    if (s.what == "destroyed") track.destroyed(s.window);
    if (s.what == "named") out.push_back(track.named(s.window) ? "change" : "same");
  }
  return out;
}

TEST(OwnerTrackTest, AnOwnerNoNoticeToldOfIsAChangeWhateverItsId) {
  struct Case {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"the owner found at the start goes and the next client takes its id without a notice",
       {{"known", kOld}, {"destroyed", kOld}, {"named", kOld}, {"named", kOld}},
       {"change", "same"}},
      {"the owner found at the start still owns", {{"known", kOld}, {"named", kOld}}, {"same"}},
      {"a notice told of the owner",
       {{"known", kOld}, {"known", kOther}, {"named", kOther}},
       {"same"}},
      {"another owner without a notice", {{"known", kOld}, {"named", kOther}}, {"change"}},
      {"a window that was not the owner is destroyed",
       {{"known", kOld}, {"destroyed", kOther}, {"named", kOld}},
       {"same"}},
      {"the clipboard emptied", {{"known", kOld}, {"destroyed", kOld}, {"named", 0}}, {"same"}},
      {"our own publish", {{"known", kOld}, {"destroyed", kOld}, {"named", kSelf}}, {"same"}},
  };
  for (const Case& c : cases) EXPECT_EQ(replay(c.steps), c.expected) << c.name;
}

TEST(OwnerTrackTest, TheOwnerKnownIsWatchedUnlessItIsOurs) {
  OwnerTrack track(kSelf);
  EXPECT_EQ(track.watched(), 0u);
  track.known(kOld);
  EXPECT_EQ(track.watched(), kOld);
  track.known(kSelf);
  EXPECT_EQ(track.watched(), 0u);
  track.named(kOther);
  EXPECT_EQ(track.watched(), kOther);
  track.destroyed(kOther);
  EXPECT_EQ(track.watched(), 0u);
}

}  // namespace
}  // namespace platform_integration::x11
