#include "app/front_app.hpp"

#include <unistd.h>

namespace vorlix {

AppRecord to_app_record(const platform_integration::FrontApp& app) {
  return AppRecord{app.app_id, app.name.empty() ? app.app_id : app.name};
}

bool is_own_app(std::string_view id) {
  if (id == kAppId) return true;
  constexpr std::string_view kExe = "vorlix.exe";
  if (id.size() != kExe.size()) return false;
  for (std::size_t i = 0; i < id.size(); ++i) {
    char c = id[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != kExe[i]) return false;
  }
  return true;
}

bool is_own_app(const platform_integration::FrontApp& app) {
  return is_own_app(app.app_id) || (app.pid != 0 && app.pid == ::getpid());
}

void write_json(foundation::json::Writer& w, const AppRecord& app) {
  w.begin_object();
  w.key("id").string(app.id);
  w.key("name").string(app.name);
  w.end_object();
}

}  // namespace vorlix
