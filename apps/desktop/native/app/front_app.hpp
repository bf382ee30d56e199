// An application as the desktop reports it, as the program keeps and sends it.
#pragma once

#include <string>
#include <string_view>

#include "foundation/json.hpp"
#include "platform_integration/front_app.hpp"

namespace vorlix {

// The program's own application identifier (its desktop-file id).
inline constexpr std::string_view kAppId = "app.vorlix.desktop";

// An application as the program keeps it (the previous application) and sends it to the page;
// what the desktop reports is platform_integration::FrontApp.
struct AppRecord {
  std::string id;    // application identifier; empty when it has none
  std::string name;  // display name

  bool operator==(const AppRecord&) const = default;
};

// The platform's record without its process id; a missing name falls back to the identifier.
AppRecord to_app_record(const platform_integration::FrontApp& app);

// True when `id` is the program's own identifier, or "vorlix.exe" in any ASCII case.
bool is_own_app(std::string_view id);
// The same test on the identifier, or the application is this very process (the program started
// without an installed desktop file reports only its window class).
bool is_own_app(const platform_integration::FrontApp& app);

// {"id","name"}
void write_json(foundation::json::Writer& w, const AppRecord& app);

}  // namespace vorlix
