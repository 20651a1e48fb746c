// Shared helpers of the draw tests: a headless context per test and small
// pictures made from pixels.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "engine/draw.h"

namespace drawtest {

using Px = std::array<int, 4>;  // r, g, b, a

class DrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::gfx::WindowConfig cfg;
    cfg.width = 128;
    cfg.height = 96;
    cfg.headless = true;
    ASSERT_TRUE(eng::gfx::init(cfg));
  }
  void TearDown() override { eng::gfx::shutdown(); }
};

// A w x h picture of one colour.
inline eng::SpriteId solid(int w, int h, Px c, double xo = 0, double yo = 0) {
  std::vector<uint8_t> px(size_t(w) * h * 4);
  for (size_t i = 0; i < px.size(); i += 4)
    for (int k = 0; k < 4; ++k) px[i + k] = uint8_t(c[k]);
  return eng::gfx::sprite_from_pixels(px, w, h, xo, yo);
}

// A transparent surface, set as the target.
inline eng::SurfaceId canvas(int w, int h, Px clear = {0, 0, 0, 0}) {
  eng::SurfaceId s = eng::gfx::surface_create(w, h);
  eng::gfx::surface_set_target(s);
  eng::gfx::clear(eng::Color(uint8_t(clear[0]), uint8_t(clear[1]), uint8_t(clear[2])), clear[3] / 255.0);
  return s;
}

inline Px pixel(eng::SurfaceId s, int x, int y) {
  const uint32_t v = eng::gfx::surface_pixel(s, x, y);
  return {int(v >> 16 & 255), int(v >> 8 & 255), int(v & 255), int(v >> 24)};
}

inline Px pixel_of(const std::vector<uint8_t>& rgba, int w, int x, int y) {
  const size_t i = (size_t(y) * w + x) * 4;
  return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

// Channel-wise comparison with a tolerance for rounding.
inline ::testing::AssertionResult near(Px got, Px want, int tol = 1) {
  for (int k = 0; k < 4; ++k)
    if (std::abs(got[k] - want[k]) > tol)
      return ::testing::AssertionFailure() << "got (" << got[0] << "," << got[1] << "," << got[2] << ","
                                           << got[3] << ") want (" << want[0] << "," << want[1] << ","
                                           << want[2] << "," << want[3] << ")";
  return ::testing::AssertionSuccess();
}

}  // namespace drawtest
