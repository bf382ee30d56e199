// What a removal from the history leaves for the caller to do: the store never deletes files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace clipboard_core {

struct DeletedItems {
  // Image and thumbnail paths of the removed entries (image first), in the order the removal
  // met them, each once and only when no remaining entry refers to it: identical images share
  // their files. Paths are as stored; the store does not look at the disk.
  std::vector<std::string> files;
  std::uint64_t count = 0;  // entries removed
};

}  // namespace clipboard_core
