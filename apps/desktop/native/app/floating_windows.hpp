// Which floating windows exist for given settings, beside the palette that always does.
#pragma once

#include "app/settings.hpp"

namespace vorlix {

struct FloatingWindows {
  // The copy notice (island off, peekOnCopy on) and the paste list (afterPaste "list", in
  // island mode too).
  bool peek = false;
  // Island mode.
  bool island = false;
};

FloatingWindows floating_windows(const Settings& settings);

// Whether `a` and `b` differ in a member that floating_windows reads.
bool floating_windows_inputs_differ(const Settings& a, const Settings& b);

}  // namespace vorlix
