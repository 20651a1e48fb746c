// Configuration files of the service layers: JSON objects under "config/" in
// the asset folders, read through the asset file system.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace ext {

// The object in "config/<file_name>", or an empty object when the file is
// missing or is not a JSON object (logged).
nlohmann::json read_config(const std::string& file_name);

}  // namespace ext
