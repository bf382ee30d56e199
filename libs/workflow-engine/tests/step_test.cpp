/*
 * Checks how a Step is read from JSON, written back and described to the user. The JSON tests hand
 * tables of input and expected text to expect_cases, which sends each input through the reader of
 * raw text and the reader of a parsed value, so the two must agree on result and message. Input
 * that reads is compared in its written form, which makes the expected column the one canonical
 * spelling. Step lists go the same way through their own pair of readers. The label test builds
 * its steps directly and uses no JSON.
 */
#include "workflow_engine/step.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace workflow_engine {
namespace {

namespace json = foundation::json;
using testing::Case;

const auto write = testing::json_of<Step>;
// A vector has begin(), so json_of takes its array branch here and writes the steps one by one
// between begin_array and end_array.
const auto write_list = testing::json_of<std::vector<Step>>;

// Object members may come in any order but are written in a fixed one, with the tag first. In the
// array form the values after the tag go by position, so ["resize",1,2] gives maxWidth 1 and
// maxHeight 2. Unknown members are skipped and names are case-sensitive: "Pattern":1 neither
// clashes with "pattern" nor fails for its type.
TEST(StepJson, ReadsEachKindFromObjectAndArrayForms) {
  // The readers check only that a number fits its type. Quality 255 and 65535 degrees read,
  // although validate refuses both. A missing targetKb becomes null and is written out as such. A
  // format may be a string or a map with one key holding null or {}, and either way it is written
  // as a string.
  const std::vector<Case> cases = {
      {R"({"type":"resize","maxWidth":1920,"maxHeight":0})",
       R"({"type":"resize","maxWidth":1920,"maxHeight":0})"},
      {R"({"maxHeight":2,"maxWidth":1,"type":"resize"})",
       R"({"type":"resize","maxWidth":1,"maxHeight":2})"},
      {R"(["resize",1,2])", R"({"type":"resize","maxWidth":1,"maxHeight":2})"},
      {R"({"type":"convert","format":"webp"})", R"({"type":"convert","format":"webp"})"},
      {R"({"type":"convert","format":{"webp":null}})", R"({"type":"convert","format":"webp"})"},
      {R"({"type":"convert","format":{"png":{}}})", R"({"type":"convert","format":"png"})"},
      {R"({"type":"compress","quality":80})",
       R"({"type":"compress","quality":80,"targetKb":null})"},
      {R"({"type":"compress","quality":80,"targetKb":null})",
       R"({"type":"compress","quality":80,"targetKb":null})"},
      {R"({"type":"compress","quality":255,"targetKb":4294967295})",
       R"({"type":"compress","quality":255,"targetKb":4294967295})"},
      {R"(["compress",80,null])", R"({"type":"compress","quality":80,"targetKb":null})"},
      {R"(["compress",80,400])", R"({"type":"compress","quality":80,"targetKb":400})"},
      {R"({"type":"rotate","degrees":65535})", R"({"type":"rotate","degrees":65535})"},
      {R"({"type":"rotate","degrees":-0})", R"({"type":"rotate","degrees":0})"},
      {R"({"type":"rename","pattern":"{date}-{n:3}","note":"x","Pattern":1})",
       R"({"type":"rename","pattern":"{date}-{n:3}"})"},
      {R"(["cleanText","text.clean"])", R"({"type":"cleanText","action":"text.clean"})"},
      {R"({"name":"Archive","type":"zip"})", R"({"type":"zip","name":"Archive"})"},
      {R"({"type":"pdf","name":""})", R"({"type":"pdf","name":""})"},
  };
  // The type argument must be spelled out, because T cannot be deduced from a plain function
  // passed where a std::function is expected.
  testing::expect_cases<Step>(cases, parse_step, read_step, write);
}

// A row here needs well-formed JSON, since expect_cases calls json::parse outside its try blocks.
// The rows with a repeated member also require the parsed value to keep both copies, or its reader
// could not report the duplicate.
TEST(StepJson, RefusesWithTheReadersMessages) {
  // A whole number out of range is an invalid value (256 for u8), while a number with a fraction
  // or exponent is an invalid type, so 8e1 is refused as 80.0 though it equals 80. Array lengths
  // leave out the tag: ["resize",1] has length 1. Too short and too long arrays get different
  // messages, and targetKb, optional in an object, must be present in an array: ["compress",80] is
  // refused.
  const std::vector<Case> cases = {
      {R"("resize")", R"(invalid type: string "resize", expected internally tagged enum Step)"},
      {"null", "invalid type: null, expected internally tagged enum Step"},
      {R"({"maxWidth":1,"maxHeight":2})", "missing field `type`"},
      {"[]", "missing field `type`"},
      {R"({"type":"resize","type":"resize","maxWidth":1,"maxHeight":2})", "duplicate field `type`"},
      {R"({"type":"Resize","maxWidth":1,"maxHeight":2})",
       "unknown variant `Resize`, expected one of `resize`, `convert`, `compress`, `rotate`, "
       "`rename`, `cleanText`, `zip`, `pdf`"},
      {R"({"type":1})", "invalid type: integer `1`, expected variant identifier"},
      // The tag is judged before the members, wherever it stands.
      {R"({"quality":"x","type":"nope"})",
       "unknown variant `nope`, expected one of `resize`, `convert`, `compress`, `rotate`, "
       "`rename`, `cleanText`, `zip`, `pdf`"},
      {R"({"type":"resize","maxWidth":1})", "missing field `maxHeight`"},
      {R"({"type":"compress"})", "missing field `quality`"},
      {R"({"type":"compress","quality":1,"quality":2})", "duplicate field `quality`"},
      {R"({"type":"compress","quality":256})", "invalid value: integer `256`, expected u8"},
      {R"({"type":"compress","quality":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"type":"compress","quality":80.0})", "invalid type: floating point `80.0`, expected u8"},
      {R"({"type":"compress","quality":8e1})", "invalid type: floating point `80.0`, expected u8"},
      {R"({"type":"compress","quality":"80"})", R"(invalid type: string "80", expected u8)"},
      {R"({"type":"compress","quality":80,"targetKb":-5})",
       "invalid value: integer `-5`, expected u32"},
      {R"({"type":"resize","maxWidth":4294967296,"maxHeight":1})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"type":"rotate","degrees":65536})", "invalid value: integer `65536`, expected u16"},
      {R"({"type":"rotate","degrees":-90})", "invalid value: integer `-90`, expected u16"},
      {R"({"type":"rotate","degrees":90.5})", "invalid type: floating point `90.5`, expected u16"},
      {R"({"type":"rotate","degrees":true})", "invalid type: boolean `true`, expected u16"},
      {R"({"type":"convert","format":"jpg"})",
       "unknown variant `jpg`, expected one of `keep`, `png`, `jpeg`, `webp`"},
      {R"({"type":"convert","format":{"jpg":null}})",
       "unknown variant `jpg`, expected one of `keep`, `png`, `jpeg`, `webp`"},
      {R"({"type":"convert","format":{}})", "invalid value: map, expected map with a single key"},
      {R"({"type":"convert","format":{"png":null,"webp":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"type":"convert","format":{"png":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"type":"convert","format":2})", "invalid type: integer `2`, expected string or map"},
      {R"({"type":"rename","pattern":null})", "invalid type: null, expected a string"},
      {R"(["resize",1])", "invalid length 1, expected struct variant Step::Resize with 2 elements"},
      {R"(["convert"])", "invalid length 0, expected struct variant Step::Convert with 1 element"},
      {R"(["compress",80])",
       "invalid length 1, expected struct variant Step::Compress with 2 elements"},
      {R"(["zip"])", "invalid length 0, expected struct variant Step::Zip with 1 element"},
      {R"(["pdf","a","b"])", "invalid length 2, expected 1 element in sequence"},
      {R"(["resize",1,2,3])", "invalid length 3, expected 2 elements in sequence"},
  };
  testing::expect_cases<Step>(cases, parse_step, read_step, write);
}

// One bad step makes the whole list throw; the good steps before it are not returned. The message
// is the bare one of the failing step, with no index. A single step object is not taken as a list
// of one.
TEST(StepJson, AListFailsAsAWhole) {
  const std::vector<Case> cases = {
      {"[]", "[]"},
      {R"([{"type":"zip","name":"A"},["rotate",90]])",
       R"([{"type":"zip","name":"A"},{"type":"rotate","degrees":90}])"},
      {R"([{"type":"zip","name":"A"},{"type":"zip"}])", "missing field `name`"},
      {R"({"type":"zip","name":"A"})", "invalid type: map, expected a sequence"},
  };
  testing::expect_cases<std::vector<Step>>(cases, parse_steps, read_steps, write_list);
}

// label() describes a step without validating it: a height of 0 is printed as it stands, and an
// unknown text action becomes "?" instead of an error. Keep shares its text with png, jpeg is
// shown as JPG, and a compress step has a separate wording when a target size is set.
TEST(StepLabel, DescribesEachKind) {
  using image_tools::OutFormat;
  const std::vector<std::pair<Step, std::string>> cases = {
      {{Step::Resize{1920, 0}}, "Resize to max 1920×0"},
      {{Step::Convert{OutFormat::keep}}, "Convert to PNG"},
      {{Step::Convert{OutFormat::png}}, "Convert to PNG"},
      {{Step::Convert{OutFormat::jpeg}}, "Convert to JPG"},
      {{Step::Convert{OutFormat::webp}}, "Convert to WEBP"},
      {{Step::Compress{80, 400}}, "Compress (quality ≤ 80, target 400 KB)"},
      {{Step::Compress{72, std::nullopt}}, "Compress (quality 72)"},
      {{Step::Rotate{270}}, "Rotate 270°"},
      {{Step::Rename{" {date}-{n:3}"}}, "Rename to “ {date}-{n:3}”"},
      {{Step::CleanText{"text.clean"}}, "Text: Clean Text"},
      {{Step::CleanText{"text.nope"}}, "Text: ?"},
      {{Step::Zip{"Archive"}}, "Pack into Archive.zip"},
      {{Step::Pdf{"Images"}}, "Combine into Images.pdf"},
  };
  // No trace is added per row; on failure EXPECT_EQ prints both texts, and the expected one
  // identifies the row, except for the two that share "Convert to PNG".
  for (const auto& [step, label] : cases) EXPECT_EQ(step.label(), label);
}

}  // namespace
}  // namespace workflow_engine
