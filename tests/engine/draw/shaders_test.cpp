/*
 * Draws small pictures through built-in and test-supplied shaders into off-screen surfaces and
 * compares the pixels read back with worked-out values. A canvas() call makes its surface the
 * current target, so the draws that follow land there. A shader is looked up or built, set, given
 * its uniforms, used for a draw and then reset. The last test leaves shaders aside and covers raw
 * triangles and vertex buffers.
 */
#include <cmath>

#include "draw_fixture.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

// 16 x 16 black opaque picture with one white pixel (or a white column).
eng::SpriteId dot_picture(bool column) {
  std::vector<uint8_t> px(16 * 16 * 4, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &px[size_t(y * 16 + x) * 4];
      p[3] = 255;
      if (x == 8 && (column || y == 8)) p[0] = p[1] = p[2] = 255;
    }
  return gfx::sprite_from_pixels(px, 16, 16);
}

struct BlurCase {
  const char* shader;
  double level;
  bool spreads_x, spreads_y;
};

void PrintTo(const BlurCase& c, std::ostream* os) { *os << c.shader << " " << c.level; }

class Blur : public DrawTest, public ::testing::WithParamInterface<BlurCase> {};

TEST_P(Blur, SpreadsWithLevel) {
  const BlurCase& c = GetParam();
  eng::SpriteId pic = dot_picture(false);
  eng::SurfaceId s = canvas(16, 16);
  eng::ShaderId sh = gfx::shader_get(c.shader);
  ASSERT_TRUE(sh);
  const int lvl = gfx::shader_uniform(sh, "blur_lvl"), step = gfx::shader_uniform(sh, "pixel_size");
  ASSERT_GE(lvl, 0);
  ASSERT_GE(step, 0);
  gfx::shader_set(sh);
  gfx::shader_uniform_f(lvl, c.level);
  // One texel of the 16-pixel picture in 0..1 texture coordinates.
  gfx::shader_uniform_f(step, 1.0 / 16);
  // With blending off the surface takes the shader's output as it is, so the alpha check on the
  // centre reads what the shader wrote.
  gfx::blend_enable(false);
  gfx::draw_sprite(pic, 0, 0, 0);
  gfx::shader_reset();
  const Px centre = pixel(s, 8, 8);
  // Comparing two bools checks both ways: a neighbour must light up when the axis spreads and stay
  // exactly 0 when it does not.
  EXPECT_EQ(pixel(s, 7, 8)[0] > 0, c.spreads_x);
  EXPECT_EQ(pixel(s, 9, 8)[0] > 0, c.spreads_x);
  EXPECT_EQ(pixel(s, 8, 7)[0] > 0, c.spreads_y);
  EXPECT_EQ(centre[0] < 255, c.spreads_x || c.spreads_y);
  EXPECT_EQ(pixel(s, 0, 0)[0], 0);  // reach is limited
  EXPECT_EQ(centre[3], 255);
}

INSTANTIATE_TEST_SUITE_P(Cases, Blur,
                         ::testing::Values(BlurCase{"shd_hrz_blur", 0, false, false},
                                           BlurCase{"shd_hrz_blur", 3, true, false},
                                           BlurCase{"shd_blur", 0, false, false},
                                           BlurCase{"shd_blur", 2, true, true}),
                         [](const auto& info) {
                           // Test names must be unique and may not hold a dot, so the level is cut
                           // to an int: shd_blur at 2 gives shd_blur_2. Levels 2 and 2.5 of one
                           // shader would collide.
                           return std::string(info.param.shader) + "_" + std::to_string(int(info.param.level));
                         });

TEST_F(DrawTest, ShaderStaysOnUntilReset) {
  // A full column is needed because the blur is horizontal: rows 4 and 20 are checked, and a
  // single dot would light row 8 alone.
  eng::SpriteId pic = dot_picture(true);
  eng::SurfaceId s = canvas(16, 32);
  eng::ShaderId sh = gfx::shader_get("shd_hrz_blur");
  gfx::shader_set(sh);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "blur_lvl"), 4);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "pixel_size"), 1.0 / 16);
  gfx::blend_enable(false);
  gfx::draw_sprite(pic, 0, 0, 0);
  gfx::shader_reset();
  gfx::shader_set(sh);  // uniforms kept by the shader
  gfx::draw_sprite(pic, 0, 0, 16);
  gfx::shader_reset();
  EXPECT_GT(pixel(s, 7, 4)[0], 0);
  EXPECT_GT(pixel(s, 7, 20)[0], 0);
  gfx::draw_sprite(pic, 0, 0, 0);  // plain again
  EXPECT_EQ(pixel(s, 7, 4)[0], 0);
}

