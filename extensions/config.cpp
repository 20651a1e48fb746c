/*
 * Reads JSON settings so that a missing file, bad JSON or an entry of the wrong type falls back to
 * a default instead of failing.
 */
#include "extensions/config.h"

#include <algorithm>
#include <cmath>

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
  // With exceptions turned off, bad text gives a discarded value, which fails the is_object test
  // below.
  nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) {
    eng::platform::log_line("config: " + rel + " is not a JSON object, using defaults");
    return nlohmann::json::object();
  }
  return j;
}

double config_number(const nlohmann::json& obj, const char* key, double def, double lo, double hi) {
  if (!obj.is_object()) return def;
  auto it = obj.find(key);
  if (it == obj.end() || !it->is_number()) return def;
  const double v = it->get<double>();
  // clamp would let NaN through, and callers cast the result to int.
  if (std::isnan(v)) return def;
  // Out-of-range values are pulled to the nearest bound: 5 within 0 to 1 gives 1. def is returned
  // unclamped.
  return std::clamp(v, lo, hi);
}

std::string config_text(const nlohmann::json& obj, const char* key) {
  if (!obj.is_object()) return "";
  auto it = obj.find(key);
  return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace ext
