#include "app/floating_windows.hpp"

namespace vorlix {

FloatingWindows floating_windows(const Settings& settings) {
  return FloatingWindows{
      .peek = (!settings.island && settings.peek_on_copy) || settings.after_paste == "list",
      .island = settings.island,
  };
}

bool floating_windows_inputs_differ(const Settings& a, const Settings& b) {
  return a.island != b.island || a.peek_on_copy != b.peek_on_copy || a.after_paste != b.after_paste;
}

}  // namespace vorlix
