/*
 * Checks drawing targets: how they nest, map coordinates, are read back, copied, resized and lost.
 * A canvas() call pushes its surface as the target and surface_reset_target() goes back to the one
 * before, ending at the application surface. Reading takes a surface id, so a surface can be
 * checked whether or not it is the target.
 */
#include "draw_fixture.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

TEST_F(DrawTest, TargetsNest) {
  eng::SurfaceId a = canvas(8, 8);
  eng::SurfaceId b = canvas(8, 8);  // set on top of a
  gfx::draw_sprite(solid(1, 1, {0, 255, 0, 255}), 0, 1, 1);
  gfx::surface_reset_target();  // back to a
  gfx::draw_sprite(solid(1, 1, {255, 0, 0, 255}), 0, 2, 2);
  gfx::surface_reset_target();  // back to the application surface
  gfx::clear(eng::Color(0, 0, 255));
  EXPECT_TRUE(near(pixel(b, 1, 1), {0, 255, 0, 255}));
  EXPECT_EQ(pixel(b, 2, 2)[3], 0);
  EXPECT_TRUE(near(pixel(a, 2, 2), {255, 0, 0, 255}));
  EXPECT_EQ(pixel(a, 1, 1)[3], 0);
  EXPECT_TRUE(near(pixel(gfx::application_surface(), 5, 5), {0, 0, 255, 255}));
  EXPECT_EQ(pixel(a, 5, 5)[3], 0);
}

TEST_F(DrawTest, SurfaceUsesItsOwnPixelsWhateverTheView) {
  gfx::view_set(500, 300, 64, 48);
  eng::SurfaceId s = canvas(16, 16);
  gfx::draw_sprite(solid(1, 1, {255, 255, 255, 255}), 0, 3, 4);
  EXPECT_EQ(pixel(s, 3, 4)[3], 255);
  gfx::surface_reset_target();
  // the application surface maps the view: room (532, 324) is its centre
  gfx::draw_sprite(solid(1, 1, {255, 255, 255, 255}), 0, 532, 324);
  // Room (532, 324) is (32, 24) into the 64 x 48 view and lands on pixel (64, 48), so the view is
  // drawn at twice its size here.
  EXPECT_EQ(pixel(gfx::application_surface(), 64, 48)[0], 255);
}

TEST_F(DrawTest, OpaqueBoxHonoursLimit) {
  eng::SurfaceId s = canvas(32, 32);
  gfx::draw_sprite(solid(3, 2, {255, 255, 255, 50}), 0, 2, 3);
  gfx::draw_sprite(solid(4, 5, {255, 255, 255, 200}), 0, 10, 12);
  eng::Rect r;
  // Alpha 50 is about 0.2 and 200 about 0.78 of 255, so a limit of 0.5 finds only the second
  // sprite and 0.1 joins both: x 2 to 10 + 4 = 14, y 3 to 12 + 5 = 17.
  ASSERT_TRUE(gfx::surface_opaque_box(s, 0.5, &r));
  EXPECT_EQ(r.left, 10);
  EXPECT_EQ(r.top, 12);
  EXPECT_EQ(r.width(), 4);
  EXPECT_EQ(r.height(), 5);
  ASSERT_TRUE(gfx::surface_opaque_box(s, 0.1, &r));
  EXPECT_EQ(r.left, 2);
  EXPECT_EQ(r.top, 3);
  EXPECT_EQ(r.right, 14);
  EXPECT_EQ(r.bottom, 17);
  eng::SurfaceId empty = canvas(8, 8);
  // Clear pixels do not count even at limit 0, and r, still holding the last box, is emptied on
  // failure.
  EXPECT_FALSE(gfx::surface_opaque_box(empty, 0, &r));
  EXPECT_EQ(r.width(), 0);
}

