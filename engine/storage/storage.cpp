// Save directory, atomic file writes and the protected key-value map files.
// The container layout is described in docs/save-format.md.
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

#include "engine/platform.h"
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

// Written by set_save_dir without a lock, so it has to be set before another thread starts saving.
// While it is empty, relative paths resolve against the working directory.
fs::path g_save_dir;

constexpr const char* kMagic = "DINOSAVE";
constexpr int kVersion = 1;

std::array<uint32_t, 256> make_crc_table() {
  std::array<uint32_t, 256> t{};
  for (uint32_t i = 0; i < 256; ++i) {
    uint32_t c = i;
    // One step per bit: a set low bit shifts and then folds in the polynomial. For i = 128 the
    // first seven steps only shift, leaving 1, and the eighth gives 0xEDB88320.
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

// Booleans, null, arrays and nested objects are refused. So are NaN and infinity: JSON has no
// number for them and the library would write null, which decode_map would then reject.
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

std::string errno_text(int e) { return std::error_code(e, std::generic_category()).message(); }

// "<what>: <reason>" into *error; always false.
bool failed(std::string* error, const std::string& what) {
  if (error) *error = what;
  return false;
}

#ifndef _WIN32
// write() may take fewer bytes than asked: with 10 bytes and a first call that takes 4, p moves on
// by 4 and the loop asks for the remaining 6. EINTR means a signal came before a byte was written,
// so the same range is tried again.
bool write_all(int fd, const std::string& bytes, std::string* error) {
  const char* p = bytes.data();
  size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return failed(error, "write: " + errno_text(errno));
    }
    if (n == 0) return failed(error, "write: short write");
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

namespace {
// Saves are written from the main thread and from the remote-asset worker.
std::mutex g_write_counts_mutex;

// Callers hold g_write_counts_mutex for as long as they use the returned reference.
std::map<std::string, uint64_t>& write_counts() {
  static std::map<std::string, uint64_t> counts;
  return counts;
}

void count_write(const fs::path& target) {
  std::lock_guard<std::mutex> lock(g_write_counts_mutex);
  // "a/./b" and "a/b" share one counter. write_count builds its key the same way, and the two must
  // stay alike.
  ++write_counts()[target.lexically_normal().string()];
}
}  // namespace

uint64_t write_count(const fs::path& path) {
  const std::string key = in_save_dir(path).lexically_normal().string();
  std::lock_guard<std::mutex> lock(g_write_counts_mutex);
  auto it = write_counts().find(key);
  return it == write_counts().end() ? 0 : it->second;
}

bool write_file_atomic(const fs::path& path, const std::string& bytes, std::string* error) {
  const fs::path target = in_save_dir(path);
  // Counted before the write starts, so the number is of attempts, failed ones included.
  count_write(target);
  const fs::path dir = target.parent_path();
  // The temporary sits beside its target because a rename replaces a file in one step only within
  // one file system. For "slot.sav" and process 4711 it is "slot.sav.tmp-4711", the pattern
  // remove_stale_temporaries looks for.
  const fs::path tmp = dir / (target.filename().string() + ".tmp-" + std::to_string(process_id()));
#ifdef _WIN32
  {
    std::FILE* f = std::fopen(tmp.string().c_str(), "wb");
    if (!f) return failed(error, "open: " + errno_text(errno));
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = std::fflush(f) == 0 && ok;
    // The close stands left of && so that it runs even after a failed write; an open handle would
    // leak and keep the temporary from being removed.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) {
      std::remove(tmp.string().c_str());
      return failed(error, "write failed");
    }
  }
  std::error_code ec;
  fs::rename(tmp, target, ec);
  if (ec) {
    fs::remove(tmp, ec);
    return failed(error, "rename: " + ec.message());
  }
  return true;
#else
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return failed(error, "open: " + errno_text(errno));
  std::string why;
  bool ok = write_all(fd, bytes, &why);
  // The data must reach the disk before the rename does, or a power cut could leave the final name
  // pointing at an incomplete file.
  if (ok && ::fsync(fd) != 0) ok = failed(&why, "fsync: " + errno_text(errno));
  // The descriptor is closed on failure too, but the message keeps the first cause.
  if (::close(fd) != 0 && ok) ok = failed(&why, "close: " + errno_text(errno));
  if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) ok = failed(&why, "rename: " + errno_text(errno));
  if (!ok) {
    ::unlink(tmp.c_str());
    return failed(error, why);
  }
  sync_dir(dir);
  return true;
#endif
}

