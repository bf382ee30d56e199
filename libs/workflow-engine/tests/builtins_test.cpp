/*
 * Pins the built-in droplets and workflows to their exact JSON, checks that each passes its
 * validator, and checks that changing a returned list leaves the next one alone. The expected
 * texts are compared by position and as whole strings, so a change in list order, member order,
 * wording or number fails a test. A deliberate change to a built-in therefore has to be made in
 * the expected text as well.
 */
#include "workflow_engine/builtins.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "workflow_engine/validate.hpp"

namespace workflow_engine {
namespace {

// Written out from the catalogue, member by member.
const std::vector<std::string> expected_droplets = {
    R"({"id":"web-image","name":"Web Image","icon":"globe","description":"Resize to 1920 px, )"
    R"(convert to WebP at quality 80 and number the files.","accepts":"images","steps":[)"
    R"({"type":"resize","maxWidth":1920,"maxHeight":1920},{"type":"convert","format":"webp"},)"
    R"({"type":"compress","quality":80,"targetKb":null},{"type":"rename","pattern":"{name}-web"}],)"
    R"("output":{"type":"nextToInput"},"builtin":true})",
    R"({"id":"compress","name":"Image Compressor","icon":"shrink","description":"Keep format )"
    R"(and size, re-encode at quality 72. Shows the real savings.","accepts":"images","steps":[)"
    R"({"type":"compress","quality":72,"targetKb":null}],"output":{"type":"nextToInput"},)"
    R"("builtin":true})",
    R"({"id":"webp","name":"WebP Converter","icon":"image","description":"Convert any image to )"
    R"(WebP at quality 82.","accepts":"images","steps":[{"type":"convert","format":"webp"},)"
    R"({"type":"compress","quality":82,"targetKb":null}],"output":{"type":"nextToInput"},)"
    R"("builtin":true})",
    R"({"id":"email-images","name":"Email Attachments","icon":"mail","description":"Max 1600 )"
    R"(px JPEG, aiming for ≤ 400 KB each.","accepts":"images","steps":[{"type":"resize",)"
    R"("maxWidth":1600,"maxHeight":1600},{"type":"convert","format":"jpeg"},{"type":"compress",)"
    R"("quality":80,"targetKb":400}],"output":{"type":"nextToInput"},"builtin":true})",
    R"({"id":"pdf","name":"Images to PDF","icon":"file-text","description":"Combine images into )"
    R"(one PDF, one per A4 page, in drop order.","accepts":"images","steps":[{"type":"pdf",)"
    R"("name":"Images"}],"output":{"type":"nextToInput"},"builtin":true})",
    R"({"id":"rename","name":"File Renamer","icon":"pen","description":"Copy files with )"
    R"(numbered names (date-001.ext). Originals stay untouched.","accepts":"any","steps":[)"
    R"({"type":"rename","pattern":"{date}-{n:3}"}],"output":{"type":"nextToInput"},)"
    R"("builtin":true})",
    R"({"id":"zip","name":"ZIP Creator","icon":"archive","description":"Pack everything you )"
    R"(drop into one ZIP archive.","accepts":"any","steps":[{"type":"zip","name":"Archive"}],)"
    R"("output":{"type":"nextToInput"},"builtin":true})",
    R"({"id":"text-clean","name":"Text Cleaner","icon":"text","description":"Clean text files: )"
    R"(plain text, trimmed lines, single blank lines.","accepts":"text","steps":[{"type":)"
    R"("cleanText","action":"text.clean"}],"output":{"type":"nextToInput"},"builtin":true})",
};