TEST_F(DrawTest, UniformLookup) {
  eng::ShaderId sh = gfx::shader_get("shd_blur");
  ASSERT_TRUE(sh);
  EXPECT_GE(gfx::shader_uniform(sh, "blur_lvl"), 0);
  EXPECT_EQ(gfx::shader_uniform(sh, "blur_lvl"), gfx::shader_uniform(sh, "blur_lvl"));
  EXPECT_EQ(gfx::shader_uniform(sh, "no_such"), -1);
  EXPECT_FALSE(gfx::shader_get("shd_no_such"));
  for (const char* n : {"shd_hrz_blur", "shd_blur", "shd_inv_alpha", "shd_hose", "shd_desaturate"})
    EXPECT_TRUE(gfx::shader_get(n)) << n;
}

// The body declares neither u_tex, v_uv, v_color nor finish(), so it compiles only if the prelude
// supplies them. The sprite is red, so green in the result can come only from f_green.
TEST_F(DrawTest, AGameShaderIsAFragmentBodyOnTheEnginesPrelude) {
  EXPECT_FALSE(gfx::shader_get("shd_test_tint"));
  eng::ShaderId sh = gfx::shader_add("shd_test_tint", R"(
uniform float f_green;
void main() { finish(vec4(0.0, f_green, 0.0, texture2D(u_tex, v_uv).a * v_color.a)); }
)");
  ASSERT_TRUE(sh);
  EXPECT_EQ(gfx::shader_get("shd_test_tint"), sh);
  eng::SurfaceId s = canvas(8, 8);
  gfx::shader_set(sh);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_green"), 1);
  gfx::draw_sprite(solid(8, 8, {255, 0, 0, 255}), 0, 0, 0);
  gfx::shader_reset();
  EXPECT_TRUE(near(pixel(s, 4, 4), {0, 255, 0, 255}));
  EXPECT_FALSE(gfx::shader_add("shd_test_broken", "void main() { no_such(); }"));
}

// Mask pixels match sprite pixels one to one, although the mask is 16 x 16 and the sprite 8 x 8.
// Screen (21, 22) is local (1, 2) and is kept; (26, 22) is local (6, 2), where the mask is empty.
// Local (1, 7) would read the empty mask row 15 if the mask were fitted to the sprite.
TEST_F(DrawTest, InvAlphaMasksAtLocalPosition) {
  eng::SurfaceId mask = canvas(16, 16);
  gfx::set_color(eng::kWhite);
  gfx::draw_rectangle(0, 0, 3, 7, false);  // opaque where local x < 4
  gfx::surface_reset_target();
  eng::SurfaceId s = canvas(40, 40);
  eng::ShaderId sh = gfx::shader_get("shd_inv_alpha");
  const int sampler = gfx::shader_sampler(sh, "s_tex");
  ASSERT_GE(sampler, 0);
  gfx::shader_set(sh);
  gfx::shader_sampler_set(sampler, mask);
  gfx::draw_sprite(solid(8, 8, {255, 0, 0, 255}), 0, 20, 20);
  gfx::shader_reset();
  EXPECT_TRUE(near(pixel(s, 21, 22), {255, 0, 0, 255}));
  EXPECT_EQ(pixel(s, 26, 22)[3], 0);
  EXPECT_EQ(pixel(s, 21, 27)[3], 255);
}

