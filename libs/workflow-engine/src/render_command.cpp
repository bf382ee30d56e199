// The placeholders of shell-step templates and the values they stand for; the shell lexer
// (shell_lexer.hpp) writes them where they stand.
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "foundation/paths.hpp"
#include "shell_lexer.hpp"
#include "workflow_engine/shell.hpp"

namespace workflow_engine::flow {

namespace paths = foundation::paths;

namespace {

// The last component when it is "..", which has no file name but is still the name the user
// sees at the end of the path.
bool ends_in_parent_dir(std::string_view path) {
  for (;;) {
    while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
    if (path.size() >= 2 && path.substr(path.size() - 2) == "/.") {
      path.remove_suffix(2);
      continue;
    }
    break;
  }
  return path == ".." || (path.size() >= 3 && path.substr(path.size() - 3) == "/..");
}

struct FileParts {
  std::string file;
  std::string dir;
  std::string name;
  std::string stem;
  std::string ext;
};

FileParts parts_of(std::string_view path) {
  FileParts p;
  p.file = paths::display(path);
  std::optional<std::string> parent = paths::parent(path);
  p.dir = parent ? paths::display(*parent) : std::string(".");
  std::string name = ends_in_parent_dir(path) ? std::string("..") : paths::file_name(path);
  p.name = paths::display(name);
  // Split by the name rule rather than foundation::paths::stem, which gives no stem for "..".
  std::size_t dot = p.name.rfind('.');
  if (p.name == ".." || dot == std::string::npos || dot == 0) {
    p.stem = p.name;
  } else {
    p.stem = p.name.substr(0, dot);
    p.ext = p.name.substr(dot + 1);
  }
  return p;
}

enum class Slot { Files, Out, File, Dir, Name, Stem, Ext };

// {files} comes before {file}, which it starts with.
constexpr std::array<std::pair<std::string_view, Slot>, 7> kPlaceholders = {{
    {"{files}", Slot::Files},
    {"{out}", Slot::Out},
    {"{file}", Slot::File},
    {"{dir}", Slot::Dir},
    {"{name}", Slot::Name},
    {"{stem}", Slot::Stem},
    {"{ext}", Slot::Ext},
}};

struct Values {
  std::string_view tmpl;
  std::vector<std::string> files;
  std::string out;
  std::optional<FileParts> parts;

  // The placeholder at `i` that can be filled, if any; without a current file only {files}
  // and {out} can.
  const std::pair<std::string_view, Slot>* at(std::size_t i) const {
    if (tmpl[i] != '{') return nullptr;
    for (const auto& p : kPlaceholders) {
      if (tmpl.compare(i, p.first.size(), p.first) != 0) continue;
      return parts || p.second == Slot::Files || p.second == Slot::Out ? &p : nullptr;
    }
    return nullptr;
  }

  std::vector<const std::string*> of(Slot slot) const {
    switch (slot) {
      case Slot::Files: {
        std::vector<const std::string*> all;
        for (const std::string& f : files) all.push_back(&f);
        return all;
      }
      case Slot::Out:
        return {&out};
      case Slot::File:
        return {&parts->file};
      case Slot::Dir:
        return {&parts->dir};
      case Slot::Name:
        return {&parts->name};
      case Slot::Stem:
        return {&parts->stem};
      case Slot::Ext:
        return {&parts->ext};
    }
    return {};
  }
};

}  // namespace

std::string render_command(std::string_view tmpl, const std::optional<std::string>& current,
                           const std::vector<std::string>& files, std::string_view output_dir) {
  Values values{tmpl, {}, paths::display(output_dir), std::nullopt};
  values.files.reserve(files.size());
  for (const std::string& f : files) values.files.push_back(paths::display(f));
  if (current) {
    values.parts = parts_of(*current);
  } else if (!files.empty()) {
    values.parts = parts_of(files.front());
  }

  return shell::fill_placeholders(
      tmpl,
      [&](std::size_t i) {
        const auto* p = values.at(i);
        return p == nullptr ? std::string_view() : p->first;
      },
      [&](std::string_view name) {
        for (const auto& [text, slot] : kPlaceholders) {
          if (text == name) return values.of(slot);
        }
        return std::vector<const std::string*>{};
      });
}

void check_command_template(std::string_view tmpl) {
  render_command(tmpl, std::string("/tmp/in/file.txt"), {"/tmp/in/file.txt"}, "/tmp/out");
}

}  // namespace workflow_engine::flow
