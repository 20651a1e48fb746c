// Point sprites: where they land, their picture, colour and alpha, and their
// size through the view.
#include <vector>

#include "draw_fixture.h"
#include "engine/frame_loop.h"

using namespace drawtest;
namespace gfx = eng::gfx;

namespace {

// 8 x 8: top half red, bottom half green, the right column of the top half
// blue (to tell left from right and top from bottom).
eng::SpriteId quarters() {
  std::vector<uint8_t> px(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &px[size_t(y * 8 + x) * 4];
      p[3] = 255;
      if (y >= 4) p[1] = 255;
      else if (x >= 4) p[2] = 255;
      else p[0] = 255;
    }
  return gfx::sprite_from_pixels(px, 8, 8);
}

using PointsTest = DrawTest;

TEST_F(PointsTest, PointsLandOnTheirPixelsWithTheFramesPictureColourAndAlpha) {
  auto spr = quarters();
  auto s = canvas(64, 64, {0, 0, 0, 255});
  const float xy[] = {12, 12, 40, 20, 20, 48};
  const uint8_t rgba[] = {255, 255, 255, 255,  // as drawn
                          255, 255, 255, 128,  // half alpha
                          0, 255, 255, 255};   // red taken out
  gfx::draw_point_sprites(spr, 0, xy, rgba, 3, 8);
  gfx::surface_reset_target();

  // First point: the square 8..15 each way, picture upright.
  EXPECT_TRUE(near(pixel(s, 9, 9), {255, 0, 0, 255}));    // top left: red
  EXPECT_TRUE(near(pixel(s, 14, 9), {0, 0, 255, 255}));   // top right: blue
  EXPECT_TRUE(near(pixel(s, 9, 14), {0, 255, 0, 255}));   // bottom: green
  EXPECT_TRUE(near(pixel(s, 14, 14), {0, 255, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 7, 12), {0, 0, 0, 255}));     // just outside
  EXPECT_TRUE(near(pixel(s, 16, 12), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 12, 7), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 12, 16), {0, 0, 0, 255}));
  // Second point at half alpha over black.
  EXPECT_TRUE(near(pixel(s, 37, 17), {128, 0, 0, 255}, 2));
  EXPECT_TRUE(near(pixel(s, 40, 22), {0, 128, 0, 255}, 2));
  // Third point: its colour multiplies the picture (red gone).
  EXPECT_TRUE(near(pixel(s, 17, 45), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 22, 45), {0, 0, 255, 255}));
  EXPECT_TRUE(near(pixel(s, 20, 50), {0, 255, 0, 255}));
  // Nothing elsewhere.
  EXPECT_TRUE(near(pixel(s, 50, 50), {0, 0, 0, 255}));
}

TEST_F(PointsTest, TintAndAlphaApplyToEveryPointWithoutColours) {
  auto white = solid(4, 4, {255, 255, 255, 255});
  auto s = canvas(32, 32, {0, 0, 0, 0});
  const float xy[] = {8, 8, 24, 24};
  gfx::set_alpha(0.5);
  gfx::draw_point_sprites(white, 0, xy, nullptr, 2, 4, eng::Color(255, 0, 255), 1.0);
  gfx::set_alpha(1);
  gfx::surface_reset_target();
  // Straight alpha over clear: colour * 0.5, alpha 0.5.
  EXPECT_TRUE(near(pixel(s, 8, 8), {128, 0, 128, 128}, 2));
  EXPECT_TRUE(near(pixel(s, 24, 24), {128, 0, 128, 128}, 2));
  EXPECT_TRUE(near(pixel(s, 16, 16), {0, 0, 0, 0}));
}

TEST_F(PointsTest, SizeFollowsTheViewScale) {
  auto white = solid(4, 4, {255, 255, 255, 255});
  // The application surface is 128 x 96; a 64 x 48 view doubles everything.
  gfx::frame_begin_draw();
  gfx::view_set(0, 0, 64, 48);
  gfx::clear(eng::kBlack, 1);
  const float xy[] = {20, 20};
  gfx::draw_point_sprites(white, 0, xy, nullptr, 1, 6);  // 6 room units -> 12 pixels
  gfx::draw_rectangle(0, 0, 0, 0, false);  // a later batched draw still lands
  const auto px = gfx::surface_pixels(gfx::application_surface());
  const int w = gfx::surface_width(gfx::application_surface());
  // Centre (40, 40) in pixels; the square covers 34..45.
  EXPECT_TRUE(near(pixel_of(px, w, 34, 40), {255, 255, 255, 255}));
  EXPECT_TRUE(near(pixel_of(px, w, 45, 34), {255, 255, 255, 255}));
  EXPECT_TRUE(near(pixel_of(px, w, 33, 40), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel_of(px, w, 46, 40), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel_of(px, w, 40, 46), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel_of(px, w, 1, 1), {255, 255, 255, 255}));  // the rectangle, 2 x 2 pixels
  // A moved view moves the point with it.
  gfx::view_set(10, 10, 64, 48);
  gfx::clear(eng::kBlack, 1);
  gfx::draw_point_sprites(white, 0, xy, nullptr, 1, 6);
  const auto moved = gfx::surface_pixels(gfx::application_surface());
  EXPECT_TRUE(near(pixel_of(moved, w, 20, 20), {255, 255, 255, 255}));  // centre now (20, 20)
  EXPECT_TRUE(near(pixel_of(moved, w, 14, 20), {255, 255, 255, 255}));
  EXPECT_TRUE(near(pixel_of(moved, w, 13, 20), {0, 0, 0, 255}));
  EXPECT_TRUE(near(pixel_of(moved, w, 40, 40), {0, 0, 0, 255}));
}

TEST_F(PointsTest, WithAShaderSetThePointsGoAsTheSamePicture) {
  auto spr = quarters();
  auto s = canvas(32, 32, {0, 0, 0, 255});
  const float xy[] = {12, 12};
  gfx::shader_set(gfx::shader_get("shd_desaturate"));
  gfx::draw_point_sprites(spr, 0, xy, nullptr, 1, 8);
  gfx::shader_reset();
  gfx::surface_reset_target();
  EXPECT_TRUE(near(pixel(s, 9, 9), {76, 76, 76, 255}, 2));     // grey of red
  EXPECT_TRUE(near(pixel(s, 9, 14), {150, 150, 150, 255}, 2));  // grey of green
  EXPECT_TRUE(near(pixel(s, 16, 12), {0, 0, 0, 255}));
}

}  // namespace
