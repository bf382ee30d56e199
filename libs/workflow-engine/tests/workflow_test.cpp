/*
 * Checks the JSON form of a Workflow: what may be left out, what is refused, and that writing and
 * reading lose nothing. The table tests run each input through the text reader and the
 * parsed-value reader and compare the written result or the error message. Separate tests cover
 * text after the document and a full round trip. Reading checks only shape and types, so records
 * that validation would refuse are valid input here.
 */
#include "workflow_engine/workflow.hpp"

#include <gtest/gtest.h>

#include "test_support.hpp"

namespace workflow_engine::flow {
namespace {

namespace json = foundation::json;
using testing::Case;

// to_json serves both a single workflow and a list, and such a name cannot be converted to the
// std::function that expect_cases takes. This wrapper and the next each settle the argument type.
std::string write(const Workflow& wf) {
  return to_json(wf);
}
std::string write_list(const std::vector<Workflow>& wfs) {
  return to_json(wfs);
}

// The adjacent literals join into one string without spaces, which must match the writer's output
// byte for byte, member order included.
constexpr const char* default_workflow =
    R"({"id":"","name":"","icon":"workflow","description":"","steps":[],)"
    R"("output":{"type":"nextToInput"},"builtin":false,"prompt":null})";

// A default replaces only a member that is absent: an empty icon stays empty, and an empty prompt
// stays "" and does not become null. An array fills members in written order and may stop early,
// so ["wf-1","Named"] sets id and name and leaves the other six at their defaults. Image steps
// have defaults too, among them quality 85 and source previous.
TEST(WorkflowJson, EveryMemberHasADefault) {
  const std::vector<Case> cases = {
      {"{}", default_workflow},
      {"[]", default_workflow},
      {R"({"version":2})", default_workflow},
      {R"({"prompt":null})", default_workflow},
      // The shape the assistant is asked to answer in.
      {R"({"name":"Shrink","description":"Smaller","icon":"image",)"
       R"("steps":[{"type":"image","maxWidth":800}],"output":{"type":"nextToInput"}})",
       R"({"id":"","name":"Shrink","icon":"image","description":"Smaller",)"
       R"("steps":[{"type":"image","source":"previous","maxWidth":800,"maxHeight":0,)"
       R"("format":"keep","quality":85,"targetKb":null,"suffix":""}],)"
       R"("output":{"type":"nextToInput"},"builtin":false,"prompt":null})"},
      {R"({"name":"N","icon":""})",
       R"({"id":"","name":"N","icon":"","description":"","steps":[],)"
       R"("output":{"type":"nextToInput"},"builtin":false,"prompt":null})"},
      {R"({"prompt":""})", R"({"id":"","name":"","icon":"workflow","description":"","steps":[],)"
                           R"("output":{"type":"nextToInput"},"builtin":false,"prompt":""})"},
      {R"(["wf-1","Named"])",
       R"({"id":"wf-1","name":"Named","icon":"workflow","description":"","steps":[],)"
       R"("output":{"type":"nextToInput"},"builtin":false,"prompt":null})"},
      {R"(["a","b","c","d",[["zip","input","Z"]],["folder","/o"],true,"p"])",
       R"({"id":"a","name":"b","icon":"c","description":"d",)"
       R"("steps":[{"type":"zip","source":"input","name":"Z"}],)"
       R"("output":{"type":"folder","path":"/o"},"builtin":true,"prompt":"p"})"},
      {R"({"output":{"path":"~/x","type":"folder"},"builtin":true,"id":"x"})",
       R"({"id":"x","name":"","icon":"workflow","description":"","steps":[],)"
       R"("output":{"type":"folder","path":"~/x"},"builtin":true,"prompt":null})"},
  };
  testing::expect_cases<Workflow>(cases, parse_workflow, read_workflow, write);
}

// Having a default does not make a member nullable: a null name is refused, while a null prompt
// reads. The missing `name` is that of the zip step, which has no default, unlike the workflow's
// own. Eight array elements are the limit, so a ninth is an error.
TEST(WorkflowJson, RefusesWithTheReadersMessages) {
  const std::vector<Case> cases = {
      {R"("wf")", R"(invalid type: string "wf", expected struct Workflow)"},
      {"null", "invalid type: null, expected struct Workflow"},
      {R"({"name":null})", "invalid type: null, expected a string"},
      {R"({"id":1})", "invalid type: integer `1`, expected a string"},
      {R"({"prompt":5})", "invalid type: integer `5`, expected a string"},
      {R"({"builtin":"true"})", R"(invalid type: string "true", expected a boolean)"},
      {R"({"steps":{}})", "invalid type: map, expected a sequence"},
      {R"({"name":"a","name":"b"})", "duplicate field `name`"},
      {R"({"steps":[{"type":"image"},{"type":"zip"}]})", "missing field `name`"},
      {R"({"output":{"type":"Folder"}})",
       "unknown variant `Folder`, expected `nextToInput` or `folder`"},
      {R"(["a","b","c","d",[],{"type":"nextToInput"},false,null,"extra"])",
       "invalid length 9, expected fewer elements in array"},
      // The first member that fails, in the order they stand, is reported.
      {R"({"builtin":0,"name":null})", "invalid type: integer `0`, expected a boolean"},
  };
  testing::expect_cases<Workflow>(cases, parse_workflow, read_workflow, write);
}

// The faulty second workflow makes the whole call throw, although the ones around it would read.
// Object and array forms may be mixed in one list.
TEST(WorkflowJson, AListFailsAsAWhole) {
  const std::vector<Case> cases = {
      {"[]", "[]"},
      {R"([{},["b"]])", std::string("[") + default_workflow + "," +
                            R"({"id":"b","name":"","icon":"workflow","description":"",)"
                            R"("steps":[],"output":{"type":"nextToInput"},"builtin":false,)"
                            R"("prompt":null}])"},
      {R"([{"id":"a"},{"steps":[{"type":"warp"}]},{"id":"c"}])",
       "unknown variant `warp`, expected one of `image`, `pdf`, `zip`, `rename`, `cleanText`, "
       "`copyTo`, `shell`"},
      {"{}", "invalid type: map, expected a sequence"},
  };
  testing::expect_cases<std::vector<Workflow>>(cases, parse_workflows, read_workflows, write_list);
}

// White space around the document is allowed, but anything else after the first value throws, even
// a second complete value.
TEST(WorkflowJson, TrailingTextIsRefused) {
  EXPECT_NO_THROW(parse_workflow(" {} \n"));
  EXPECT_THROW(parse_workflow("{} x"), json::Error);
  EXPECT_THROW(parse_workflows("[] []"), json::Error);
}

TEST(WorkflowJson, WriteThenReadGivesTheSameWorkflow) {
  // Holds what a writer must escape or pass through intact: quotes, a backslash, a newline, a
  // control character and multi-byte text. The space after \x02 ends the escape, which would
  // otherwise take in any hex digits that followed.
  const std::string awkward = "\"quoted\" back\\slash\nnew line\x02 ünïcödé ✓ 🚀";
  Workflow wf;
  wf.id = "~";
  wf.name = awkward;
  wf.icon = "";
  wf.description = "\t\b\f\r";
  wf.output = OutputTarget::folder("~");
  wf.builtin = true;
  wf.prompt = awkward;
  // Quality 0 would not pass validation but must survive the trip, and a target of 0 must come
  // back as 0, not as null.
  wf.steps = {
      {StepSource::All, FlowStep::Image{1, 2, image_tools::OutFormat::webp, 0, 0, awkward}},
      {StepSource::Input, FlowStep::Shell{"echo '{file}'\nls", true}},
      {StepSource::Previous, FlowStep::CopyTo{"~"}},
  };
  // 31 steps are a record like any other; only validation counts them.
  for (int i = 0; i < 28; ++i) wf.steps.push_back({StepSource::Previous, FlowStep::Zip{awkward}});
  // Comparing the records shows that no member was lost, and comparing the texts shows that a
  // second write gives the same bytes. The last check sends the text through the parsed-value
  // reader as well.
  std::string written = to_json(wf);
  Workflow back = parse_workflow(written);
  EXPECT_EQ(back, wf);
  EXPECT_EQ(to_json(back), written);
  EXPECT_EQ(read_workflow(json::parse(written)), wf);

  // An empty prompt and no prompt are different states, written as "" and null, so the optional
  // must come back holding an empty string.
  Workflow empty_prompt;
  empty_prompt.prompt = "";
  EXPECT_EQ(parse_workflow(to_json(empty_prompt)).prompt, std::optional<std::string>(""));
}

}  // namespace
}  // namespace workflow_engine::flow
