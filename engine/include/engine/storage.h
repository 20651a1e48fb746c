// Storage: the save directory, key-value map files and the read-only asset
// file system.
//
// Key-value map files ("setting.json" and the like) use our own protected
// container (see docs/save-format.md): a header line with a magic, a format
// version, the payload length and its CRC-32, then the map as JSON. Values are
// numbers or texts; key order is kept. A corrupt, truncated, foreign or
// oversized file reads as "no map" (map_read says why). Writes are atomic:
// temporary file, flush, fsync, rename; a write that fails leaves the old file
// and logs one line naming the file and the error.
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
// On failure the previous file is untouched and *error (when given) says why.
bool write_file_atomic(const std::filesystem::path& path, const std::string& bytes, std::string* error = nullptr);
// How many times a file of the save folder was written since the start
// (path as given to write_file_atomic or map_save).
uint64_t write_count(const std::filesystem::path& path);
// The whole file; nullopt when it is missing, not a regular file, larger than
// max_bytes or cannot be read.
std::optional<std::string> read_file(const std::filesystem::path& path, uint64_t max_bytes = UINT64_MAX);

// Removes the "<name>.tmp-<pid>" files that saves interrupted by a kill left
// in the save directory (any process id but our own). Returns how many.
int remove_stale_temporaries();

// ---- key-value maps -------------------------------------------------------
// Far above anything the game writes (its largest file is under 1 KiB): a
// bigger file is damage, not a save, and reads as corrupt before it is parsed.
inline constexpr uint64_t kMaxMapBytes = 64 * 1024;
inline constexpr size_t kMaxMapKeys = 1024;
// Copies of unreadable files kept by set_aside, newest first.
inline constexpr int kKeepBadCopies = 3;

// True for an object whose values are all texts or finite numbers.
bool valid_map(const Map& m);
// Encodes as given; map_save refuses a map that is not valid_map().
std::string encode_map(const Map& m);
// nullopt for anything but a whole, intact map file; *why says what is wrong.
std::optional<Map> decode_map(const std::string& bytes, std::string* why = nullptr);
// By file name in the save directory. A failed save logs its reason.
bool map_save(const std::string& file_name, const Map& m);  // false if not valid_map()
std::optional<Map> map_load(const std::string& file_name);
bool map_file_exists(const std::string& file_name);

// A load that tells a missing file from a damaged one.
struct MapRead {
  std::optional<Map> map;  // set when the file loaded
  bool missing = false;    // no file of that name
  std::string problem;     // why an existing file did not load
};
MapRead map_read(const std::string& file_name);
// Moves a file that did not load out of the way, to "<name>.bad-<UTC time>"
// in the same folder, so a fresh save cannot overwrite it; only the newest
// kKeepBadCopies copies of that name stay. Returns the copy's file name, ""
// when the file could not be moved.
std::string set_aside(const std::string& file_name);

// ---- asset file system ------------------------------------------------------
// Roots are searched last-added first, so a voice-pack folder laid over the
// bundled assets wins. Paths are relative, with '/' separators; a path that
// is absolute, holds "..", a backslash or a NUL is refused.
namespace assets {
void clear_roots();
void add_root(const std::filesystem::path& dir);
// A root of downloaded packs: it answers only for paths inside an installed
// pack, "<folder>/<name>/..." with the manifest "<folder>/<name>.pack.json"
// present, so a stray or half-installed folder never shadows the assets.
void add_pack_root(const std::filesystem::path& dir);
bool valid_path(const std::string& rel);
bool exists(const std::string& rel);
std::optional<std::filesystem::path> resolve(const std::string& rel);
// nullopt also for a file larger than max_bytes (not read at all).
std::optional<std::string> read(const std::string& rel, uint64_t max_bytes = UINT64_MAX);
}  // namespace assets

}  // namespace eng::storage
