// Save directory, atomic file writes and the protected key-value map files.
// The container layout is described in docs/save-format.md.
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/storage.h"

#ifdef _WIN32
#include <process.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace eng::storage {
namespace {

namespace fs = std::filesystem;

fs::path g_save_dir;

constexpr const char* kMagic = "DINOSAVE";
constexpr int kVersion = 1;

std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[i] = c;
  }
  return t;
}

// CRC-32 as used by zip and PNG (reflected, polynomial 0xEDB88320).
uint32_t crc32(const std::string& s) {
  static const auto table = make_crc_table();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : s) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

bool valid_value(const Map& v) {
  if (v.is_string()) return true;
  if (v.is_number_integer()) return true;  // signed and unsigned
  if (v.is_number_float()) return std::isfinite(v.get<double>());
  return false;
}

bool all_digits(const std::string& s, bool hex) {
  if (s.empty()) return false;
  for (char c : s) {
    bool ok = (c >= '0' && c <= '9') || (hex && ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')));
    if (!ok) return false;
  }
  return true;
}

fs::path in_save_dir(const fs::path& path) {
  if (path.is_absolute() || g_save_dir.empty()) return path;
  return g_save_dir / path;
}

long process_id() {
#ifdef _WIN32
  return static_cast<long>(_getpid());
#else
  return static_cast<long>(getpid());
#endif
}

#ifndef _WIN32
bool write_all(int fd, const std::string& bytes) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

// Makes the rename itself durable. Not every file system allows it; a
// failure here does not undo the write.
void sync_dir(const fs::path& dir) {
  int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}
#endif

}  // namespace

// ---- save directory -----------------------------------------------------------

void set_save_dir(const fs::path& dir) {
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  g_save_dir = dir;
}

const fs::path& save_dir() { return g_save_dir; }

fs::path save_path(const std::string& file_name) { return in_save_dir(fs::path(file_name)); }

bool write_file_atomic(const fs::path& path, const std::string& bytes) {
  const fs::path target = in_save_dir(path);
  const fs::path dir = target.parent_path();
  const fs::path tmp = dir / (target.filename().string() + ".tmp-" + std::to_string(process_id()));
#ifdef _WIN32
  {
    std::FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::remove(tmp.string().c_str());
      return false;
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return false;
  }
  return true;
#else
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  bool ok = write_all(fd, bytes);
  ok = ok && ::fsync(fd) == 0;
  ok = (::close(fd) == 0) && ok;
  if (!ok || ::rename(tmp.c_str(), target.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return false;
  }
  sync_dir(dir);
  return true;
#endif
}

std::optional<std::string> read_file(const fs::path& path) {
  const fs::path p = in_save_dir(path);
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

// ---- key-value maps -------------------------------------------------------------

bool valid_map(const Map& m) {
  if (!m.is_object()) return false;
  for (const auto& [key, value] : m.items()) {
    if (!valid_value(value)) return false;
  }
  return true;
}

std::string encode_map(const Map& m) {
  // Texts that are not valid UTF-8 are saved with U+FFFD rather than
  // failing the whole save.
  const std::string payload = m.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  char crc[16];
  std::snprintf(crc, sizeof crc, "%08x", static_cast<unsigned>(crc32(payload)));
  std::string out = std::string(kMagic) + " " + std::to_string(kVersion) + " " +
                    std::to_string(payload.size()) + " " + crc + "\n";
  out += payload;
  return out;
}

std::optional<Map> decode_map(const std::string& bytes) {
  const size_t nl = bytes.find('\n');
  if (nl == std::string::npos || nl > 64) return std::nullopt;
  const std::string header = bytes.substr(0, nl);

  // Exactly four fields separated by single spaces.
  std::vector<std::string> fields;
  size_t start = 0;
  while (true) {
    size_t sp = header.find(' ', start);
    fields.push_back(header.substr(start, sp == std::string::npos ? std::string::npos : sp - start));
    if (sp == std::string::npos) break;
    start = sp + 1;
  }
  if (fields.size() != 4) return std::nullopt;
  if (fields[0] != kMagic || fields[1] != std::to_string(kVersion)) return std::nullopt;
  if (!all_digits(fields[2], false) || fields[2].size() > 12) return std::nullopt;
  if (!all_digits(fields[3], true) || fields[3].size() != 8) return std::nullopt;

  const std::string payload = bytes.substr(nl + 1);
  if (std::stoull(fields[2]) != payload.size()) return std::nullopt;
  if (std::stoul(fields[3], nullptr, 16) != crc32(payload)) return std::nullopt;

  Map m = Map::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (m.is_discarded() || !valid_map(m)) return std::nullopt;
  return m;
}

bool map_save(const std::string& file_name, const Map& m) {
  if (!valid_map(m)) return false;
  return write_file_atomic(save_path(file_name), encode_map(m));
}

std::optional<Map> map_load(const std::string& file_name) {
  auto bytes = read_file(save_path(file_name));
  if (!bytes) return std::nullopt;
  return decode_map(*bytes);
}

bool map_file_exists(const std::string& file_name) {
  std::error_code ec;
  return fs::is_regular_file(save_path(file_name), ec);
}

}  // namespace eng::storage
