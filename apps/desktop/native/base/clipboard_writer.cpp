/*
 * Turns a PasteOutcome into JSON, alone or within a caller's writer, with write_json as the one
 * place that sets the keys.
 */
#include "base/clipboard_writer.hpp"

namespace vorlix::base {

void write_json(foundation::json::Writer& w, const PasteOutcome& outcome) {
  w.begin_object();
  w.key("copied").boolean(outcome.copied);
  w.key("pasted").boolean(outcome.pasted);
  w.key("needsPermission").boolean(outcome.needs_permission);
  w.key("message").string_or_null(outcome.message);
  w.end_object();
}

std::string to_json(const PasteOutcome& outcome) {
  foundation::json::Writer w;
  write_json(w, outcome);
  return w.take();
}

PasteOutcome copied_needs_permission() {
  // Filled by position, so it depends on the field order of PasteOutcome.
  return {true, false, true, std::string(kCopiedPressCtrlV)};
}

}  // namespace vorlix::base
