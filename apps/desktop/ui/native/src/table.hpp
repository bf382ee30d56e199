// The generated table (written by vorlix_ui_embed at build time).
#pragma once

#include <span>

#include "vorlix_ui_assets.hpp"

namespace vorlix::ui_assets::generated {
std::span<const Asset> table();
}
