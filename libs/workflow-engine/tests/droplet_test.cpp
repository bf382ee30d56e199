/*
 * Checks the JSON form of droplets: which texts are read, the exact message for those that are
 * refused, and the text a droplet is written back as. The case tables pair an input with one
 * expected text, which is either the rewritten JSON or the error message. Each table goes to
 * expect_cases together with a parse function, a read function and a writer. One canonical droplet
 * serves as input, as expected output and as the base from which faulty inputs are cut, so a
 * change to it reaches several tests.
 */
#include "workflow_engine/droplet.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace workflow_engine {
namespace {

namespace json = foundation::json;
using testing::Case;

// Gives expect_cases a function with one fixed signature. The bare name to_json would not say
// which form is meant, as it takes a single droplet here and a list below.
std::string write(const Droplet& d) {
  return to_json(d);
}
std::string write_list(const std::vector<Droplet>& ds) {
  return to_json(ds);
}
// Accepts goes through a Writer of its own: write_json appends to it, and take() hands over the
// finished text.
std::string write_accepts(const Accepts& a) {
  json::Writer w;
  write_json(w, a);
  return w.take();
}

// Member order and spacing are exactly what the writer produces. Other spellings of the same
// droplet are compared with this text character by character.
constexpr const char* canonical =
    R"({"id":"d1","name":"N","icon":"i","description":"D","accepts":"text",)"
    R"("steps":[{"type":"cleanText","action":"text.clean"}],"output":{"type":"nextToInput"},)"
    R"("builtin":false})";

// The array form is positional: eight elements in declaration order, with a step or output as a
// pair of kind and content, so ["cleanText","text.clean"] equals the object with "type" and
// "action". The last case shows that reading does not judge contents: empty texts and an empty
// step list pass, and "~" stays as written.
TEST(DropletJson, ReadsObjectAndArrayForms) {
  const std::vector<Case> cases = {
      {canonical, canonical},
      // Members in reverse order, an unknown member, "accepts" as a one-member object.
      {R"({"builtin":false,"output":{"type":"nextToInput"},)"
       R"("steps":[{"action":"text.clean","type":"cleanText"}],"color":"red",)"
       R"("accepts":{"text":null},"description":"D","icon":"i","name":"N","id":"d1"})",
       canonical},
      {R"(["d1","N","i","D","text",[["cleanText","text.clean"]],["nextToInput",null],false])",
       canonical},
      {R"({"id":"","name":"","icon":"","description":"","accepts":"any","steps":[],)"
       R"("output":{"type":"folder","path":"~"},"builtin":true})",
       R"({"id":"","name":"","icon":"","description":"","accepts":"any","steps":[],)"
       R"("output":{"type":"folder","path":"~"},"builtin":true})"},
  };
  testing::expect_cases<Droplet>(cases, parse_droplet, read_droplet, write);
}

TEST(DropletJson, RefusesWithTheReadersMessages) {
  auto without = [](std::string_view member) {
    // Cutting the member out of the parsed canonical text leaves a droplet whose only fault is
    // that one gap, and keeps these cases in step with any change to canonical.
    json::Value v = json::parse(canonical);
    std::erase_if(v.members.vector(), [&](const json::Member& m) { return m.first == member; });
    return json::write(v);
  };
  // Type faults are reported as a member is read, missing members only once the object has ended.
  // So {"builtin":1} complains about the integer although seven other members are absent. Arrays
  // work alike: seven elements stop short of the last one and give "invalid length 7", while a
  // ninth is noticed after all eight were read and has its own wording.
  const std::vector<Case> cases = {
      {without("builtin"), "missing field `builtin`"},
      {without("icon"), "missing field `icon`"},
      {without("description"), "missing field `description`"},
      {without("output"), "missing field `output`"},
      // The first missing member in declaration order is named.
      {R"({"builtin":true})", "missing field `id`"},
      {R"({"id":"a","id":"b"})", "duplicate field `id`"},
      // Members are judged in the order they stand: a bad one before a later duplicate.
      {R"({"name":5,"id":"a","id":"b"})", "invalid type: integer `5`, expected a string"},
      {R"({"builtin":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"builtin":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"accepts":"Text"})", "unknown variant `Text`, expected one of `images`, `text`, `any`"},
      {R"({"accepts":{"text":null,"any":null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"accepts":{"text":{}}})", "invalid type: map, expected unit"},
      {R"({"accepts":{"text":1}})", "invalid type: integer `1`, expected unit"},
      {R"({"accepts":2})", "invalid type: integer `2`, expected string or map"},
      {R"({"steps":{}})", "invalid type: map, expected a sequence"},
      {R"({"steps":[{"type":"zip"}]})", "missing field `name`"},
      {R"({"output":"nextToInput"})",
       R"(invalid type: string "nextToInput", expected adjacently tagged enum OutputTarget)"},
      {R"("d1")", R"(invalid type: string "d1", expected struct Droplet)"},
      {"null", "invalid type: null, expected struct Droplet"},
      {R"(["d1","N","i","D","text",[],{"type":"nextToInput"}])",
       "invalid length 7, expected struct Droplet with 8 elements"},
      {"[]", "invalid length 0, expected struct Droplet with 8 elements"},
      {R"(["d1","N","i","D","text",[],{"type":"nextToInput"},false,null])",
       "invalid length 9, expected fewer elements in array"},
      // An element's fault comes before the array's length.
      {R"(["d1",2])", "invalid type: integer `2`, expected a string"},
  };
  testing::expect_cases<Droplet>(cases, parse_droplet, read_droplet, write);
}

// The object form needs exactly one member with a null value, and it is written back as the plain
// name: {"any":null} becomes "any". Names are matched with their case, so "Any" is refused.
TEST(DropletJson, AcceptsIsANameOrAOneMemberObject) {
  const std::vector<Case> cases = {
      {R"("images")", R"("images")"},
      {R"({"any":null})", R"("any")"},
      {R"("")", "unknown variant ``, expected one of `images`, `text`, `any`"},
      {R"({"Any":null})", "unknown variant `Any`, expected one of `images`, `text`, `any`"},
      {"{}", "invalid value: map, expected map with a single key"},
      {"[]", "invalid type: sequence, expected string or map"},
  };
  testing::expect_cases<Accepts>(cases, parse_accepts, read_accepts, write_accepts);
}

TEST(DropletJson, AListFailsAsAWhole) {
  std::string bad = canonical;
  // Erasing from this position drops everything to the end of the text, closing brace included,
  // which is why a brace is added back. It relies on "builtin" being the last member. Were the
  // text not found, erase would throw on npos, so a changed canonical cannot go unnoticed here.
  bad.erase(bad.find(R"(,"builtin":false)"));
  bad += "}";
  // The faulty droplet stands between two good ones, so the result must be its error alone and not
  // a shortened list.
  const std::vector<Case> cases = {
      {"[]", "[]"},
      {std::string("[") + canonical + "," + canonical + "]",
       std::string("[") + canonical + "," + canonical + "]"},
      {std::string("[") + canonical + "," + bad + "," + canonical + "]", "missing field `builtin`"},
      {canonical, "invalid type: map, expected a sequence"},
  };
  testing::expect_cases<std::vector<Droplet>>(cases, parse_droplets, read_droplets, write_list);
  EXPECT_EQ(to_json(std::vector<Droplet>{}), "[]");
}

TEST(DropletJson, AwkwardTextsSurviveAWriteAndARead) {
  const std::string awkward = "say \"hi\" \\ path\n\ttab \x01\x1f\x7f Grüße 🚀";
  Droplet d;
  d.id = "~";
  d.name = awkward;
  d.icon = "";
  d.description = "line one\r\nline two";
  d.accepts = Accepts::Images;
  // The outer braces of each entry build the Step, the inner ones its kind. Zeros in Compress and
  // the bare "~" are there to show that such values come back unchanged.
  d.steps = {{Step::Rename{awkward}},
             {Step::Convert{image_tools::OutFormat::jpeg}},
             {Step::Compress{0, 0}},
             {Step::Zip{"~"}}};
  d.output = OutputTarget::folder(awkward);
  d.builtin = true;
  std::string written = to_json(d);
  // Line breaks inside texts must be written as escapes, so a written droplet stays on one line.
  EXPECT_EQ(written.find('\n'), std::string::npos);
  EXPECT_NE(written.find(R"(\"hi\" \\ path\n\ttab \u0001\u001f)"), std::string::npos) << written;
  Droplet back = parse_droplet(written);
  // Equal values show that nothing was lost on the way; the equal text below shows that a second
  // write changes nothing either.
  EXPECT_EQ(back, d);
  EXPECT_EQ(to_json(back), written);
}

}  // namespace
}  // namespace workflow_engine
