#include "platform_integration/clipboard.hpp"

namespace platform_integration {

Offer& Offer::add(std::string_view type, std::string_view bytes) {
  entries.push_back(TypedData{std::string(type), std::string(bytes)});
  return *this;
}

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

}  // namespace platform_integration
