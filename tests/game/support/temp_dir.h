// Folders a test owns: a fresh empty folder, or a private copy of the
// generated assets that the test may change. Removed with the object.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <nlohmann/json.hpp>

namespace test_support {

class TempDir {
 public:
  explicit TempDir(const std::string& tag) {
    static int next = 0;
    dir_ = std::filesystem::temp_directory_path() /
           (tag + "-" + std::to_string(::getpid()) + "-" + std::to_string(next++));
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  std::string path() const { return dir_.string(); }

  // Writes `j` to config/<name> (the configuration files the extensions read).
  void write_config(const std::string& name, const nlohmann::json& j) const {
    std::filesystem::create_directories(dir_ / "config");
    std::ofstream(dir_ / "config" / name) << j.dump();
  }

 private:
  std::filesystem::path dir_;
};

// A copy of the generated assets (TEST_ASSETS_DIR), optionally without their
// configuration folder.
class AssetCopy : public TempDir {
 public:
  explicit AssetCopy(const std::string& tag, bool with_config = true) : TempDir(tag) {
    for (const auto& e : std::filesystem::directory_iterator(TEST_ASSETS_DIR))
      if (with_config || e.path().filename() != "config")
        std::filesystem::copy(e.path(), dir() / e.path().filename(), std::filesystem::copy_options::recursive);
  }
};

}  // namespace test_support
