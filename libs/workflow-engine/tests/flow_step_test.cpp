/*
 * Checks how workflow steps are read from JSON, written back and described in a label. A step is
 * accepted as an object with a "type" member or as an array that starts with the kind, and both
 * are written back as an object with every member present. The tables pair an input with the
 * rewritten text or the error message and go to expect_cases with the matching parse, read and
 * write functions. The label test needs no JSON and builds its steps directly.
 */
#include "workflow_engine/flow_step.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace workflow_engine::flow {
namespace {

namespace json = foundation::json;
using image_tools::OutFormat;
using testing::Case;

// Picks the json_of instance for a single step, so it can be handed to expect_cases as the writer;
// the next line does the same for lists.
const auto write = testing::json_of<FlowStep>;
const auto write_list = testing::json_of<std::vector<FlowStep>>;

// What an image step becomes when only its kind is given. Zero is the default for both sizes, and
// null, not 0, is the default for the target size.
constexpr const char* default_image =
    R"({"type":"image","source":"previous","maxWidth":0,"maxHeight":0,"format":"keep",)"
    R"("quality":85,"targetKb":null,"suffix":""})";

TEST(FlowStepJson, ReadsEachKindWithItsDefaults) {
  // Unknown members are ignored, and names are matched with their case, so "Quality" leaves
  // quality at 85. In an array the source follows the kind and then come the members in order:
  // ["image","input",800] sets the width and defaults the rest. Only the range of the number type
  // is checked, so a quality of 255 and a width of 4294967295 pass. A targetKb of 0 is kept apart
  // from null.
  const std::vector<Case> cases = {
      {R"({"type":"image"})", default_image},
      {R"(["image"])", default_image},
      {R"({"type":"image","targetKb":null,"name":"x","Quality":1})", default_image},
      {R"({"suffix":"-s","quality":255,"format":{"webp":{}},"maxWidth":4294967295,)"
       R"("source":{"input":null},"targetKb":0,"maxHeight":1,"type":"image"})",
       R"({"type":"image","source":"input","maxWidth":4294967295,"maxHeight":1,)"
       R"("format":"webp","quality":255,"targetKb":0,"suffix":"-s"})"},
      {R"(["image","all",1,2,"png",0,7,"x"])",
       R"({"type":"image","source":"all","maxWidth":1,"maxHeight":2,"format":"png",)"
       R"("quality":0,"targetKb":7,"suffix":"x"})"},
      {R"(["image","input",800])",
       R"({"type":"image","source":"input","maxWidth":800,"maxHeight":0,"format":"keep",)"
       R"("quality":85,"targetKb":null,"suffix":""})"},
      {R"({"name":"Attachments","type":"zip"})",
       R"({"type":"zip","source":"previous","name":"Attachments"})"},
      {R"(["zip","input","Archive"])", R"({"type":"zip","source":"input","name":"Archive"})"},
      {R"({"type":"pdf","name":"P","pattern":"x","level":9})",
       R"({"type":"pdf","source":"previous","name":"P"})"},
      {R"({"type":"rename","source":"all","pattern":"{date}"})",
       R"({"type":"rename","source":"all","pattern":"{date}"})"},
      {R"({"type":"cleanText","action":"text.clean"})",
       R"({"type":"cleanText","source":"previous","action":"text.clean"})"},
      {R"({"type":"copyTo","folder":"~"})",
       R"({"type":"copyTo","source":"previous","folder":"~"})"},
      {R"({"type":"shell","command":"ls {files}"})",
       R"({"type":"shell","source":"previous","command":"ls {files}","perFile":false})"},
      {R"(["shell","input","echo {file}",true])",
       R"({"type":"shell","source":"input","command":"echo {file}","perFile":true})"},
  };
  testing::expect_cases<FlowStep>(cases, parse_flow_step, read_flow_step, write);
}

TEST(FlowStepJson, RefusesWithTheReadersMessages) {
  // The list of kinds ends several messages, in this fixed order. A new kind changes it here and
  // in the list test below.
  const std::string kinds =
      "expected one of `image`, `pdf`, `zip`, `rename`, `cleanText`, `copyTo`, `shell`";
  // Lengths are counted after the kind. The source is element 0 and may be left out, the name is
  // element 1 and may not, so ["zip"] and ["zip","input"] both stop at length 1. For surplus
  // elements the number is the full count: ["zip","input","Archive",1] gives 3. Image members all
  // have defaults, so an image array can only be too long, never too short. Numbers must be whole
  // and in range: 256 and -1 are invalid values for a u8, while 80.0 is an invalid type.
  const std::vector<Case> cases = {
      {"7", "invalid type: integer `7`, expected internally tagged enum FlowStep"},
      {R"({"name":"Archive","source":"input"})", "missing field `type`"},
      {"[]", "missing field `type`"},
      {R"({"type":"zip","name":"A","type":"zip"})", "duplicate field `type`"},
      {R"({"type":"Image"})", "unknown variant `Image`, " + kinds},
      {R"({"type":null})", "invalid type: null, expected variant identifier"},
      // The tag is judged before the members, wherever it stands.
      {R"({"quality":-1,"type":"nope"})", "unknown variant `nope`, " + kinds},
      {R"({"type":"zip"})", "missing field `name`"},
      {R"({"type":"shell","perFile":true})", "missing field `command`"},
      {R"({"type":"copyTo","folder":"a","folder":"b"})", "duplicate field `folder`"},
      // The first faulty member in the object is the one reported.
      {R"({"type":"image","quality":256,"maxWidth":-1})",
       "invalid value: integer `256`, expected u8"},
      {R"({"type":"image","quality":-1})", "invalid value: integer `-1`, expected u8"},
      {R"({"type":"image","quality":80.0})", "invalid type: floating point `80.0`, expected u8"},
      {R"({"type":"image","quality":"80"})", R"(invalid type: string "80", expected u8)"},
      {R"({"type":"image","maxWidth":4294967296})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"type":"image","suffix":null})", "invalid type: null, expected a string"},
      {R"({"type":"shell","command":"x","perFile":"yes"})",
       R"(invalid type: string "yes", expected a boolean)"},
      {R"({"type":"zip","name":"A","source":"Input"})",
       "unknown variant `Input`, expected one of `previous`, `input`, `all`"},
      {R"({"type":"zip","name":"A","source":1})",
       "invalid type: integer `1`, expected string or map"},
      {R"({"type":"zip","name":"A","source":{}})",
       "invalid value: map, expected map with a single key"},
      {R"({"type":"zip","name":"A","source":{"input":"x"}})",
       R"(invalid type: string "x", expected unit)"},
      {R"({"type":"image","format":"jpg"})",
       "unknown variant `jpg`, expected one of `keep`, `png`, `jpeg`, `webp`"},
      {R"(["zip"])", "invalid length 1, expected struct variant FlowStep::Zip with 2 elements"},
      {R"(["zip","input"])",
       "invalid length 1, expected struct variant FlowStep::Zip with 2 elements"},
      {R"(["pdf"])", "invalid length 1, expected struct variant FlowStep::Pdf with 2 elements"},
      {R"(["rename"])",
       "invalid length 1, expected struct variant FlowStep::Rename with 2 elements"},
      {R"(["cleanText"])",
       "invalid length 1, expected struct variant FlowStep::CleanText with 2 elements"},
      {R"(["copyTo"])",
       "invalid length 1, expected struct variant FlowStep::CopyTo with 2 elements"},
      {R"(["shell","all"])",
       "invalid length 1, expected struct variant FlowStep::Shell with 3 elements"},
      {R"(["zip","input","Archive",1])", "invalid length 3, expected 2 elements in sequence"},
      {R"(["shell","all","x",false,1])", "invalid length 4, expected 3 elements in sequence"},
      {R"(["image","all",1,2,"png",0,7,"x",null])",
       "invalid length 8, expected 7 elements in sequence"},
  };
  testing::expect_cases<FlowStep>(cases, parse_flow_step, read_flow_step, write);
}

// One unknown kind in the middle refuses the whole list, even with good steps on both sides. The
// second case also shows that object and array forms may be mixed in one list.
TEST(FlowStepJson, AListFailsAsAWhole) {
  const std::vector<Case> cases = {
      {"[]", "[]"},
      {R"([{"type":"zip","name":"A"},["image"]])",
       std::string(R"([{"type":"zip","source":"previous","name":"A"},)") + default_image + "]"},
      {R"([{"type":"zip","name":"A"},{"type":"teleport"},{"type":"image"}])",
       "unknown variant `teleport`, expected one of `image`, `pdf`, `zip`, `rename`, "
       "`cleanText`, `copyTo`, `shell`"},
      {R"("zip")", R"(invalid type: string "zip", expected a sequence)"},
  };
  testing::expect_cases<std::vector<FlowStep>>(cases, parse_flow_steps, read_flow_steps,
                                               write_list);
}

TEST(FlowStepLabel, DescribesEachKind) {
  // For images the size appears as soon as one side is set, so 800 and 0 give "800×0", and the
  // format appears unless it is keep. Names are quoted with their blanks. A text action is shown
  // by its title, or "?" if the id is unknown. A command is cut at the first line feed, together
  // with a carriage return just before it, while a lone carriage return does not end the line. A
  // command that starts with a line break therefore leaves nothing after "Run: ".
  const std::vector<std::pair<FlowStep, std::string>> cases = {
      {{StepSource::Input, FlowStep::Image{1600, 1600, OutFormat::jpeg, 80, {}, "-small"}},
       "Image version max 1600×1600 as JPG"},
      {{StepSource::Input, FlowStep::Image{1920, 1920, OutFormat::webp, 80, {}, "-web"}},
       "Image version max 1920×1920 as WEBP"},
      {{StepSource::Previous, FlowStep::Image{800, 0, OutFormat::keep, 85, {}, ""}},
       "Image version max 800×0"},
      {{StepSource::Previous, FlowStep::Image{0, 0, OutFormat::png, 85, {}, ""}},
       "Image version as PNG"},
      {FlowStep{}, "Image version"},
      {{StepSource::Input, FlowStep::Pdf{" Preview "}}, "PDF “ Preview ”"},
      {{StepSource::Previous, FlowStep::Zip{"Attachments"}}, "ZIP “Attachments”"},
      {{StepSource::Previous, FlowStep::Rename{"{date}-{n:3}"}}, "Rename “{date}-{n:3}”"},
      {{StepSource::Previous, FlowStep::CleanText{"text.clean"}}, "Text: Clean Text"},
      {{StepSource::Previous, FlowStep::CleanText{"text.missing"}}, "Text: ?"},
      {{StepSource::Previous, FlowStep::CopyTo{"~/Out"}}, "Copy to ~/Out"},
      {{StepSource::Previous, FlowStep::Shell{"echo a\r\necho b", false}}, "Run: echo a"},
      {{StepSource::Previous, FlowStep::Shell{"echo a\rb", false}}, "Run: echo a\rb"},
      {{StepSource::Previous, FlowStep::Shell{"\nsecond", false}}, "Run: "},
      {{StepSource::Previous, FlowStep::Shell{"", false}}, "Run: "},
  };
  // These labels also reach the user of a run as the text of its progress messages, so a change in
  // wording shows up in the run tests as well.
  for (const auto& [step, label] : cases) EXPECT_EQ(step.label(), label);
}

}  // namespace
}  // namespace workflow_engine::flow
