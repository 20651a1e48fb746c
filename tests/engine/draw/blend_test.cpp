/*
 * Draws small pictures and shapes onto a freshly cleared surface under different blend, mask and
 * alpha states, then reads pixels back and compares them with values worked out by hand. The table
 * of cases feeds one parameterized body that clears, sets the state, draws and reads; the later
 * tests cover sequences a single table row can't express. State is set after the surface is made
 * and before the draw it should affect. The fixture starts and shuts down the graphics context
 * around a test, so cases don't undo the state they set.
 */
#include "draw_fixture.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

struct BlendCase {
  const char* name;
  Px ground;  // the surface is cleared to this
  Px paint;   // a sprite of this colour is drawn
  double alpha;
  // Run between the clear and the draw. A plain function pointer takes only lambdas without
  // captures, so a case can't carry extra data into it.
  void (*mode)();
  Px want;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BlendCase. Without it a failure shows the parameter as raw bytes.
void PrintTo(const BlendCase& c, std::ostream* os) { *os << c.name; }

class Blending : public DrawTest, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(Blending, ResultValues) {
  const BlendCase& c = GetParam();
  eng::SpriteId spr = solid(2, 2, c.paint);
  eng::SurfaceId s = canvas(4, 4, c.ground);
  c.mode();
  gfx::SpriteDraw d;
  d.alpha = c.alpha;
  gfx::draw_sprite(spr, d);
  // One step of tolerance per channel, because half of 255 is 127.5 and may round either way.
  EXPECT_TRUE(near(pixel(s, 1, 1), c.want));
  EXPECT_TRUE(near(pixel(s, 3, 3), c.ground));  // outside the sprite
}

// The last argument turns the case name into the test's name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, Blending,
    ::testing::Values(
        BlendCase{"normal_half", {0, 0, 255, 255}, {255, 0, 0, 255}, 0.5, [] {}, {128, 0, 127, 255}},
        // the destination alpha composites as "over"
        BlendCase{"normal_onto_clear", {0, 0, 0, 0}, {255, 255, 255, 255}, 0.5, [] {}, {128, 128, 128, 128}},
        BlendCase{"normal_picture_alpha", {0, 0, 0, 255}, {200, 100, 0, 128}, 1, [] {}, {100, 50, 0, 255}},
        BlendCase{"add", {100, 100, 100, 255}, {50, 60, 70, 255}, 1, [] { gfx::blend_mode(gfx::Blend::add); },
                  {150, 160, 170, 255}},
        BlendCase{"add_saturates", {200, 100, 100, 255}, {100, 60, 70, 255}, 1,
                  [] { gfx::blend_mode(gfx::Blend::add); }, {255, 160, 170, 255}},
        BlendCase{"subtract", {100, 100, 100, 255}, {50, 60, 70, 255}, 1,
                  [] { gfx::blend_mode(gfx::Blend::subtract); }, {50, 40, 30, 255}},
        // erase: the source's opacity comes off the destination's
        BlendCase{"erase", {100, 100, 100, 255}, {50, 60, 70, 255}, 1,
                  [] { gfx::blend_mode(gfx::Blend::erase); }, {50, 40, 30, 0}},
        BlendCase{"erase_half", {100, 100, 100, 255}, {255, 255, 255, 128}, 1,
                  [] { gfx::blend_mode(gfx::Blend::erase); }, {0, 0, 0, 127}},
        BlendCase{"ext_reverse_subtract", {100, 100, 100, 200}, {50, 60, 70, 80}, 1,
                  [] {
                    // Destination minus source with both factors one, alpha included: 100 - 50 =
                    // 50 and 200 - 80 = 120.
                    gfx::blend_mode_ext(gfx::BlendFactor::one, gfx::BlendFactor::one,
                                        gfx::BlendEquation::reverse_subtract);
                  },
                  {50, 40, 30, 120}},
        BlendCase{"ext_subtract", {10, 20, 30, 40}, {50, 60, 70, 80}, 1,
                  [] {
                    // The other way round, source minus destination: 50 - 10 = 40, and for alpha
                    // 80 - 40 = 40.
                    gfx::blend_mode_ext(gfx::BlendFactor::one, gfx::BlendFactor::one, gfx::BlendEquation::subtract);
                  },
                  {40, 40, 40, 40}},
        BlendCase{"max", {100, 100, 100, 255}, {50, 160, 70, 255}, 1, [] { gfx::blend_mode(gfx::Blend::max); },
                  {100, 160, 100, 255}},
        BlendCase{"off_copies_alpha", {255, 255, 255, 255}, {10, 20, 30, 64}, 1,
                  [] { gfx::blend_enable(false); }, {10, 20, 30, 64}},
        // the destination multiplied by the source's alpha, nothing added
        BlendCase{"ext_multiply_by_alpha", {200, 100, 50, 200}, {255, 255, 255, 128}, 1,
                  [] { gfx::blend_mode_ext(gfx::BlendFactor::zero, gfx::BlendFactor::src_alpha); },
                  {100, 50, 25, 100}},
        BlendCase{"ext_one_one", {10, 20, 30, 40}, {1, 2, 3, 4}, 1,
                  [] { gfx::blend_mode_ext(gfx::BlendFactor::one, gfx::BlendFactor::one); }, {11, 22, 33, 44}},
        BlendCase{"alpha_only_write", {51, 31, 13, 0}, {255, 255, 255, 255}, 1,
                  [] {
                    gfx::blend_mode(gfx::Blend::add);
                    // With only alpha writable the colour keeps 51, 31, 13 although add would
                    // saturate it, while alpha goes from 0 to 255.
                    gfx::color_write(false, false, false, true);
                  },
                  {51, 31, 13, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DrawTest, NormalModeRestoresAfterAdd) {
  eng::SurfaceId s = canvas(4, 4, {0, 0, 255, 255});
  gfx::blend_mode(gfx::Blend::add);
  gfx::blend_mode(gfx::Blend::normal);
  gfx::SpriteDraw d;
  d.alpha = 0.5;
  gfx::draw_sprite(solid(1, 1, {255, 0, 0, 255}), d);
  // If add were still active, blue would stay at 255 instead of falling to 127.
  EXPECT_TRUE(near(pixel(s, 0, 0), {128, 0, 127, 255}));
}

TEST_F(DrawTest, AnErasingStrokeClearsTheMaskUnderItAndNowhereElse) {
  const int w = 64, h = 32;
  eng::SurfaceId s = canvas(w, h, {255, 255, 255, 255});
  gfx::blend_mode(gfx::Blend::erase);
  // Opaque white takes the full 255 off the alpha, so one pass reaches 0.
  gfx::set_color(eng::kWhite);
  gfx::draw_line(8, 16, 56, 16, 8);  // the stroke: rows 12 to 19, columns 8 to 55
  gfx::blend_mode(gfx::Blend::normal);
  std::vector<uint8_t> px = gfx::surface_pixels(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const int a = pixel_of(px, w, x, y)[3];
      // Both regions stop short of the stroke's edge. Columns 7, 8 and 55 to 57 and rows 11, 12,
      // 19 and 20 belong to neither, which leaves room for how the edge is rasterized.
      const bool under = x >= 9 && x <= 54 && y >= 13 && y <= 18;
      const bool clear_of = x < 7 || x > 57 || y < 11 || y > 20;
      if (under) ASSERT_EQ(a, 0) << x << "," << y;
      if (clear_of) ASSERT_EQ(a, 255) << x << "," << y;
    }
  }
}

TEST_F(DrawTest, AlphaTestDropsLowAlpha) {
  // alphas 100, 160, 200 from left to right
  std::vector<uint8_t> px = {255, 0, 0, 100, 255, 0, 0, 160, 255, 0, 0, 200};
  eng::SpriteId spr = gfx::sprite_from_pixels(px, 3, 1);
  eng::SurfaceId s = canvas(4, 2);
  // With blending off a surviving pixel is copied as it is, so its alpha reads 200 and its red
  // stays 255 instead of being scaled by alpha.
  gfx::blend_enable(false);
  gfx::alpha_test(true, 160 / 255.0);
  gfx::draw_sprite(spr, 0, 0, 0);
  EXPECT_EQ(pixel(s, 0, 0)[3], 0);
  EXPECT_EQ(pixel(s, 1, 0)[3], 0);  // equal to the limit: dropped
  EXPECT_TRUE(near(pixel(s, 2, 0), {255, 0, 0, 200}));
  gfx::alpha_test(false);
  // Drawn one row lower, onto pixels still clear, so the 100 can only come from this draw.
  gfx::draw_sprite(spr, 0, 0, 1);
  EXPECT_TRUE(near(pixel(s, 0, 1), {255, 0, 0, 100}));
}

TEST_F(DrawTest, AlphaStateScalesEverything) {
  eng::SurfaceId s = canvas(8, 4, {0, 0, 0, 255});
  gfx::set_alpha(0.5);
  gfx::draw_sprite(solid(1, 1, {255, 255, 255, 255}), 0, 0, 0);
  gfx::set_color(eng::Color(255, 0, 0));
  // The far corner is included: columns 2 to 3 and rows 0 to 1 are filled, so (3, 1) is painted
  // and (4, 1) is not.
  gfx::draw_rectangle(2, 0, 3, 1, false);
  EXPECT_TRUE(near(pixel(s, 0, 0), {128, 128, 128, 255}));
  EXPECT_TRUE(near(pixel(s, 3, 1), {128, 0, 0, 255}));
  EXPECT_TRUE(near(pixel(s, 4, 1), {0, 0, 0, 255}));
}

}  // namespace
