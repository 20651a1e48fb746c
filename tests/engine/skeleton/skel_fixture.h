// Shared set-up for the skeleton and collision tests: a headless GL context,
// a temporary asset folder, and a small rig in the skeleton file format.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "engine/draw.h"
#include "engine/storage.h"

namespace skeltest {

namespace fs = std::filesystem;

// The rig: root at the sprite's position; "arm" 10 px right of it, turned
// 90° (so its x axis points up); "hand" 5 px along the arm. "body" is a
// 20 × 10 region on the root, "tip" a 2 × 2 region on the hand.
inline nlohmann::ordered_json rig_json() {
  return nlohmann::ordered_json::parse(R"({
    "format": "dino-skeleton", "version": 1,
    "width": 40, "height": 40, "origin": [20, 20],
    "bones": [
      {"name": "root", "parent": null},
      {"name": "arm", "parent": "root", "x": 10, "rotation": 90},
      {"name": "hand", "parent": "arm", "x": 5}
    ],
    "slots": [
      {"name": "body", "bone": "root", "attachment": "box"},
      {"name": "tip", "bone": "hand", "color": "ffffffff", "attachment": "dot"}
    ],
    "attachments": {
      "box": {"image": "white.png", "width": 20, "height": 10},
      "dot": {"image": "white.png", "width": 2, "height": 2}
    },
    "animations": {
      "wave": {"duration": 10,
               "bones": {"arm": {"rotate": [{"frame": 0, "angle": 0}, {"frame": 10, "angle": 90}]}}},
      "blink": {"duration": 4,
                "slots": {"body": {
                  "color": [{"frame": 0, "color": "ffffffff"}, {"frame": 4, "color": "ffffff00"}],
                  "attachment": [{"frame": 0, "name": "box"}, {"frame": 2, "name": null}]}}}
    }
  })");
}

inline std::vector<uint8_t> solid_rgba(int w, int h, uint8_t r = 255, uint8_t g = 255, uint8_t b = 255,
                                       uint8_t a = 255) {
  std::vector<uint8_t> px;
  for (int i = 0; i < w * h; ++i) px.insert(px.end(), {r, g, b, a});
  return px;
}

// One GL context for the whole test program, and an asset root in a fresh
// temporary folder per test.
class GfxTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static bool ready = eng::gfx::init({.width = 320, .height = 240, .headless = true});
    ASSERT_TRUE(ready) << "no headless GL context";
  }

  void SetUp() override {
    std::string tmpl = (fs::temp_directory_path() / "skeltest-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
    eng::storage::assets::clear_roots();
    eng::storage::assets::add_root(dir_);
  }

  void TearDown() override {
    eng::storage::assets::clear_roots();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void write_text(const std::string& rel, const std::string& text) {
    fs::create_directories((dir_ / rel).parent_path());
    std::ofstream(dir_ / rel) << text;
  }
  void write_png(const std::string& rel, const std::vector<uint8_t>& rgba, int w, int h) {
    fs::create_directories((dir_ / rel).parent_path());
    ASSERT_TRUE(eng::gfx::save_png((dir_ / rel).string(), rgba, w, h));
  }
  // Writes the rig (or a changed copy) with its 4 × 4 white picture.
  void write_rig(const std::string& rel, const nlohmann::ordered_json& j = rig_json()) {
    write_text(rel, j.dump());
    write_png((fs::path(rel).parent_path() / "white.png").string(), solid_rgba(4, 4), 4, 4);
  }

  fs::path dir_;
};

}  // namespace skeltest
