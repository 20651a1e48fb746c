// Configuration files of the service layers: JSON objects under "config/" in
// the asset folders, read through the asset file system.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ext {

// The object in "config/<file_name>", or an empty object when the file is
// missing or is not a JSON object (logged).
nlohmann::json read_config(const std::string& file_name);

// The number under `key`, clamped to lo..hi (NaN never gets through);
// `def` when the key is missing or holds no number.
double config_number(const nlohmann::json& obj, const char* key, double def, double lo, double hi);
// The text under `key`; "" when the key is missing or holds no text (never
// throws, whatever the file holds).
std::string config_text(const nlohmann::json& obj, const char* key);

}  // namespace ext
