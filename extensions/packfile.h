// Voice-pack files: the SHA-256 of a byte string and a small ustar (POSIX tar)
// reader and writer. Used by the remote-assets layer to verify and unpack a
// downloaded pack and by tools/packgen to build them; no network code here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ext::pack {

// Lowercase hexadecimal SHA-256 of `bytes`.
std::string sha256_hex(const std::string& bytes);

// Incremental SHA-256 for streamed data.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(const void* data, size_t n);
  std::string hex();  // finishes; call once

 private:
  void* ctx_;
};

struct TarEntry {
  TarEntry() = default;
  TarEntry(std::string n, std::string d, char t = '0', std::string l = {})
      : name(std::move(n)), data(std::move(d)), type(t), link(std::move(l)) {}
  std::string name;   // path inside the pack folder, '/' separated
  std::string data;
  char type = '0';    // '0' regular file, '5' folder, anything else refused on read
  std::string link;   // link target (only written, for tests of refused entries)
};

// The languages a voice pack may exist for: the game's 19 language codes but
// "en", whose voice lines ship with the game and are never replaced.
bool voice_pack_code(std::string_view code);
// A pack id as packs are named: exactly "sound/<code>" with a voice_pack_code.
// Anything else (another folder, "sound/en", a path) names no pack.
bool voice_pack_id(std::string_view id);

// True for a relative path that stays inside its folder: not empty, not
// absolute, no backslash, no NUL, no control characters, and no component
// that is empty, "." or "..".
bool safe_entry_name(const std::string& name);

// Writes the entries as an ustar archive, exactly as given (names are not
// checked: the writer also builds hostile fixtures). Names longer than the
// ustar fields allow are cut.
std::string tar_write(const std::vector<TarEntry>& entries);

// Reads a whole ustar archive. Refuses (nullopt, *error set) a damaged
// header or checksum, a truncated entry, an unsafe name, or any entry that is
// not a regular file or a folder (links, devices, ...). Folder entries are
// returned too (type '5', empty data).
std::optional<std::vector<TarEntry>> tar_read(const std::string& bytes, std::string* error);

}  // namespace ext::pack
