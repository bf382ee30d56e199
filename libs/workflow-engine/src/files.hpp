// File-system queries and helpers shared by the droplet and workflow runners.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace workflow_engine::detail {

// Creates `path` and its missing parents (0777 before the umask); an existing folder is fine.
// Returns 0, or the errno value of the failure ("File exists" when a file is in the way).
int make_dirs(std::string_view path);

// The size from the file's metadata, links followed; 0 when it cannot be read.
std::uint64_t file_size(std::string_view path);

// Links followed; false when the path cannot be examined.
bool is_regular_file(std::string_view path);
bool is_folder(std::string_view path);

// Text files larger than this are refused unread: steps hold a file whole, and their actions
// need some times its size.
inline constexpr std::uint64_t kMaxTextFileBytes = 64u << 20;

// The whole file as UTF-8 text. On failure returns none and sets `error` to
// "not readable as UTF-8 text: {reason}", the reason being the system's text,
// "stream did not contain valid UTF-8" or "the file is larger than 64 MiB".
std::optional<std::string> read_utf8(std::string_view path, std::string& error);

// The extension of a name as text, "" when it has none (".profile", "README").
std::string extension_text(std::string_view name);

}  // namespace workflow_engine::detail
