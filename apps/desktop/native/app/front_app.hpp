// An application as the desktop reports it.
#pragma once

#include <string>

#include "foundation/json.hpp"

namespace vorlix {

struct FrontApp {
  std::string id;    // application identifier; empty when it has none
  std::string name;  // display name

  bool operator==(const FrontApp&) const = default;
};

// {"id","name"}
void write_json(foundation::json::Writer& w, const FrontApp& app);

}  // namespace vorlix