// nullopt covers a missing file, a non-regular one, one above max_bytes and a failed read. An
// empty file is a success and gives an empty string.
std::optional<std::string> read_file(const fs::path& path, uint64_t max_bytes) {
  const fs::path p = in_save_dir(path);
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  const uint64_t size = fs::file_size(p, ec);
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::string out;
  out.resize(static_cast<size_t>(size));
  in.read(out.data(), static_cast<std::streamsize>(size));
  if (static_cast<uint64_t>(in.gcount()) != size) return std::nullopt;
  // A file that grew while we read it is not the file we sized.
  if (in.peek() != std::char_traits<char>::eof()) return std::nullopt;
  return out;
}

int remove_stale_temporaries() {
  std::error_code ec;
  const fs::path dir = g_save_dir.empty() ? fs::path(".") : g_save_dir;
  const std::string own = ".tmp-" + std::to_string(process_id());
  int removed = 0;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    const size_t at = name.rfind(".tmp-");
    // For "a.sav.tmp-99" the marker is at 5 and the digits start at 10. A name with nothing before
    // the marker, or with something other than digits after it, is left alone.
    if (at == std::string::npos || at == 0 || !all_digits(name.substr(at + 5), false)) continue;
    // Another thread of this process may still be writing its temporary. Comparing up to the end
    // of the name keeps process 12 from matching ".tmp-123".
    if (name.compare(at, std::string::npos, own) == 0) continue;
    std::error_code rc;
    if (it->is_regular_file(rc) && fs::remove(it->path(), rc)) ++removed;
  }
  return removed;
}

// ---- key-value maps -------------------------------------------------------------

bool valid_map(const Map& m) {
  if (!m.is_object()) return false;
  for (const auto& [key, value] : m.items()) {
    if (!valid_value(value)) return false;
  }
  return true;
}

// The payload {"a":1} is 7 bytes, so the file reads "DINOSAVE 1 7 ", the eight checksum digits, a
// newline and then those 7 bytes. The length counts bytes, not characters, and both it and the
// checksum cover the payload alone.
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

// The JSON parser is reached only by a payload whose length and checksum agree with the header.
// `why` may be null and is left untouched on success.
std::optional<Map> decode_map(const std::string& bytes, std::string* why) {
  auto refuse = [&](const char* what) -> std::optional<Map> {
    if (why) *why = what;
    return std::nullopt;
  };
  if (bytes.empty()) return refuse("empty file");
  if (bytes.size() > kMaxMapBytes) return refuse("larger than any save");
  const size_t nl = bytes.find('\n');
  // The longest header accepted below takes 8+1+1+1+12+1+8 = 32 characters, so 64 is ample and
  // still bounds the text that gets split.
  if (nl == std::string::npos || nl > 64) return refuse("no header line");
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
  if (fields.size() != 4) return refuse("header is not four fields");
  if (fields[0] != kMagic) return refuse("not a save file (magic)");
  if (fields[1] != std::to_string(kVersion)) return refuse("unknown format version");
  // all_digits refuses an empty field, and twelve digits stay far below the limit of uint64_t, so
  // std::stoull below has no reason to throw.
  if (!all_digits(fields[2], false) || fields[2].size() > 12) return refuse("bad length field");
  if (!all_digits(fields[3], true) || fields[3].size() != 8) return refuse("bad checksum field");

  const std::string payload = bytes.substr(nl + 1);
  const uint64_t length = std::stoull(fields[2]);
  if (length > payload.size()) return refuse("truncated (shorter than its header says)");
  if (length < payload.size()) return refuse("trailing bytes after the map");
  if (std::stoul(fields[3], nullptr, 16) != crc32(payload)) return refuse("checksum mismatch");

  // Keys past the cap are not even inserted (an ordered map pays per key for
  // every key before it); their presence alone refuses the file.
  size_t keys = 0;
  // Depth 1 means the keys of the top-level object. Returning false drops the entry while parsing
  // goes on, so `keys` has to be checked afterwards, or a shortened map would pass as the whole
  // one.
  Map::parser_callback_t count_keys = [&keys](int depth, Map::parse_event_t event, Map&) {
    if (event == Map::parse_event_t::key && depth == 1) return ++keys <= kMaxMapKeys;
    return true;
  };
  Map m = Map::parse(payload, count_keys, /*allow_exceptions=*/false);
  if (m.is_discarded()) return refuse("payload is not valid JSON");
  if (keys > kMaxMapKeys) return refuse("more keys than any save");
  if (!valid_map(m)) return refuse("payload is not a map of numbers and texts");
  return m;
}

