/*
 * Drives whole frames and reads back the window, the application surface or a saved picture. Each
 * frame runs in the same order: begin the room pass, draw in room coordinates, draw the
 * application surface to the window, then present. What is drawn between the last two steps lands
 * in window pixels. The view, the clip and the drawing switch are module state, so the place where
 * a test sets them within that order decides which pass they affect.
 */
#include "draw_fixture.h"
#include "engine/frame_loop.h"
#include "tests/game/support/temp_dir.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

TEST_F(DrawTest, LetterboxedSurfaceAndRoomMapping) {
  gfx::window_resize(800, 600);  // 4:3
  gfx::surface_resize(gfx::application_surface(), 1600, 900);  // 16:9
  gfx::view_set(0, 0, 1024, 576);
  // The 1600 x 900 surface fits the 800-pixel width at scale 0.5, which gives 800 x 450. The 150
  // rows left over are split evenly, 75 above and 75 below.
  const eng::Rect r = gfx::app_surface_window_rect();
  EXPECT_DOUBLE_EQ(r.left, 0);
  EXPECT_DOUBLE_EQ(r.top, 75);
  EXPECT_DOUBLE_EQ(r.width(), 800);
  EXPECT_DOUBLE_EQ(r.height(), 450);
  struct Case {
    double wx, wy, rx, ry;
  };
  // One window pixel covers 1024 / 800 = 1.28 room units, measured from the picture's corner at
  // (0, 75). For (200, 187.5) that gives 200 * 1.28 = 256 and 112.5 * 1.28 = 144.
  for (const Case& c : {Case{400, 300, 512, 288}, Case{0, 75, 0, 0}, Case{800, 525, 1024, 576},
                        Case{200, 187.5, 256, 144}}) {
    const eng::Vec2 p = gfx::window_to_room(c.wx, c.wy);
    EXPECT_NEAR(p.x, c.rx, 1e-9) << c.wx << "," << c.wy;
    EXPECT_NEAR(p.y, c.ry, 1e-9) << c.wx << "," << c.wy;
  }

  // What is drawn agrees with the mapping.
  gfx::frame_begin_draw();
  gfx::set_color(eng::Color(0, 0, 255));
  gfx::draw_rectangle(0, 0, 1024, 576, false);
  gfx::set_color(eng::Color(255, 0, 0));
  gfx::draw_rectangle(250, 138, 261, 149, false);  // around room (256, 144)
  gfx::frame_draw_window();
  gfx::frame_present();
  const auto px = gfx::window_pixels();
  ASSERT_EQ(px.size(), 800u * 600 * 4);
  EXPECT_TRUE(near(pixel_of(px, 800, 400, 73), {0, 0, 0, 255}, 0));  // bar
  EXPECT_TRUE(near(pixel_of(px, 800, 400, 77), {0, 0, 255, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, 800, 400, 527), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, 800, 200, 187), {255, 0, 0, 255}, 0));
  const eng::Vec2 hit = gfx::window_to_room(200, 187);
  EXPECT_NEAR(hit.x, 256, 1);
  EXPECT_NEAR(hit.y, 144, 1);
}

TEST_F(DrawTest, AppSurfaceDrawCanBeSwitchedOff) {
  gfx::frame_begin_draw();
  gfx::clear(eng::Color(0, 255, 0));
  gfx::app_surface_draw_enable(false);
  gfx::frame_draw_window();
  // post-draw: window pixels
  gfx::set_color(eng::Color(255, 0, 0));
  // Both corners are filled, so 10..19 paints pixel 19 and leaves pixel 20 black.
  gfx::draw_rectangle(10, 10, 19, 19, false);
  gfx::frame_present();
  const auto px = gfx::window_pixels();
  const int w = gfx::window_width();
  EXPECT_TRUE(near(pixel_of(px, w, 50, 50), {0, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, w, 10, 10), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, w, 19, 19), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, w, 20, 20), {0, 0, 0, 255}, 0));
}

