// The droplets and workflows every installation starts with. They are built in code, never
// stored; each call builds a fresh list the caller may change.
#pragma once

#include <vector>

#include "workflow_engine/droplet.hpp"
#include "workflow_engine/workflow.hpp"

namespace workflow_engine {

// The eight built-in droplets, in display order: "web-image", "compress", "webp",
// "email-images", "pdf", "rename", "zip", "text-clean". Each writes next to its input and has
// `builtin` set.
std::vector<Droplet> builtin_droplets();

namespace flow {

// The three built-in workflows, in display order: "preview-pack", "email-zip", "web-set". Each
// writes next to its input, has `builtin` set and no prompt.
std::vector<Workflow> builtin_workflows();

}  // namespace flow
}  // namespace workflow_engine