bool map_save(const std::string& file_name, const Map& m) {
  if (!valid_map(m)) {
    platform::log_line("save: " + file_name + " not written: the map holds a value that cannot be saved");
    return false;
  }
  std::string why;
  if (write_file_atomic(save_path(file_name), encode_map(m), &why)) return true;
  platform::log_line("save: " + file_name + " not written: " + why);
  return false;
}

// The result tells three cases apart: `missing` for no file, a text in `problem` for a file that
// is there but unusable, and `map` for success.
MapRead map_read(const std::string& file_name) {
  MapRead r;
  const fs::path p = save_path(file_name);
  std::error_code ec;
  const auto status = fs::status(p, ec);
  if (!fs::exists(status)) {
    r.missing = true;
    return r;
  }
  if (!fs::is_regular_file(status)) {
    r.problem = "not a regular file";
    return r;
  }
  // Asked here to give a precise message. read_file applies the cap again, and if the size query
  // fails it is read_file that decides.
  const uint64_t size = fs::file_size(p, ec);
  if (!ec && size > kMaxMapBytes) {
    r.problem = "larger than any save (" + std::to_string(size) + " bytes)";
    return r;
  }
  auto bytes = read_file(p, kMaxMapBytes);
  if (!bytes) {
    r.problem = "cannot be read";
    return r;
  }
  r.map = decode_map(*bytes, &r.problem);
  return r;
}

std::optional<Map> map_load(const std::string& file_name) { return map_read(file_name).map; }

// Returns the new file name, or "" when the rename failed, in which case no older copy is deleted.
std::string set_aside(const std::string& file_name) {
  const fs::path p = save_path(file_name);
  const fs::path dir = p.parent_path();
  const std::string prefix = p.filename().string() + ".bad-";

  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm utc{};
#ifdef _WIN32
  gmtime_s(&utc, &now);
#else
  gmtime_r(&now, &utc);
#endif
  char stamp[32];
  // Fixed-width UTC fields make text order equal time order. The stamp must stay free of dashes,
  // as the first dash found below starts the sequence number.
  std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
  // Copies of this name so far; the stamps sort by time, and a copy made in
  // the same second as another gets the next number ("-2", "-3", ...).
  std::error_code ec;
  struct Copy {
    std::string name, stamp;
    int seq;
  };
  std::vector<Copy> copies;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (n.rfind(prefix, 0) != 0) continue;
    const std::string rest = n.substr(prefix.size());
    const size_t dash = rest.find('-');
    copies.push_back({n, rest.substr(0, dash), dash == std::string::npos ? 1 : std::atoi(rest.c_str() + dash + 1)});
  }
  int seq = 1;
  // With copies 1 and 3 of this second present, seq ends at 4, so a gap left by a deleted copy is
  // not filled.
  for (const Copy& c : copies)
    if (c.stamp == stamp) seq = std::max(seq, c.seq + 1);
  const std::string name = prefix + stamp + (seq > 1 ? "-" + std::to_string(seq) : "");
  fs::rename(p, dir / name, ec);
  if (ec) return "";
  copies.push_back({name, stamp, seq});

  // Only the newest few stay.
  std::sort(copies.begin(), copies.end(),
            [](const Copy& a, const Copy& b) { return a.stamp != b.stamp ? a.stamp < b.stamp : a.seq < b.seq; });
  // Oldest first: with five copies and a limit of 3, i = 0 and 1 are removed. Adding to i instead
  // of subtracting from size() avoids unsigned wrap-around when there are fewer copies than the
  // limit.
  for (size_t i = 0; i + kKeepBadCopies < copies.size(); ++i) fs::remove(dir / copies[i].name, ec);
  return name;
}

// Tells only that a regular file is there; map_read may still refuse its contents.
bool map_file_exists(const std::string& file_name) {
  std::error_code ec;
  return fs::is_regular_file(save_path(file_name), ec);
}

}  // namespace eng::storage
