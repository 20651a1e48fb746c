// Read-only asset file system: a stack of folders searched newest first.
//
// Asset names come from data files and, in the voice-pack case, from folders
// we did not write ourselves, so every name is checked twice: once by its
// spelling (no absolute paths, no "..", no backslashes, no NULs) and once
// after joining it to a root, where the real path must still lie inside the
// root (a symlink inside a pack must not reach the rest of the disk).
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <system_error>

#include "engine/storage.h"

namespace eng::storage::assets {
namespace {

namespace fs = std::filesystem;

struct Root {
  fs::path dir;
  bool packs = false;  // answers only inside installed packs
};

std::shared_mutex g_mutex;
std::vector<Root> g_roots;  // in the order added; searched back to front

// The folder as a stable, absolute path, so the containment check compares
// like with like.
fs::path normalise_root(const fs::path& dir) {
  std::error_code ec;
  fs::path abs = fs::absolute(dir, ec);
  if (ec) abs = dir;
  fs::path canon = fs::weakly_canonical(abs, ec);
  if (ec) return abs.lexically_normal();
  return canon;
}

// True when `p` is `root` or lies below it, component by component (a
// string prefix would let "/data/assets2" pass for "/data/assets").
bool inside(const fs::path& root, const fs::path& p) {
  auto r = root.begin(), re = root.end();
  auto q = p.begin(), qe = p.end();
  for (; r != re; ++r, ++q) {
    if (r->empty()) continue;  // a trailing separator gives an empty last element
    if (q == qe || *r != *q) return false;
  }
  return true;
}

// A pack root holds "<folder>/<name>/..." pack folders, each installed only
// once its manifest "<folder>/<name>.pack.json" stands next to it; it answers
// for nothing else (no loose files, no half-installed or foreign folders).
bool inside_installed_pack(const fs::path& root, const std::string& rel) {
  const size_t a = rel.find('/');
  if (a == std::string::npos) return false;
  const size_t b = rel.find('/', a + 1);
  if (b == std::string::npos || b + 1 >= rel.size()) return false;
  std::error_code ec;
  return fs::is_regular_file(root / (rel.substr(0, b) + ".pack.json"), ec);
}

std::optional<fs::path> resolve_in(const Root& r, const std::string& rel) {
  const fs::path& root = r.dir;
  if (r.packs && !inside_installed_pack(root, rel)) return std::nullopt;
  std::error_code ec;
  fs::path joined = root / fs::path(rel);
  fs::path real = fs::weakly_canonical(joined, ec);
  if (ec || !inside(root, real)) return std::nullopt;
  if (!fs::is_regular_file(real, ec) || ec) return std::nullopt;
  return joined;
}

}  // namespace

void clear_roots() {
  std::unique_lock lock(g_mutex);
  g_roots.clear();
}

void add_root(const fs::path& dir) {
  fs::path root = normalise_root(dir);
  std::unique_lock lock(g_mutex);
  g_roots.push_back({std::move(root), false});
}

void add_pack_root(const fs::path& dir) {
  fs::path root = normalise_root(dir);
  std::unique_lock lock(g_mutex);
  g_roots.push_back({std::move(root), true});
}

bool valid_path(const std::string& rel) {
  if (rel.empty()) return false;
  if (rel.front() == '/') return false;
  if (rel.size() >= 2 && rel[1] == ':') return false;  // drive letter, "C:..."
  for (char c : rel) {
    if (c == '\\' || c == '\0') return false;
  }
  size_t start = 0;
  while (start <= rel.size()) {
    size_t end = rel.find('/', start);
    if (end == std::string::npos) end = rel.size();
    if (rel.compare(start, end - start, "..") == 0 && end - start == 2) return false;
    start = end + 1;
  }
  return true;
}

std::optional<fs::path> resolve(const std::string& rel) {
  if (!valid_path(rel)) return std::nullopt;
  std::shared_lock lock(g_mutex);
  for (auto it = g_roots.rbegin(); it != g_roots.rend(); ++it) {
    if (auto p = resolve_in(*it, rel)) return p;
  }
  return std::nullopt;
}

bool exists(const std::string& rel) { return resolve(rel).has_value(); }

std::optional<std::string> read(const std::string& rel, uint64_t max_bytes) {
  auto p = resolve(rel);
  if (!p) return std::nullopt;
  std::error_code ec;
  const uint64_t size = fs::file_size(*p, ec);
  if (ec || size > max_bytes) return std::nullopt;
  std::ifstream in(*p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream ss;
  ss << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return std::move(ss).str();
}

}  // namespace eng::storage::assets
