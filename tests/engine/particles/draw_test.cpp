// Particle drawing on a real (headless) GL context.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/draw.h"
#include "engine/particles.h"
#include "engine/platform.h"

namespace fx = eng::fx;
namespace gfx = eng::gfx;

namespace {

// One headless context serves the whole suite, while each test gets its own target surface, white
// sprite, particle state and random seed.
class ParticleDraw : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The final 0 keeps a driver already set in the environment. This has to come before
    // gfx::init, since SDL reads the variable when video starts.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ready = gfx::init({.width = 320, .height = 240, .headless = true});
  }
  static void TearDownTestSuite() {
    if (ready) gfx::shutdown();
  }
  void SetUp() override {
    // A fatal failure here skips the test body, but TearDown still runs, which is why it checks
    // ready before it frees graphics objects.
    ASSERT_TRUE(ready) << "no GL context";
    fx::reset_all();
    eng::platform::seed(7);
    target = gfx::surface_create(256, 256);
    ASSERT_TRUE(gfx::surface_exists(target));
    // A 4 x 4 white square, origin at its centre.
    white = gfx::sprite_from_pixels(std::vector<uint8_t>(4 * 4 * 4, 255), 4, 4, 2, 2);
  }
  void TearDown() override {
    fx::reset_all();
    if (!ready) return;
    gfx::sprite_delete(white);
    gfx::surface_free(target);
  }
  // Starts from a black target, so a pixel that nothing painted reads as 0 in px(). The target is
  // released before the caller reads it.
  template <class F>
  void render(F&& draw) {
    gfx::surface_set_target(target);
    gfx::clear(eng::kBlack, 1);
    draw();
    gfx::surface_reset_target();
  }
  // Masks off the top byte, leaving 0xRRGGBB to compare.
  uint32_t px(int x, int y) { return gfx::surface_pixel(target, x, y) & 0xffffff; }

  static inline bool ready = false;
  eng::SurfaceId target;
  eng::SpriteId white;
};

TEST_F(ParticleDraw, SystemDrawsItsParticlesWhereTheyAre) {
  auto ps = fx::system_create();
  auto t = fx::type_create(fx::ParticleType{}.set_sprite(white, false, false, false).set_color({255, 0, 0}).set_life(10, 10));
  fx::particle_create(ps, 60, 80, t, 1);
  fx::system_set_position(ps, 10, 0);  // drawn at (70, 80)
  render([&] { fx::system_draw(ps); });
  EXPECT_EQ(px(70, 80), 0xff0000u);
  EXPECT_EQ(px(60, 80), 0u);
  EXPECT_EQ(px(150, 150), 0u);
}

TEST_F(ParticleDraw, AdditiveParticlesAddUp) {
  auto ps = fx::system_create();
  auto add = fx::type_create(
      fx::ParticleType{}.set_sprite(white, false, false, false).set_color({60, 60, 60}).set_blend(true).set_life(10, 10));
  auto plain = fx::type_create(
      fx::ParticleType{}.set_sprite(white, false, false, false).set_color({60, 60, 60}).set_life(10, 10));
  // The three particles of each type share one spot. Blended ones sum to 180, or 0xb4, per
  // channel; plain ones cover each other and stay at 0x3c.
  fx::particle_create(ps, 40, 40, add, 3);
  fx::particle_create(ps, 120, 40, plain, 3);
  render([&] { fx::system_draw(ps); });
  EXPECT_EQ(px(40, 40), 0xb4b4b4u);   // 3 x 60
  EXPECT_EQ(px(120, 40), 0x3c3c3cu);  // stays 60
}

TEST_F(ParticleDraw, AutomaticDrawingFollowsDepthAndSkipsManualSystems) {
  auto t = fx::type_create(fx::ParticleType{}.set_sprite(white, false, false, false).set_life(10, 10));
  auto near_ = fx::system_create(-10), far_ = fx::system_create(5), manual = fx::system_create(0);
  // Changing the type after creation still colours near_ blue, while far_ brings its own green, so
  // the pixel they share tells which was drawn last.
  fx::type_get(t)->set_color({0, 0, 255});
  fx::particle_create(near_, 30, 30, t, 1);
  fx::particle_create_color(far_, 30, 30, t, {0, 255, 0}, 1);
  fx::particle_create(manual, 100, 100, t, 1);
  fx::system_set_automatic_draw(manual, false);
  render([] { fx::draw_all(); });
  EXPECT_EQ(px(30, 30), 0x0000ffu);  // the nearer system is drawn last
  EXPECT_EQ(px(100, 100), 0u);
}

TEST_F(ParticleDraw, LiquidDrawsEveryParticleTinted) {
  fx::liquid_create(20, 20, 0, 0, {255, 255, 0});
  fx::liquid_create(200, 50, 0, 0, {255, 255, 255});
  fx::liquid_create(100, 220, 0, 0, {255, 255, 255}, 0.5);
  render([&] { fx::liquid_draw(white, 0, 1.0, {255, 0, 255}, 1.0); });
  EXPECT_EQ(px(20, 20), 0xff0000u);  // yellow particle x magenta tint
  EXPECT_EQ(px(200, 50), 0xff00ffu);
  // Half-transparent white over black comes to 127.5, so the check allows for rounding either way.
  uint32_t half = px(100, 220);
  EXPECT_NEAR(static_cast<int>(half >> 16), 128, 2);
  EXPECT_EQ(px(60, 60), 0u);
  EXPECT_EQ(px(200, 56), 0u);  // a 4-pixel square at scale 1 ends 2 below
  render([&] { fx::liquid_draw(white, 0, 4.0, eng::kWhite, 1.0); });
  EXPECT_EQ(px(200, 56), 0xffffffu);  // at scale 4 it reaches 8 below
}

TEST_F(ParticleDraw, LiquidWithAClearBorderedSpriteDrawsOnlyThePicture) {
  // 8 x 8 with a transparent 2-pixel border around a 4 x 4 green centre.
  std::vector<uint8_t> pic(8 * 8 * 4, 0);
  // Sets the green and alpha bytes only. Pixel (2, 2) starts at byte (2 * 8 + 2) * 4 = 72, so
  // bytes 73 and 75 become 255.
  for (int y = 2; y < 6; ++y)
    for (int x = 2; x < 6; ++x) pic[(y * 8 + x) * 4 + 1] = pic[(y * 8 + x) * 4 + 3] = 255;
  auto dot = gfx::sprite_from_pixels(pic, 8, 8, 4, 4);
  for (int i = 0; i < 5; ++i) fx::liquid_create(40 + 30 * i, 100);
  // At scale 2 the whole picture spans cx - 8 to cx + 7, but its green centre only cx - 4 to cx +
  // 3. The probe at cx + 5 therefore falls on the clear border.
  render([&] { fx::liquid_draw(dot, 0, 2.0, eng::kWhite, 1.0); });  // 8 x 8 green squares
  for (int i = 0; i < 5; ++i) {
    const int cx = 40 + 30 * i;
    EXPECT_EQ(px(cx - 3, 97), 0x00ff00u);
    EXPECT_EQ(px(cx + 2, 102), 0x00ff00u);
    EXPECT_EQ(px(cx + 5, 100), 0u);  // nothing beyond the picture
    EXPECT_EQ(px(cx, 106), 0u);
    EXPECT_EQ(px(cx + 10, 110), 0u);
  }
  gfx::sprite_delete(dot);
}

}  // namespace
