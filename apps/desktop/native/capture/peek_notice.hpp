// The copy notice shown after each capture.
//
// The island always hears of the copy ("island-copied" with the entry's id). When the island is
// off and the setting peekOnCopy is on, the window `peek` shows the entry near the top right
// corner of the monitor under the pointer (430 × 118 for the "card" style, else 560 × 420, 14
// from the right edge and 34 below the top), without taking the focus from the application in
// front, which becomes the previous application. A copy made in the program itself shows no
// notice. The window work runs on the main thread; this returns at once and never fails.
#pragma once

#include <cstdint>
#include <optional>

#include "app/state.hpp"
#include "platform_integration/front_app.hpp"
#include "shell/shell.hpp"

namespace vorlix::capture {

// `front` is the application that was in front at the copy.
void show_peek(AppState& state, shell::Shell& shell,
               const std::optional<platform_integration::FrontApp>& front, std::int64_t item_id);

}  // namespace vorlix::capture
