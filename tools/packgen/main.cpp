// packgen --in DIR --out OUT [--folder sound]
//
// Builds the downloadable voice packs: every sub-folder DIR/<code>/ holding
// voice files becomes the archive OUT/<code>.tar (ustar, the files at its
// top level, sorted by name), and OUT/index.json lists each pack with its id
// "<folder>/<code>", file, size and SHA-256. A missing DIR gives an empty
// index. Unchanged archives are rewritten byte for byte the same.
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include "extensions/packfile.h"

namespace fs = std::filesystem;

namespace {

std::string read_all(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool write_all(const fs::path& p, const std::string& bytes) {
  // Writes to a sibling ".tmp" file and renames it over p, so the old file stays in place while
  // the new bytes are being written. The inner scope closes the stream before the rename.
  const fs::path tmp = p.string() + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) return false;
  }
  std::error_code ec;
  fs::rename(tmp, p, ec);
  return !ec;
}

int usage() {
  std::cerr << "usage: packgen --in <voice folder> --out <packs folder> [--folder sound]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  fs::path in, out;
  std::string folder = "sound";
  for (int i = 1; i < argc; ++i) {
    // Steps i onto the flag's value, so the loop's own ++i then lands on the next flag: with "--in
    // a --out b", i goes 1, 2, then 3. A flag at the very end gets nullptr, leaves i alone and
    // falls through to usage().
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (!std::strcmp(argv[i], "--in") && (v = value())) in = v;
    else if (!std::strcmp(argv[i], "--out") && (v = value())) out = v;
    else if (!std::strcmp(argv[i], "--folder") && (v = value())) folder = v;
    else return usage();
  }
  if (in.empty() || out.empty()) return usage();
  std::error_code ec;
  fs::create_directories(out, ec);
  if (ec) {
    std::cerr << "packgen: cannot make " << out << "\n";
    return 1;
  }

  std::vector<std::string> codes;
  if (fs::is_directory(in))
    for (const auto& d : fs::directory_iterator(in))
      if (d.is_directory()) codes.push_back(d.path().filename().string());
  // Directory order is unspecified; sorting keeps the order of the packs in the index the same
  // from run to run.
  std::sort(codes.begin(), codes.end());

  nlohmann::json packs = nlohmann::json::array();
  for (const std::string& code : codes) {
    if (!ext::pack::voice_pack_id(folder + "/" + code)) {
      std::cerr << "packgen: " << folder << "/" << code << " is not a voice pack the game accepts; skipped\n";
      continue;
    }
    std::vector<ext::pack::TarEntry> entries;
    for (const auto& f : fs::directory_iterator(in / code)) {
      if (!f.is_regular_file()) continue;
      const std::string name = f.path().filename().string();
      if (!ext::pack::safe_entry_name(name)) continue;
      entries.emplace_back(name, read_all(f.path()));
    }
    if (entries.empty()) continue;
    // The archive's bytes follow the order of its entries, so without this sort the same files
    // could give another tar and another SHA-256.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
    const std::string tar = ext::pack::tar_write(entries);
    const std::string file = code + ".tar";
    const fs::path dest = out / file;
    // An archive that already holds exactly these bytes is left untouched.
    if (!fs::exists(dest) || read_all(dest) != tar) {
      if (!write_all(dest, tar)) {
        std::cerr << "packgen: cannot write " << dest << "\n";
        return 1;
      }
    }
    // Size and hash come from the bytes in memory, so the entry is the same whether the archive
    // was just written or left alone.
    packs.push_back({{"id", folder + "/" + code},
                     {"file", file},
                     {"size", tar.size()},
                     {"sha256", ext::pack::sha256_hex(tar)}});
  }
  // Written last: an archive that fails above returns before this point, and the previous index
  // stays.
  const std::string index = nlohmann::json{{"packs", packs}}.dump(1) + "\n";
  if (!write_all(out / "index.json", index)) {
    std::cerr << "packgen: cannot write the index\n";
    return 1;
  }
  std::cout << "packgen: " << packs.size() << " packs in " << out.string() << "\n";
  return 0;
}
