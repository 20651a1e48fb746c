#include "extensions/config.h"

#include "engine/platform.h"
#include "engine/storage.h"

namespace ext {

nlohmann::json read_config(const std::string& file_name) {
  const std::string rel = "config/" + file_name;
  auto text = eng::storage::assets::read(rel);
  if (!text) {
    eng::platform::log_line("config: " + rel + " not found, using defaults");
    return nlohmann::json::object();
  }
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    eng::platform::log_line("config: " + rel + " is not a JSON object, using defaults");
    return nlohmann::json::object();
  }
  return j;
}

}  // namespace ext
