// The built-in option sets the interface offers.
#pragma once

#include <string>
#include <vector>

#include "foundation/json.hpp"
#include "image_tools/options.hpp"

namespace image_tools {

struct ImagePreset {
  std::string id;
  std::string name;
  std::string description;
  ImageOptions options;
};

// "email", "web", "social", "small", "hq", in that order.
std::vector<ImagePreset> presets();

// {"id","name","description","options"} with the options as an object.
void write_json(foundation::json::Writer& w, const ImagePreset& preset);

}  // namespace image_tools
