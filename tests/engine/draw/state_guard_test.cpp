// The scoped drawing state: whatever an object sets while it draws is back
// as it was when its guard goes.
#include "draw_fixture.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

class StateGuard : public DrawTest {};

TEST_F(StateGuard, ColourAlphaShaderAndBlendComeBack) {
  auto s = canvas(4, 4, {0, 0, 0, 255});
  gfx::set_color(eng::Color(255, 0, 0));
  gfx::set_alpha(0.5);
  {
    const gfx::DrawStateGuard keep;
    gfx::set_color(eng::Color(0, 0, 255));
    gfx::set_alpha(1);
    gfx::shader_set(gfx::shader_get("shd_desaturate"));
    gfx::blend_mode(gfx::Blend::add);
    gfx::blend_enable(false);
  }
  EXPECT_EQ(gfx::get_color(), eng::Color(255, 0, 0));
  EXPECT_EQ(gfx::get_alpha(), 0.5);
  // Half-red over black with normal blending and no shader: no grey, no
  // opaque copy, no addition.
  gfx::draw_rectangle(0, 0, 4, 4, false);
  gfx::surface_reset_target();
  EXPECT_TRUE(near(pixel(s, 1, 1), {128, 0, 0, 255}, 2));
  gfx::set_color(eng::kWhite);
  gfx::set_alpha(1);
}

}  // namespace
