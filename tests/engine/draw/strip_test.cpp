// Triangle-strip vertex buffers with texture coordinates on the texture
// page, a frame's rectangle on its page, and the hose-strip shaders that
// bend such a buffer along a curve. Read back from surfaces.
#include <gtest/gtest.h>

#include "draw_fixture.h"
#include "engine/storage.h"
#include "game/support/temp_dir.h"

namespace {

using namespace drawtest;
namespace gfx = eng::gfx;

// A picture of two 4 x 4 frames side by side: frame 0 green, frame 1 red.
eng::SpriteId green_then_red() {
  std::vector<uint8_t> px(8 * 4 * 4);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8_t* p = &px[size_t(y * 8 + x) * 4];
      p[0] = x < 4 ? 0 : 255;
      p[1] = x < 4 ? 255 : 0;
      p[2] = 0;
      p[3] = 255;
    }
  return gfx::sprite_from_pixels(px, 8, 4);
}

class StripTest : public DrawTest {
 protected:
  void SetUp() override {
    DrawTest::SetUp();
    if (HasFatalFailure()) return;
    // Two frames on one page: written as a PNG and loaded with frames = 2.
    eng::SpriteId one = green_then_red();
    ASSERT_TRUE(gfx::save_png((tmp.dir() / "two.png").string(), gfx::sprite_pixels(one), 8, 4));
    gfx::sprite_delete(one);
    eng::storage::assets::clear_roots();
    eng::storage::assets::add_root(tmp.dir());
    picture = gfx::sprite_load("two.png", 2);
    ASSERT_TRUE(gfx::sprite_exists(picture));
  }
  void TearDown() override {
    eng::storage::assets::clear_roots();
    DrawTest::TearDown();
  }
  test_support::TempDir tmp{"strip-test"};
  eng::SpriteId picture;
};

TEST_F(StripTest, FramesOfOnePageHaveTheirOwnRectangles) {
  ASSERT_EQ(gfx::sprite_frames(picture), 2);
  const eng::Rect f0 = gfx::sprite_uv_rect(picture, 0), f1 = gfx::sprite_uv_rect(picture, 1);
  EXPECT_DOUBLE_EQ(f0.left, 0);
  EXPECT_DOUBLE_EQ(f0.right, 0.5);
  EXPECT_DOUBLE_EQ(f0.top, 0);
  EXPECT_DOUBLE_EQ(f0.bottom, 1);
  EXPECT_DOUBLE_EQ(f1.left, 0.5);
  EXPECT_DOUBLE_EQ(f1.right, 1);
  const eng::Rect none = gfx::sprite_uv_rect(eng::SpriteId{}, 0);
  EXPECT_DOUBLE_EQ(none.right, 1);
  EXPECT_DOUBLE_EQ(none.bottom, 1);
}

TEST_F(StripTest, StripBufferWithPageCoordinatesDrawsOnlyItsPartOfThePage) {
  const int before = gfx::vbuffer_live_count();
  // Four vertices, two triangles, covering (4..28, 4..28); u inside frame 1.
  const eng::Rect f1 = gfx::sprite_uv_rect(picture, 1);
  const double u0 = f1.left + 0.1 * f1.width(), u1 = f1.right - 0.1 * f1.width();
  std::vector<gfx::Vertex> strip = {{4, 28, u0, 0.9}, {4, 4, u0, 0.1}, {28, 28, u1, 0.9}, {28, 4, u1, 0.1}};
  eng::VertexBufferId vb =
      gfx::vbuffer_create(strip, {gfx::Primitive::triangle_strip, gfx::TexCoords::page});
  ASSERT_TRUE(vb);
  EXPECT_EQ(gfx::vbuffer_vertex_count(vb), 4);
  EXPECT_EQ(gfx::vbuffer_live_count(), before + 1);
  eng::SurfaceId s = canvas(32, 32);
  gfx::vbuffer_draw(vb, picture, 0);  // the frame given does not move page coordinates
  // Both triangles of the strip are filled, with frame 1's red only.
  EXPECT_TRUE(near(pixel(s, 8, 24), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 24, 8), {255, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 16, 16), {255, 0, 0, 255}));
  EXPECT_EQ(pixel(s, 30, 30)[3], 0);
  gfx::vbuffer_delete(vb);
  EXPECT_FALSE(gfx::vbuffer_exists(vb));
  EXPECT_EQ(gfx::vbuffer_vertex_count(vb), 0);
  EXPECT_EQ(gfx::vbuffer_live_count(), before);
}

TEST_F(StripTest, HoseShadersBendTheStripAlongTheCurveWithFrameZeroOnly) {
  // A strip of 17 columns: position (t, side), u across frame 0 only.
  const eng::Rect f0 = gfx::sprite_uv_rect(picture, 0);
  std::vector<gfx::Vertex> strip;
  for (int i = 0; i < 17; ++i) {
    const double t = i / 16.0;
    const double u = f0.left + f0.width() / 16 * i;
    strip.push_back({t, 0, u, f0.bottom});
    strip.push_back({t, 1, u, f0.top});
  }
  eng::VertexBufferId vb =
      gfx::vbuffer_create(strip, {gfx::Primitive::triangle_strip, gfx::TexCoords::page});
  for (const char* name : {"shd_textured_curve4p", "shd_textured_curve4pw"}) {
    SCOPED_TRACE(name);
    eng::ShaderId sh = gfx::shader_get(name);
    ASSERT_TRUE(sh);
    for (const char* u : {"v_p1", "v_p2", "v_p3", "v_p4", "f_width", "f_alpha", "f_shift"})
      EXPECT_GE(gfx::shader_uniform(sh, u), 0) << u;
    eng::SurfaceId s = canvas(64, 64);
    gfx::shader_set(sh);
    // An arch from (8, 56) up over (32, ~20) down to (56, 56).
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p1"), 8, 56);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p2"), 8, 8);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p3"), 56, 8);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p4"), 56, 56);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_width"), 8);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_alpha"), 1);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_shift"), 0);
    gfx::vbuffer_draw(vb, picture, 0);
    gfx::shader_reset();
    EXPECT_TRUE(near(pixel(s, 32, 20), {0, 255, 0, 255}, 40));  // the apex at t = 0.5
    EXPECT_TRUE(near(pixel(s, 10, 50), {0, 255, 0, 255}, 40));  // near p1
    EXPECT_EQ(pixel(s, 32, 50)[3], 0);                          // the chord is not drawn
    EXPECT_EQ(pixel(s, 32, 10)[3], 0);                          // outside the width
    // Frame 1's red never shows along the strip's length.
    int red = 0;
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        const Px p = pixel(s, x, y);
        if (p[3] > 0 && p[0] > 128) ++red;
      }
    EXPECT_EQ(red, 0);

    // Half the alpha: f_alpha multiplies the picture's.
    eng::SurfaceId t = canvas(64, 64);
    gfx::shader_set(sh);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_alpha"), 0.5);
    gfx::blend_enable(false);
    gfx::vbuffer_draw(vb, picture, 0);
    gfx::blend_enable(true);
    gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_alpha"), 1);
    gfx::shader_reset();
    EXPECT_NEAR(pixel(t, 32, 20)[3], 128, 3);
  }
  gfx::vbuffer_delete(vb);
}

}  // namespace
