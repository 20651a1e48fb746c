/*
 * Renders strings to sprites and surfaces and judges the result by reading pixels back. Both tests
 * skip when the text engine does not start, and the second draws through the module's current
 * font, colour and alignment, which are set before the call.
 */
#include "draw_fixture.h"
#include "engine/draw/internal.h"
#include "engine/text.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

TEST_F(DrawTest, TextSpritesAreWhiteGlyphsOnClearGround) {
  if (!eng::text::init()) GTEST_SKIP() << "no fonts";
  eng::SpriteId t = gfx::text_to_sprite("Hello", 24);
  ASSERT_TRUE(t);
  const int w = gfx::sprite_width(t), h = gfx::sprite_height(t);
  ASSERT_GT(w, 20);
  const auto px = gfx::sprite_pixels(t);
  int solid_px = 0, clear_px = 0;
  for (size_t i = 0; i < px.size(); i += 4) {
    if (px[i + 3] > 200) {
      ++solid_px;
      EXPECT_EQ(px[i], 255);
    }
    if (px[i + 3] == 0) ++clear_px;
  }
  EXPECT_GT(solid_px, 10);
  EXPECT_GT(clear_px, 10);
  // It asks for 48 where 24 already gave width w, so the text can only meet the w / 2 limit by
  // shrinking.
  eng::SpriteId fit = gfx::text_to_sprite_fit("Hello", 48, w / 2, h);
  ASSERT_TRUE(fit);
  EXPECT_LE(gfx::sprite_width(fit), w / 2);
}

TEST_F(DrawTest, DrawTextAlignsAndReusesItsPicture) {
  if (!eng::text::init()) GTEST_SKIP() << "no fonts";
  gfx::font_set(gfx::font_load("default", 20));
  eng::SurfaceId s = canvas(128, 64);
  gfx::set_color(eng::Color(120, 72, 41));
  gfx::text_align(gfx::HAlign::right, gfx::VAlign::bottom);
  gfx::draw_text(100, 50, "Dino");
  eng::Rect box;
  ASSERT_TRUE(gfx::surface_opaque_box(s, 0.5, &box));
  EXPECT_LE(box.right, 100);
  EXPECT_LE(box.bottom, 50);
  EXPECT_GT(box.right, 90);
  // An equal count after the same string is drawn elsewhere shows that the second call added no
  // picture.
  const size_t sprites = eng::gfx::detail::st().sprites.size();
  gfx::draw_text(10, 10, "Dino");
  EXPECT_EQ(eng::gfx::detail::st().sprites.size(), sprites);
  const auto all = gfx::surface_pixels(s);
  bool brown = false;
  for (size_t i = 0; i < all.size(); i += 4)
    if (all[i + 3] == 255 && all[i] == 120 && all[i + 1] == 72 && all[i + 2] == 41) brown = true;
  EXPECT_TRUE(brown);
}

}  // namespace
