/*
 * Builds the ready-made droplets and workflows as plain values, touching no files and keeping no
 * shared state. Each namespace has its own small helper that marks an entry as built in and sends
 * its output beside the input, so the two public functions hold only the recipes. The entries are
 * not validated here, so an edited recipe must still meet the rules of validate() or
 * validate_workflow().
 */
#include "workflow_engine/builtins.hpp"

#include <utility>

namespace workflow_engine {

using image_tools::OutFormat;

namespace {

Droplet builtin(std::string id, std::string name, std::string icon, Accepts accepts,
                std::string description, std::vector<Step> steps) {
  // Members are filled by position, so this order must follow the declaration of Droplet. It
  // differs from the parameter order: the description comes before the accepted kind here.
  return Droplet{std::move(id),
                 std::move(name),
                 std::move(icon),
                 std::move(description),
                 accepts,
                 std::move(steps),
                 OutputTarget::next_to_input(),
                 true};
}

}  // namespace

std::vector<Droplet> builtin_droplets() {
  std::vector<Droplet> out;
  out.push_back(builtin("web-image", "Web Image", "globe", Accepts::Images,
                        "Resize to 1920 px, convert to WebP at quality 80 and number the files.",
                        {{Step::Resize{1920, 1920}},
                         {Step::Convert{OutFormat::webp}},
                         {Step::Compress{80, std::nullopt}},
                         {Step::Rename{"{name}-web"}}}));
  out.push_back(builtin("compress", "Image Compressor", "shrink", Accepts::Images,
                        "Keep format and size, re-encode at quality 72. Shows the real savings.",
                        {{Step::Compress{72, std::nullopt}}}));
  out.push_back(builtin("webp", "WebP Converter", "image", Accepts::Images,
                        "Convert any image to WebP at quality 82.",
                        {{Step::Convert{OutFormat::webp}}, {Step::Compress{82, std::nullopt}}}));
  // With a target size the quality is an upper bound: Compress{80, 400} is labelled "Compress
  // (quality ≤ 80, target 400 KB)", while Compress{80, std::nullopt} is labelled "Compress
  // (quality 80)".
  out.push_back(builtin(
      "email-images", "Email Attachments", "mail", Accepts::Images,
      "Max 1600 px JPEG, aiming for ≤ 400 KB each.",
      {{Step::Resize{1600, 1600}}, {Step::Convert{OutFormat::jpeg}}, {Step::Compress{80, 400}}}));
  out.push_back(builtin("pdf", "Images to PDF", "file-text", Accepts::Images,
                        "Combine images into one PDF, one per A4 page, in drop order.",
                        {{Step::Pdf{"Images"}}}));
  // Any covers every file but no folder here: accepts() takes a folder only when all steps are ZIP
  // steps.
  out.push_back(builtin("rename", "File Renamer", "pen", Accepts::Any,
                        "Copy files with numbered names (date-001.ext). Originals stay untouched.",
                        {{Step::Rename{"{date}-{n:3}"}}}));
  // The one built-in droplet that takes folders. Having no working step before the ZIP, it packs
  // the dropped originals themselves and deletes nothing afterwards; adding a step would change
  // both.
  out.push_back(builtin("zip", "ZIP Creator", "archive", Accepts::Any,
                        "Pack everything you drop into one ZIP archive.",
                        {{Step::Zip{"Archive"}}}));
  out.push_back(builtin("text-clean", "Text Cleaner", "text", Accepts::Text,
                        "Clean text files: plain text, trimmed lines, single blank lines.",
                        {{Step::CleanText{"text.clean"}}}));
  return out;
}

namespace flow {

namespace {

// Hides the droplet helper of the same name for calls inside flow. Members are set by name, so
// their order in Workflow does not matter.
Workflow builtin(std::string id, std::string name, std::string icon, std::string description,
                 std::vector<FlowStep> steps) {
  Workflow wf;
  wf.id = std::move(id);
  wf.name = std::move(name);
  wf.icon = std::move(icon);
  wf.description = std::move(description);
  wf.steps = std::move(steps);
  wf.output = OutputTarget::next_to_input();
  wf.builtin = true;
  wf.prompt = std::nullopt;
  return wf;
}

// One side length serves as both the width and the height limit.
FlowStep image(StepSource source, std::uint32_t side, OutFormat format, std::uint8_t quality,
               std::optional<std::uint32_t> target_kb, std::string suffix) {
  return {source, FlowStep::Image{side, side, format, quality, target_kb, std::move(suffix)}};
}

}  // namespace

std::vector<Workflow> builtin_workflows() {
  std::vector<Workflow> out;
  // Both steps read Input, so the PDF is made from the originals; with Previous it would be made
  // from the small copies.
  out.push_back(
      builtin("preview-pack", "Small copy + preview PDF", "file-text",
              "A smaller JPG of every image and one PDF of the originals for viewing.",
              {image(StepSource::Input, 1600, OutFormat::jpeg, 80, std::nullopt, "-small"),
               {StepSource::Input, FlowStep::Pdf{"Preview"}}}));
  // The ZIP step reads Previous because it has to pack the reduced JPGs, not the files that were
  // dropped.
  out.push_back(builtin("email-zip", "Email-ready ZIP", "mail",
                        "Images at max 1600 px (≤ 400 KB each), packed into one ZIP.",
                        {image(StepSource::Previous, 1600, OutFormat::jpeg, 82, 400, ""),
                         {StepSource::Previous, FlowStep::Zip{"Attachments"}}}));
  // The JPG step also reads Input, so it is encoded from the original and not from the already
  // compressed WebP.
  out.push_back(
      builtin("web-set", "Web set (WebP + JPG)", "globe",
              "WebP at 1920 px for the web plus a JPG fallback, both next to the originals.",
              {image(StepSource::Input, 1920, OutFormat::webp, 80, std::nullopt, "-web"),
               image(StepSource::Input, 1920, OutFormat::jpeg, 82, std::nullopt, "-web")}));
  return out;
}

}  // namespace flow
}  // namespace workflow_engine