// Each entry is a run of adjacent raw strings that the compiler joins; only the commas outside the
// strings separate entries, so a comma lost there would merge two workflows into one. The
// "web-set" entry opens with R"~( because its name ends in a parenthesis followed by a quote,
// which would close a plain raw string too early.
const std::vector<std::string> expected_workflows = {
    R"({"id":"preview-pack","name":"Small copy + preview PDF","icon":"file-text",)"
    R"("description":"A smaller JPG of every image and one PDF of the originals for viewing.",)"
    R"("steps":[{"type":"image","source":"input","maxWidth":1600,"maxHeight":1600,)"
    R"("format":"jpeg","quality":80,"targetKb":null,"suffix":"-small"},{"type":"pdf",)"
    R"("source":"input","name":"Preview"}],"output":{"type":"nextToInput"},"builtin":true,)"
    R"("prompt":null})",
    R"({"id":"email-zip","name":"Email-ready ZIP","icon":"mail","description":"Images at max )"
    R"(1600 px (≤ 400 KB each), packed into one ZIP.","steps":[{"type":"image",)"
    R"("source":"previous","maxWidth":1600,"maxHeight":1600,"format":"jpeg","quality":82,)"
    R"("targetKb":400,"suffix":""},{"type":"zip","source":"previous","name":"Attachments"}],)"
    R"("output":{"type":"nextToInput"},"builtin":true,"prompt":null})",
    R"~({"id":"web-set","name":"Web set (WebP + JPG)","icon":"globe","description":"WebP at )~"
    R"(1920 px for the web plus a JPG fallback, both next to the originals.","steps":[)"
    R"({"type":"image","source":"input","maxWidth":1920,"maxHeight":1920,"format":"webp",)"
    R"("quality":80,"targetKb":null,"suffix":"-web"},{"type":"image","source":"input",)"
    R"("maxWidth":1920,"maxHeight":1920,"format":"jpeg","quality":82,"targetKb":null,)"
    R"("suffix":"-web"}],"output":{"type":"nextToInput"},"builtin":true,"prompt":null})",
};

// Goes through the writer and the validator together, so it also covers the JSON form of the steps
// used here, such as "targetKb":null for a Compress step without a target.
TEST(BuiltinDroplets, MatchTheCatalogueAndPassValidation) {
  const std::vector<Droplet> droplets = builtin_droplets();
  // Stops the test when the counts differ, because the loop indexes the expected list with
  // positions from the actual one.
  ASSERT_EQ(droplets.size(), expected_droplets.size());
  for (std::size_t i = 0; i < droplets.size(); ++i) {
    EXPECT_EQ(to_json(droplets[i]), expected_droplets[i]);
    // The id is printed on failure to tell which droplet was refused.
    EXPECT_NO_THROW(validate(droplets[i])) << droplets[i].id;
  }
}

// Works like the droplet test, with the workflow validator: here an image step also has to change
// something, which these do through size and format.
TEST(BuiltinWorkflows, MatchTheCatalogueAndPassValidation) {
  const std::vector<flow::Workflow> workflows = flow::builtin_workflows();
  ASSERT_EQ(workflows.size(), expected_workflows.size());
  for (std::size_t i = 0; i < workflows.size(); ++i) {
    EXPECT_EQ(to_json(workflows[i]), expected_workflows[i]);
    EXPECT_NO_THROW(flow::validate_workflow(workflows[i])) << workflows[i].id;
  }
  // Labels are not part of the JSON, so a few are checked apart. This step also has quality 80 and
  // the suffix "-small", and neither appears in its label.
  EXPECT_EQ(workflows[0].steps[0].label(), "Image version max 1600×1600 as JPG");
  // The name stands in curly quotes and without an extension, unlike the droplet labels, which add
  // ".pdf".
  EXPECT_EQ(workflows[0].steps[1].label(), "PDF “Preview”");
  // The format captions are not simply the JSON names in capitals: "webp" reads WEBP, but "jpeg"
  // reads JPG.
  EXPECT_EQ(workflows[2].steps[0].label(), "Image version max 1920×1920 as WEBP");
}

// Changes one list and then asks for another: after the first droplet is renamed to "changed", a
// new call must still begin with "Web Image".
TEST(Builtins, EveryCallBuildsAFreshList) {
  std::vector<Droplet> first = builtin_droplets();
  first[0].name = "changed";
  EXPECT_EQ(builtin_droplets()[0].name, "Web Image");
  std::vector<flow::Workflow> wfs = flow::builtin_workflows();
  // Emptying the nested step list goes one level deeper than the name above. The next call must
  // again give "preview-pack" its 2 steps, the image and the PDF.
  wfs[0].steps.clear();
  EXPECT_EQ(flow::builtin_workflows()[0].steps.size(), 2u);
}

}  // namespace
}  // namespace workflow_engine
