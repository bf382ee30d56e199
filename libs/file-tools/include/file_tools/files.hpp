// Small file operations shared by every file tool: free names, text files, copies, hashes and
// comparisons. All are plain synchronous calls; errors are FileError.
//
// New files never replace existing ones: a free name is picked first, and the file is then
// created exclusively, so a file that appears under that name in between only moves the new
// file on to the next free name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "foundation/json.hpp"

namespace file_tools {

// The first free path in `dir` for a file or folder called `stem` with extension `ext` (without
// its dot; "" for none): "notes.txt", then "notes 2.txt", "notes 3.txt" … and for folders
// "Photos", "Photos 2" …. A name is taken when anything exists there (links followed, so a
// dangling link does not take it). Should every number up to 99999 be taken, counting goes on
// past it: the result is never a taken name. Creates nothing.
std::string unique_path(std::string_view dir, std::string_view stem, std::string_view ext);

// Creates `dir` with its missing parents and writes `text` exactly (no BOM, no added line end)
// into a new file under the free name for `stem`.`ext`. Returns the path written.
// Throws FileError::Io with the folder or the file path.
std::string write_text(std::string_view dir, std::string_view stem, std::string_view ext,
                       std::string_view text);

// Copies the file `src` (contents and permission bits) into `dir`, created with its parents when
// missing, under the free name derived from the file name `name`: "archive.tar.gz" has stem
// "archive.tar" and extension "gz", ".profile" and "report" are all stem, "report." copies as
// "report", and a name with no ordinary last component ("", "/", "..") becomes "file".
// Returns the path of the copy. A copy that fails half way is removed.
// Throws FileError::Io with the folder, the source or the destination path.
std::string copy_as(std::string_view src, std::string_view dir, std::string_view name);

// Something exists at `path` (links followed, so a dangling link does not count).
bool exists(std::string_view path);

// Lower-case hexadecimal SHA-256 of the file's contents, read in large sequential chunks.
// Throws FileError::Io with the path.
std::string sha256_file(std::string_view path);

struct CompareResult {
  bool identical = false;  // same size and same SHA-256
  std::uint64_t size_a = 0;
  std::uint64_t size_b = 0;
  std::string sha256_a;
  std::string sha256_b;
};

// Sizes from the metadata of `a` then `b` (links followed), then both files hashed in full.
// Throws FileError::Io with the path that failed; nothing is hashed when a size cannot be read.
CompareResult compare_files(std::string_view a, std::string_view b);

// {"identical","sizeA","sizeB","sha256A","sha256B"}
void write_json(foundation::json::Writer& w, const CompareResult& r);

}  // namespace file_tools
