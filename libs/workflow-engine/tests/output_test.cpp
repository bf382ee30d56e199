/*
 * Checks how the output target of a droplet is read from JSON and written back. A target is a kind
 * plus, for a folder, a path, given as an object with "type" and "path" or as an array of two. The
 * table holds accepted forms first and refused ones after the blank line, and the last test sends
 * difficult paths through a write and a read.
 */
#include "workflow_engine/output.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace workflow_engine {
namespace {

namespace json = foundation::json;
using testing::Case;

const auto write = testing::json_of<OutputTarget>;

// The expected result for each accepted spelling of this kind. A null path is allowed on input but
// not written back.
constexpr const char* next = R"({"type":"nextToInput"})";

TEST(OutputTargetJson, ReadsEveryFormAndRefusesWithTheReadersMessages) {
  // The kind decides what "path" may be: nextToInput takes null or no path at all, a folder needs
  // a string, which may be empty. Arrays are stricter. They need both elements even for
  // nextToInput, so ["nextToInput"] fails with length 1, and the kind must be a plain string
  // there, while an object also takes {"folder":null}. A repeated member is refused even if both
  // values are equal.
  const std::vector<Case> cases = {
      {R"({"type":"nextToInput"})", next},
      {R"({"type":"folder","path":"/Users/me/Out"})",
       R"({"type":"folder","path":"/Users/me/Out"})"},
      // "path" before "type" is held until the kind is known; written back with the tag first.
      {R"({"path":"/o","type":"folder"})", R"({"type":"folder","path":"/o"})"},
      {R"({"type":"nextToInput","path":null})", next},
      {R"({"path":null,"type":"nextToInput"})", next},
      {R"({"type":"folder","path":""})", R"({"type":"folder","path":""})"},
      {R"({"type":"folder","path":"/o","note":[1,{"x":2}]})", R"({"type":"folder","path":"/o"})"},
      {R"({"type":{"folder":null},"path":"/o"})", R"({"type":"folder","path":"/o"})"},
      {R"({"type":{"nextToInput":null}})", next},
      {R"(["folder","/o"])", R"({"type":"folder","path":"/o"})"},
      {R"(["nextToInput",null])", next},

      {R"({"type":"nextToInput","path":"/o"})",
       R"(invalid type: string "/o", expected unit variant OutputTarget::NextToInput)"},
      {R"({"path":"/o","type":"nextToInput"})",
       R"(invalid type: string "/o", expected unit variant OutputTarget::NextToInput)"},
      {R"({"type":"folder"})", "missing field `path`"},
      {R"({"type":"folder","path":null})", "invalid type: null, expected a string"},
      {R"({"type":"folder","path":7})", "invalid type: integer `7`, expected a string"},
      {"{}", "missing field `type`"},
      {R"({"path":"/o"})", "missing field `type`"},
      {R"({"type":"Folder","path":"/o"})",
       "unknown variant `Folder`, expected `nextToInput` or `folder`"},
      {R"({"type":"folder","type":"folder","path":"/o"})", "duplicate field `type`"},
      {R"({"type":"folder","path":"/a","path":"/b"})", "duplicate field `path`"},
      {R"({"path":"/a","path":"/b","type":"folder"})", "duplicate field `path`"},
      // A fault in the tag is found before one in a held "path".
      {R"({"path":5,"type":"Folder"})",
       "unknown variant `Folder`, expected `nextToInput` or `folder`"},
      {R"({"type":{"folder":"/o"}})", R"(invalid type: string "/o", expected unit)"},
      {R"({"type":{}})", "invalid value: map, expected map with a single key"},
      {R"({"type":{"folder":null,"nextToInput":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"type":3})", "invalid type: integer `3`, expected string or map"},
      {R"("nextToInput")",
       R"(invalid type: string "nextToInput", expected adjacently tagged enum OutputTarget)"},
      {"null", "invalid type: null, expected adjacently tagged enum OutputTarget"},
      {"[]", "invalid length 0, expected adjacently tagged enum OutputTarget"},
      {R"(["nextToInput"])", "invalid length 1, expected adjacently tagged enum OutputTarget"},
      {R"([{"folder":null},"/o"])", "invalid type: map, expected variant identifier"},
      {R"(["Folder","/o"])", "unknown variant `Folder`, expected `nextToInput` or `folder`"},
      {R"(["folder",null])", "invalid type: null, expected a string"},
      {R"(["folder","/o",1])", "invalid length 3, expected fewer elements in array"},
  };
  testing::expect_cases<OutputTarget>(cases, parse_output_target, read_output_target, write);
}

TEST(OutputTargetJson, PathSurvivesAWriteAndARead) {
  // Covers a bare "~", characters that need escapes, text beyond ASCII and 0x7f. The path is
  // stored as given, so "~" must come back unexpanded.
  for (const std::string path : {"~", "a\"b\\c\nd\te\x01", "/Users/Jürgen/出力 ✓", "\x7f"}) {
    OutputTarget t = OutputTarget::folder(path);
    // The path is added to the failure message, since otherwise it would not be clear which round
    // of the loop failed.
    EXPECT_EQ(parse_output_target(write(t)), t) << path;
  }
  EXPECT_EQ(write(OutputTarget::folder("a\"\\\n\x01")),
            R"({"type":"folder","path":"a\"\\\n\u0001"})");
}

}  // namespace
}  // namespace workflow_engine