TEST_F(DrawTest, SpriteFromSurfaceRegionWithOrigin) {
  eng::SurfaceId s = canvas(16, 16);
  gfx::draw_sprite(solid(2, 2, {255, 0, 0, 255}), 0, 4, 4);
  gfx::draw_sprite(solid(1, 1, {0, 0, 255, 255}), 0, 9, 9);
  gfx::surface_reset_target();
  // Surface (4, 4) becomes sprite (0, 0), so the blue pixel at 9 moves to 5; drawn at (8, 8) with
  // origin (1, 1) it lands on 12.
  eng::SpriteId spr = gfx::sprite_from_surface(s, 4, 4, 6, 6, 1, 1);
  ASSERT_TRUE(spr);
  EXPECT_EQ(gfx::sprite_width(spr), 6);
  const auto px = gfx::sprite_pixels(spr);
  EXPECT_TRUE(near(pixel_of(px, 6, 0, 0), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, 6, 5, 5), {0, 0, 255, 255}, 0));
  EXPECT_EQ(pixel_of(px, 6, 2, 2)[3], 0);
  // the copy does not follow later changes of the surface
  gfx::surface_set_target(s);
  gfx::clear(eng::kWhite, 1);
  gfx::surface_reset_target();
  eng::SurfaceId t = canvas(16, 16);
  gfx::draw_sprite(spr, 0, 8, 8);  // origin (1,1): top-left at (7,7)
  EXPECT_TRUE(near(pixel(t, 7, 7), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(t, 12, 12), {0, 0, 255, 255}));
  EXPECT_EQ(pixel(t, 6, 6)[3], 0);
}

TEST_F(DrawTest, DrawSurfaceScaledAndPart) {
  eng::SurfaceId src = canvas(4, 4);
  gfx::draw_sprite(solid(2, 2, {255, 0, 0, 255}), 0, 0, 0);
  gfx::draw_sprite(solid(2, 2, {0, 255, 0, 255}), 0, 2, 2);
  gfx::surface_reset_target();
  eng::SurfaceId dst = canvas(16, 16);
  // Doubled, the source fills 0 to 7: red up to 3, green from 4. The part drawn next is the green
  // corner, unscaled, on 12 and 13.
  gfx::draw_surface(src, 0, 0, 2, 2);
  gfx::draw_surface_part(src, 2, 2, 2, 2, 12, 12);
  EXPECT_TRUE(near(pixel(dst, 1, 1), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(dst, 6, 6), {0, 255, 0, 255}));
  EXPECT_EQ(pixel(dst, 9, 9)[3], 0);
  EXPECT_TRUE(near(pixel(dst, 13, 13), {0, 255, 0, 255}));
  EXPECT_EQ(pixel(dst, 11, 11)[3], 0);
}

TEST_F(DrawTest, ResizeFreeAndLoss) {
  eng::SurfaceId s = gfx::surface_create(8, 8);
  gfx::surface_resize(s, 20, 10);
  EXPECT_EQ(gfx::surface_width(s), 20);
  EXPECT_EQ(gfx::surface_height(s), 10);
  eng::SurfaceId t = gfx::surface_create(4, 4);
  gfx::surface_free(t);
  EXPECT_FALSE(gfx::surface_exists(t));
  gfx::surface_set_target(s);
  // The lost surface is the current target at this point, so the engine has to fall back to the
  // application surface by itself.
  gfx::lose_surfaces();
  EXPECT_FALSE(gfx::surface_exists(s));
  EXPECT_EQ(gfx::surface_pixel(s, 0, 0), 0u);
  EXPECT_TRUE(gfx::surface_pixels(s).empty());
  // drawing goes on into the application surface, which the engine keeps
  ASSERT_TRUE(gfx::surface_exists(gfx::application_surface()));
  gfx::draw_sprite(solid(1, 1, {255, 255, 255, 255}), 0, 2, 2);
  EXPECT_EQ(pixel(gfx::application_surface(), 2, 2)[0], 255);
  eng::SurfaceId u = gfx::surface_create(4, 4);
  EXPECT_TRUE(gfx::surface_exists(u));
  EXPECT_NE(u, s);
}

}  // namespace
