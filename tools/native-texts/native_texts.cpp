// The texts the native side hands to the page that the page translates: names and descriptions of
// the built-in droplets, workflows, image presets, terminal commands and actions, and the
// messages of the paste path and of a refused API key. The page's German dictionary is checked
// against this list, kept in apps/desktop/ui/src/texts/de/native-texts.json.
//   native_texts            print the list as JSON
//   native_texts --check F  exit 1 (naming the differences) when F does not hold exactly this list
#include <fstream>
#include <iostream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "action_engine/registry.hpp"
#include "ai/error.hpp"
#include "ai/key_store.hpp"
#include "commands/stack_commands.hpp"
#include "foundation/json.hpp"
#include "image_tools/presets.hpp"
#include "paste/keystrokes.hpp"
#include "paste/platform_writer.hpp"
#include "platform_integration/fake/platform.hpp"
#include "terminal/command_list.hpp"
#include "workflow_engine/builtins.hpp"

namespace {

std::vector<std::string> native_texts() {
  std::vector<std::string> out;
  std::set<std::string> seen;
  auto add = [&](std::string_view text) {
    if (!text.empty() && seen.insert(std::string(text)).second) out.emplace_back(text);
  };
  for (const auto& d : workflow_engine::builtin_droplets()) {
    add(d.name);
    add(d.description);
  }
  for (const auto& w : workflow_engine::flow::builtin_workflows()) {
    add(w.name);
    add(w.description);
  }
  for (const auto& p : image_tools::presets()) {
    add(p.name);
    add(p.description);
  }
  for (const auto& c : vorlix::terminal::builtin_commands()) {
    add(c.title);
    add(c.description);
  }
  for (const auto& a : action_engine::registry::registry()) add(a.name);
  add(vorlix::paste::kCannotPressKeys);
  add(vorlix::base::kCopiedPressCtrlV);
  add(vorlix::commands::kStackEmptyPaste);
  // The refusal of a pasted key that is not the service's names the prefix such keys start with.
  platform_integration::fake::FakePlatform fake;
  try {
    vorlix::ai::set_api_key(fake.desktop.secrets(), "not-a-key");
  } catch (const vorlix::ai::AiError& e) {
    add(e.what());
  }
  return out;
}

std::string to_json(const std::vector<std::string>& texts) {
  std::string out = "[\n";
  for (std::size_t i = 0; i < texts.size(); ++i) {
    foundation::json::Writer w;
    w.string(texts[i]);
    out += "  " + w.str() + (i + 1 < texts.size() ? ",\n" : "\n");
  }
  return out + "]\n";
}

}  // namespace

int main(int argc, char** argv) {
  const std::string json = to_json(native_texts());
  if (argc == 1) {
    std::cout << json;
    return 0;
  }
  if (argc == 3 && std::string(argv[1]) == "--check") {
    std::ifstream in(argv[2], std::ios::binary);
    std::stringstream stored;
    stored << in.rdbuf();
    if (in && stored.str() == json) return 0;
    std::cerr << argv[2] << " is not the current list of native texts; write it anew with\n"
              << "  native_texts > " << argv[2]
              << "\nand give every new text its German entry. Current list:\n"
              << json;
    return 1;
  }
  std::cerr << "usage: native_texts [--check FILE]\n";
  return 2;
}
