/*
 * Holds clipboard data by type and remembers the change counts of recent publications in a
 * fixed-size ring.
 */
#include "platform_integration/clipboard.hpp"

#include <algorithm>

namespace platform_integration {

Offer& Offer::add(std::string_view type, std::string_view bytes) {
  entries.push_back(TypedData{std::string(type), std::string(bytes)});
  return *this;
}

// When a type was added twice, the first entry wins. The pointer refers into the entries.
const std::string* Offer::find(std::string_view type) const {
  for (const TypedData& entry : entries) {
    if (entry.type == type) return &entry.bytes;
  }
  return nullptr;
}

std::vector<std::string> Offer::types() const {
  std::vector<std::string> out;
  out.reserve(entries.size());
  for (const TypedData& entry : entries) out.push_back(entry.type);
  return out;
}

void OwnChanges::add(std::int64_t count) {
  counts_[next_] = count;
  // With room for 4, the fifth count overwrites slot 0 and the size stays 4.
  next_ = (next_ + 1) % kOwnRemembered;
  size_ = std::min(size_ + 1, kOwnRemembered);
}

bool OwnChanges::contains(std::int64_t count) const {
  return std::find(counts_, counts_ + size_, count) != counts_ + size_;
}

}  // namespace platform_integration
