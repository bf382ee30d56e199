#include "app/front_app.hpp"

namespace vorlix {

void write_json(foundation::json::Writer& w, const FrontApp& app) {
  w.begin_object();
  w.key("id").string(app.id);
  w.key("name").string(app.name);
  w.end_object();
}

}  // namespace vorlix
