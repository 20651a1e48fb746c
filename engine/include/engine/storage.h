// Storage: the save directory, key-value map files and the read-only asset
// file system.
//
// Key-value map files ("setting.json" and the like) use our own protected
// container (see docs/save-format.md): a header line with a magic, a format
// version, the payload length and its CRC-32, then the map as JSON. Values are
// numbers or texts; key order is kept. A corrupt, truncated or foreign file
// reads as "no map". Writes are atomic: temporary file, flush, rename.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace eng::storage {

using Map = nlohmann::ordered_json;  // an object of numbers and texts

// ---- save directory -----------------------------------------------------
void set_save_dir(const std::filesystem::path& dir);  // created if missing
const std::filesystem::path& save_dir();
std::filesystem::path save_path(const std::string& file_name);

// Atomic whole-file write inside the save directory (or an absolute path).
bool write_file_atomic(const std::filesystem::path& path, const std::string& bytes);
std::optional<std::string> read_file(const std::filesystem::path& path);

// ---- key-value maps -------------------------------------------------------
// True for an object whose values are all texts or finite numbers.
bool valid_map(const Map& m);
// Encodes as given; map_save refuses a map that is not valid_map().
std::string encode_map(const Map& m);
std::optional<Map> decode_map(const std::string& bytes);
// By file name in the save directory.
bool map_save(const std::string& file_name, const Map& m);  // false if not valid_map()
std::optional<Map> map_load(const std::string& file_name);
bool map_file_exists(const std::string& file_name);

// ---- asset file system ------------------------------------------------------
// Roots are searched last-added first, so a voice-pack folder laid over the
// bundled assets wins. Paths are relative, with '/' separators; a path that
// is absolute, holds "..", a backslash or a NUL is refused.
namespace assets {
void clear_roots();
void add_root(const std::filesystem::path& dir);
bool valid_path(const std::string& rel);
bool exists(const std::string& rel);
std::optional<std::filesystem::path> resolve(const std::string& rel);
std::optional<std::string> read(const std::string& rel);
}  // namespace assets

}  // namespace eng::storage
