/*
 * Checks which problem validate_workflow reports first and which values it lets through. Small
 * builders make workflows that differ from the default only in the parts under test, and check
 * turns the outcome into "ok" or the error message. One table covers the refusals and their
 * limits; a second test fills the remaining fields with odd values that must not change the
 * verdict.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"
#include "workflow_engine/validate.hpp"

namespace workflow_engine::flow {
namespace {

using image_tools::OutFormat;

std::string check(const Workflow& wf) {
  return testing::validation_of(wf, validate_workflow);
}

Workflow workflow(std::vector<FlowStep> steps, std::string name = "W") {
  Workflow wf;
  wf.name = std::move(name);
  wf.steps = std::move(steps);
  return wf;
}

// The defaulted kb means no target size, which is not the same as 0: a target of 0 counts as a
// change to the image.
FlowStep image(std::uint32_t w, std::uint32_t h, OutFormat f, std::uint8_t q,
               std::optional<std::uint32_t> kb = std::nullopt) {
  return {StepSource::Previous, FlowStep::Image{w, h, f, q, kb, ""}};
}

// Taking the type of the kind member lets a caller pass any of the step alternatives.
FlowStep step(decltype(FlowStep::kind) kind) {
  return {StepSource::Previous, std::move(kind)};
}

// The name is judged first, then the number of steps, then each step. A no-break space alone is a
// blank name, and it is reported ahead of the bad ZIP name beside it. The limit is inclusive: 30
// default steps pass, 31 do not.
TEST(ValidateWorkflow, ReportsTheFirstProblemInOrder) {
  struct Case {
    Workflow wf;
    std::string expected;
  };
  // An image step changes nothing only when both sizes are 0, the format is keep, the quality is
  // 100 and no target is set. Altering one of these is enough, as image(1, 0, keep, 100) shows,
  // but the quality must still lie between 1 and 100.
  const std::vector<Case> cases = {
      {workflow({}, "   "), "a workflow needs a name"},
      {workflow({step(FlowStep::Zip{""})}, "\u00a0"), "a workflow needs a name"},
      {workflow({}), "a workflow needs at least one step"},
      {workflow(std::vector<FlowStep>(30, FlowStep{})), "ok"},
      {workflow(std::vector<FlowStep>(31, FlowStep{})), "a workflow can have at most 30 steps"},
      {workflow({FlowStep{}}), "ok"},
      {workflow({image(0, 0, OutFormat::keep, 100)}),
       "an image step must change something (size, format or quality)"},
      {workflow({image(0, 0, OutFormat::keep, 100, 0)}), "ok"},
      {workflow({image(1, 0, OutFormat::keep, 100)}), "ok"},
      {workflow({image(0, 1, OutFormat::keep, 100)}), "ok"},
      {workflow({image(0, 0, OutFormat::png, 100)}), "ok"},
      {workflow({image(800, 0, OutFormat::webp, 0)}), "quality must be between 1 and 100"},
      {workflow({image(0, 0, OutFormat::keep, 255)}), "quality must be between 1 and 100"},
      {workflow({image(0, 0, OutFormat::keep, 101)}), "quality must be between 1 and 100"},
      {workflow({step(FlowStep::Pdf{" "})}), "invalid output file name"},
      {workflow({step(FlowStep::Pdf{"a:b"})}), "invalid output file name"},
      {workflow({step(FlowStep::Zip{"a\\b"})}), "invalid output file name"},
      {workflow({step(FlowStep::Zip{" Attachments "})}), "ok"},
      {workflow({step(FlowStep::Rename{"{date}-{n:3}"})}), "ok"},
      {workflow({step(FlowStep::Rename{"{name}:{n}"})}), "invalid rename pattern"},
      {workflow({step(FlowStep::Rename{"{name}/x"})}), "invalid rename pattern"},
      {workflow({step(FlowStep::Rename{"a}b"})}), "ok"},
      {workflow({step(FlowStep::Rename{""})}), "invalid rename pattern"},
      {workflow({step(FlowStep::CleanText{"text.clean"})}), "ok"},
      {workflow({step(FlowStep::CleanText{"image.preset"})}), "unknown text action image.preset"},
      {workflow({step(FlowStep::CleanText{""})}), "unknown text action "},
      {workflow({step(FlowStep::CopyTo{"~"})}), "ok"},
      {workflow({step(FlowStep::CopyTo{" \t"})}), "choose a target folder for “copy to”"},
      {workflow({step(FlowStep::Shell{"ls", false})}), "ok"},
      {workflow({step(FlowStep::Shell{"\n", true})}), "a shell step needs a command"},
      // Steps are checked in list order.
      {workflow({step(FlowStep::Shell{"", false}), step(FlowStep::Zip{""})}),
       "a shell step needs a command"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(check(c.wf), c.expected);
  }
}

// Quality 85 is what makes this image step count as a change; at 100 it would be refused. The
// separators in the suffix, the empty folder path and the empty id, icon and prompt all pass.
TEST(ValidateWorkflow, IgnoresWhatItDoesNotJudge) {
  Workflow wf = workflow({FlowStep{
      StepSource::All, FlowStep::Image{0, 0, OutFormat::keep, 85, std::nullopt, "/:\\"}}});
  wf.id = "";
  wf.icon = "";
  wf.output = OutputTarget::folder("");
  wf.prompt = "";
  EXPECT_EQ(check(wf), "ok");
}

}  // namespace
}  // namespace workflow_engine::flow
