// Batch renaming: planning new names (by token pattern or by rule), checking each planned entry,
// and carrying a plan out.
//
// Planning never changes the disk; it only asks whether target paths exist. Every plan entry
// goes through plan_entry, whose problems are, in order of precedence:
//   "invalid file name"                    empty or blank name, a name with "/", ":" or "\",
//                                          "." or "..", or one whose stem is blank
//   "two files would get the same name"    an earlier entry of the same plan took the target
//   "a file with this name already exists" something exists at a target that differs from the
//                                          source (links followed)
// A rule whose expression does not compile gives every entry "invalid pattern" with `to` equal
// to `from`.
#pragma once

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "file_tools/rename_rule.hpp"
#include "foundation/regex.hpp"

namespace file_tools {

// The targets already given to earlier entries of one plan. Paths are compared component by
// component ("a//b", "a/./b" and "a/b" are one path), byte for byte within a component.
// It also remembers the folder last looked in, so that testing thousands of names in one folder
// costs one listing of the folder instead of a lookup each.
class RenameTargets {
 public:
  RenameTargets();
  RenameTargets(const RenameTargets&) = delete;
  RenameTargets& operator=(const RenameTargets&) = delete;
  ~RenameTargets();

  // False when the path was taken already.
  bool insert(std::string_view path);
  bool contains(std::string_view path) const;
  // Something exists at `path` (links followed; a dangling link does not count). A path that
  // cannot be tested counts as absent.
  bool exists_on_disk(std::string_view path);

 private:
  struct Folder;
  std::set<std::string> keys_;
  std::unique_ptr<Folder> folder_;
};

// True when `name` may be given to a file: not blank (Unicode White_Space), no "/", ":", "\" or
// NUL, not "." or "..", and a stem with something besides white space.
bool valid_file_name(std::string_view name);

// The entry that renames `from` to the file name `name` in the same folder, checked against the
// file system and against `taken` (which it updates). `from` is kept as given; `to` is `from`
// with its last component replaced by `name`. Never fails.
RenamePlan plan_entry(std::string_view from, std::string_view name, RenameTargets& taken);

// Carries a plan out in order and returns the number of files renamed. Before anything is
// renamed the whole plan is checked, since it may come back from the page changed:
//   an entry with a problem        Msg "{from}: {problem}"
//   a target in another folder     Msg "{from}: the new name must stay in the same folder"
//   an invalid target name         Msg "{from}: invalid file name"
//   two entries with one target    Msg "{from}: two files would get the same name"
// Entries whose target is their source are skipped. Each rename refuses to replace anything
// (RENAME_NOREPLACE), so a file that appeared at a target since planning is never overwritten:
//   Msg "{to} already exists". A failed rename is FileError::Io with the `from` path. Renames
// made before a failure stay made.
std::uint64_t apply_rename(const std::vector<RenamePlan>& plan);

// Plans new names from a token pattern, one entry per path in order:
//   {name} the stem, {date} `date`, {ext} the extension (no dot), {n} the counter start + i
//   zero-padded to the digits of (start + number of paths), {n:W} the counter padded to W digits
//   (an unreadable W means the default width). The extension is appended (".ext") unless the
//   pattern itself contains {ext}. Never fails.
std::vector<RenamePlan> plan_rename(const std::vector<std::string>& paths, std::string_view pattern,
                                    std::uint32_t start, std::string_view date);

namespace rename {

// Plans new names under `rule`. A pattern rule is plan_rename; every other kind rewrites only
// the stem, keeping the extension exactly. `date` is today's UTC date "YYYY-MM-DD". Never fails.
std::vector<RenamePlan> plan_rename_rule(const std::vector<std::string>& paths,
                                         const RenameRule& rule, std::string_view date);

// The compiled expression of a rule that needs one (replace with ignoreCase, wildcard, regex);
// nullopt for the others. Throws foundation::regex::Error for a pattern that does not compile.
std::optional<foundation::regex::Regex> compile_rule(const RenameRule& rule);

// The new stem for `stem` under `rule`: `position` is the path's index in the list, `path` the
// source (read for its modification date), `expr` the result of compile_rule. Never fails.
std::string apply_rule(const RenameRule& rule, std::string_view stem, std::uint64_t position,
                       std::string_view path, std::string_view date,
                       const foundation::regex::Regex* expr);

}  // namespace rename

}  // namespace file_tools