// A clip keeps one frame's room pass (its clear too, and point sprites and
// vertex buffers alike) inside its box of the application surface; the rest
// keeps the last frame, other surfaces are drawn whole, and the next frame
// is drawn whole again.
TEST_F(DrawTest, AClipKeepsOneFramesRoomPassInsideItsBox) {
  const eng::SurfaceId app = gfx::application_surface();
  gfx::view_set(0, 0, 128, 96);
  gfx::app_surface_draw_enable(false);  // the surface holds its own pixels
  gfx::frame_begin_draw(eng::Color(0, 0, 255));
  gfx::frame_draw_window();
  gfx::frame_present();

  // Set after one frame is presented and before the next begins, so that the red clear in
  // frame_begin_draw is confined as well.
  gfx::app_surface_clip(eng::Rect{8, 4, 40, 20});
  gfx::frame_begin_draw(eng::Color(255, 0, 0));
  const eng::SpriteId green = solid(1, 1, {0, 255, 0, 255});
  gfx::draw_sprite_stretched(green, 0, 0, 0, 64, 96);
  // The point lies within the clip's rows but far to the right of its columns, so only the clip
  // keeps it off the surface.
  const float xy[2] = {100, 12};
  gfx::draw_point_sprites(green, 0, xy, nullptr, 1, 8);
  const eng::VertexBufferId vb = gfx::vbuffer_create(
      {{0, 40}, {128, 40}, {0, 96}, {128, 40}, {128, 96}, {0, 96}});
  gfx::vbuffer_draw(vb, green);
  eng::SurfaceId other = canvas(16, 16);
  gfx::draw_sprite_stretched(green, 0, 0, 0, 16, 16);
  gfx::surface_reset_target();
  gfx::frame_draw_window();
  gfx::frame_present();
  struct Case {
    int x, y;
    Px want;
  };
  // The box is half open: (8, 4) and (39, 19) are its first and last pixels, while column 40 and
  // row 20 already keep the blue of the frame before.
  for (const Case& c : {Case{8, 4, {0, 255, 0, 255}}, Case{39, 19, {0, 255, 0, 255}}, Case{7, 10, {0, 0, 255, 255}},
                        Case{40, 10, {0, 0, 255, 255}}, Case{20, 3, {0, 0, 255, 255}}, Case{20, 20, {0, 0, 255, 255}},
                        Case{100, 12, {0, 0, 255, 255}}, Case{20, 60, {0, 0, 255, 255}}})
    EXPECT_TRUE(near(pixel(app, c.x, c.y), c.want)) << c.x << "," << c.y;
  EXPECT_TRUE(near(pixel(other, 15, 15), {0, 255, 0, 255}));

  gfx::frame_begin_draw(eng::Color(255, 0, 0));
  gfx::frame_draw_window();
  gfx::frame_present();
  // (100, 80) lies outside the old box, so red there shows that the clip ended with its frame.
  for (const auto& [x, y] : {std::pair{20, 10}, std::pair{100, 80}})
    EXPECT_TRUE(near(pixel(app, x, y), {255, 0, 0, 255})) << x << "," << y;
  gfx::vbuffer_delete(vb);
}

TEST_F(DrawTest, ScreenPictureIsTheLastPresentedFrame) {
  gfx::frame_begin_draw();
  gfx::clear(eng::Color(10, 20, 30));
  gfx::draw_sprite(solid(1, 1, {255, 255, 255, 255}), 0, 3, 2);
  gfx::frame_draw_window();
  gfx::frame_present();
  // the next frame is under way: the picture still shows the last one
  gfx::frame_begin_draw();
  gfx::clear(eng::Color(200, 0, 0));
  gfx::frame_draw_window();
  eng::SpriteId shot = gfx::sprite_from_screen();
  ASSERT_TRUE(shot);
  EXPECT_EQ(gfx::sprite_width(shot), gfx::window_width());
  const auto px = gfx::sprite_pixels(shot);
  const int w = gfx::window_width();
  EXPECT_TRUE(near(pixel_of(px, w, 0, 0), {10, 20, 30, 255}, 0));
  EXPECT_TRUE(near(pixel_of(px, w, 3, 2), {255, 255, 255, 255}, 0));
  gfx::frame_present();
  EXPECT_TRUE(near(pixel_of(gfx::window_pixels(), w, 0, 0), {200, 0, 0, 255}, 0));
}

TEST_F(DrawTest, SavesPng) {
  test_support::TempDir tmp("draw-save");
  const std::string path = (tmp.dir() / "save_test.png").string();
  std::vector<uint8_t> px = {1, 2, 3, 4, 250, 251, 252, 253};
  // Two pixels of four bytes use up the 8 bytes exactly; a width of 3 would need 12.
  ASSERT_TRUE(gfx::save_png(path, px, 2, 1));
  EXPECT_FALSE(gfx::save_png(path, px, 3, 1));  // too few bytes
}

}  // namespace
