// Fills arbitrary shell templates with arbitrary file names. The renderer must return text or
// refuse with its Invalid error, and never read outside the template or crash, whatever syntax
// the template half-opens.
//
// Input: the template, a NUL byte, then the current file's name (the rest, NULs included).
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "workflow_engine/error.hpp"
#include "workflow_engine/shell.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  const std::string_view tmpl = input.substr(0, split);
  std::string name =
      split == std::string_view::npos ? "a.png" : std::string(input.substr(split + 1));
  for (char& c : name) {
    if (c == '/' || c == '\0') c = '_';  // one path component
  }
  try {
    workflow_engine::flow::render_command(tmpl, "/in/" + name, {"/in/" + name, "-x"}, "/out");
  } catch (const workflow_engine::WorkflowError& e) {
    if (e.kind() != workflow_engine::WorkflowError::Kind::Invalid) __builtin_trap();
  }
  return 0;
}