TEST_F(DrawTest, HoseFollowsTheCurve) {
  eng::SurfaceId s = canvas(64, 64);
  eng::ShaderId sh = gfx::shader_get("shd_hose");
  gfx::shader_set(sh);
  // With these as the control points of a cubic curve, t = 0.5 gives x = (10 + 3*10 + 3*54 + 54) /
  // 8 = 32 and y = (50 + 3*10 + 3*10 + 50) / 8 = 20, the apex checked below.
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p1"), 10, 50);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p2"), 10, 10);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p3"), 54, 10);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_p4"), 54, 50);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_width"), 6);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_alpha"), 1);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_shift"), 0);
  std::vector<gfx::Vertex> strip;
  for (int i = 0; i <= 32; ++i)
    for (int side = 0; side < 2; ++side) {
      gfx::Vertex v;
      // Only u and v are filled in: u is the place along the curve and v the side, and the shader
      // works out the position. The sides in turn make 33 columns, joined by 64 triangles.
      v.u = i / 32.0;
      v.v = side;
      strip.push_back(v);
    }
  gfx::draw_triangle_strip(strip, solid(4, 4, {0, 255, 0, 255}));
  gfx::shader_reset();
  EXPECT_EQ(pixel(s, 32, 20)[1], 255);  // the curve's apex at t = 0.5
  EXPECT_EQ(pixel(s, 10, 49)[1], 255);  // near p1
  EXPECT_EQ(pixel(s, 32, 50)[3], 0);    // the chord is not drawn
  EXPECT_EQ(pixel(s, 32, 12)[3], 0);    // outside the width
}

TEST_F(DrawTest, CompiledShaderAndBadSource) {
  // Both stages are given whole here, with no prelude. The test sets tint but not u_proj, so the
  // draw itself has to supply the projection.
  const std::string vs = R"(
attribute vec2 a_pos;
uniform vec4 u_proj;
void main() { gl_Position = vec4(a_pos * u_proj.xy + u_proj.zw, 0.0, 1.0); }
)";
  const std::string fs = R"(
precision mediump float;
uniform vec4 tint;
void main() { gl_FragColor = tint; }
)";
  eng::ShaderId sh = gfx::shader_compile("shd_test_flat", vs, fs);
  ASSERT_TRUE(sh);
  EXPECT_EQ(gfx::shader_get("shd_test_flat"), sh);
  eng::SurfaceId s = canvas(8, 8);
  gfx::shader_set(sh);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "tint"), 0, 1, 0, 1);
  gfx::draw_sprite(solid(2, 2, {255, 0, 0, 255}), 0, 1, 1);
  gfx::shader_reset();
  EXPECT_TRUE(near(pixel(s, 1, 1), {0, 255, 0, 255}));
  EXPECT_FALSE(gfx::shader_compile("shd_broken", vs, "void main() { nonsense }"));
}

TEST_F(DrawTest, TrianglesCarryVertexColourAndTexture) {
  eng::SurfaceId s = canvas(32, 32);
  std::vector<gfx::Vertex> tri(3);
  tri[0] = {0, 0, 0, 0, eng::Color(255, 0, 0), 1};
  tri[1] = {32, 0, 1, 0, eng::Color(255, 0, 0), 1};
  // Alpha fades from 1 to 0.5 down the left edge. The centre of pixel (1, 28) is 28.5 / 32 of the
  // way, so alpha is about 0.555, or 141 of 255, inside the 128 to 150 checked below.
  tri[2] = {0, 32, 0, 1, eng::Color(255, 0, 0), 0.5};
  gfx::blend_enable(false);
  gfx::draw_triangles(tri);
  EXPECT_TRUE(near(pixel(s, 1, 1), {255, 0, 0, 250}, 6));
  EXPECT_GT(pixel(s, 1, 28)[3], 128);
  EXPECT_LT(pixel(s, 1, 28)[3], 150);
  EXPECT_EQ(pixel(s, 30, 30)[3], 0);

  // a static buffer drawn with the frame of a two-frame picture
  std::vector<uint8_t> px(4 * 2 * 4, 255);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) px[(y * 4 + x) * 4 + 1] = x < 2 ? 255 : 0;  // frame 1 magenta
  eng::SpriteId two = gfx::sprite_from_pixels(px, 4, 2);
  std::vector<gfx::Vertex> quad = {{0, 0, 0, 0}, {8, 0, 0.5, 0}, {0, 8, 0, 1},
                                   {0, 8, 0, 1}, {8, 0, 0.5, 0}, {8, 8, 0.5, 1}};
  eng::VertexBufferId vb = gfx::vbuffer_create(quad);
  ASSERT_TRUE(vb);
  eng::SurfaceId t = canvas(16, 16);
  gfx::vbuffer_draw(vb, two);
  EXPECT_TRUE(near(pixel(t, 2, 2), {255, 255, 255, 255}));
  EXPECT_EQ(pixel(t, 10, 10)[3], 0);
  gfx::vbuffer_delete(vb);
  gfx::vbuffer_draw(vb, two);  // gone: nothing happens
}

}  // namespace
