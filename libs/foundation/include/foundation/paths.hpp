// Path pieces as the user sees them, and operating-system error texts.
//
// Paths are byte strings (`std::string`) so that a file can always be reopened; `display`
// gives the text shown to the user. Nothing here touches the file system.
//
// A path is read as components separated by one or more "/". A leading "/" is the root. A "."
// component does not count, except as the very first component of a relative path ("./a"), and
// ".." is kept as it is (no folding, since "a/b/.." need not be "a" once links are involved).
// So "a/b/." and "a//b/" both end in the component "b", and "a/.." ends in "..".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace foundation::paths {

// The last component when it is a plain name; "" when the path has none: the root "/", "",
// ".", or a path ending in "..". A file name is never empty otherwise.
//   "a/b.txt" -> "b.txt", "a/b/" -> "b", "a/b/." -> "b", "/a/./" -> "a", "a/.." -> "".
std::string file_name(std::string_view path);

// The file name without its extension; "" when the path has no file name. The extension starts
// at the name's last dot unless that dot is the name's first character:
//   ".profile" -> ".profile", "archive.tar.gz" -> "archive.tar", "a." -> "a", "..x" -> ".".
std::string stem(std::string_view path);

// The part of the file name after its last dot, without the dot. std::nullopt when there is no
// extension (no file name, no dot, or only a leading dot); an empty string when the name ends
// in a dot ("a." has an empty extension, "a" has none).
//   "archive.tar.gz" -> "gz", ".profile" -> nullopt, "a." -> "", "/" -> nullopt.
std::optional<std::string> extension(std::string_view path);

// The path without its last component and the separators before it, as a prefix of `path`.
// std::nullopt when there is nothing to remove: the root "/" and "" have no parent at all
// (callers that need a folder use "."). A bare name has the empty parent.
//   "/a/b.txt" -> "/a", "/a" -> "/", "a" -> "", "a/b/" -> "a", "a/.." -> "a", ".." -> "",
//   "./a" -> ".", "/" -> nullopt, "" -> nullopt.
std::optional<std::string> parent(std::string_view path);

// `name` appended to `dir` with one "/" between them. An absolute `name` replaces `dir`; an
// empty `dir` gives `name`; no "/" is added when `dir` already ends in one.
//   ("a", "b") -> "a/b", ("a/", "b") -> "a/b", ("", "b") -> "b", ("a", "/b") -> "/b",
//   ("a", "") -> "a/".
std::string join(std::string_view dir, std::string_view name);

// The path's bytes read as UTF-8, every maximal invalid subpart replaced by U+FFFD.
std::string display(std::string_view path);

// "~" alone gives `$HOME`; "~/rest" gives `join($HOME, rest)`, so "~/" is `$HOME` with a
// trailing "/" and "~//x" is "/x". A HOME set to the empty string counts as set ("~/x" -> "x").
// Unchanged when HOME is unset, and for every other form, including "~user/...". No trimming.
std::string expand_home(std::string_view path);

// "{description} (os error {n})" with the stable English description of errno value `n`
// (never the localised strerror): 2 -> "No such file or directory (os error 2)". A value
// without a description gives "Unknown error {n} (os error {n})".
std::string os_error_text(int n);

}  // namespace foundation::paths
