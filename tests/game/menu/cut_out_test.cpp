// The menu's soft cut-out shader, compiled by the menu on the engine's
// prelude: the rectangle is in room units and its edge fades.
#include "engine/draw/draw_fixture.h"
#include "shell/menu/cut_out_shader.h"

namespace gfx = eng::gfx;
using namespace drawtest;

namespace {

class CutOut : public DrawTest {};

TEST_F(CutOut, RectangleInRoomUnitsWithASoftEdge) {
  // The view is moved: the rectangle is in room units, not surface pixels.
  gfx::view_set(100, 100, 128, 96);
  gfx::clear(eng::kBlack, 1);
  eng::ShaderId sh = game::cut_out_shader();
  ASSERT_TRUE(sh);
  EXPECT_EQ(gfx::shader_get("shd_rectCutOutSmooth"), sh);
  EXPECT_EQ(game::cut_out_shader(), sh);  // compiled once
  gfx::shader_set(sh);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "v_rect"), 116, 116, 180, 180);
  gfx::shader_uniform_f(gfx::shader_uniform(sh, "f_border"), 8);
  gfx::draw_sprite(solid(128, 96, {255, 255, 255, 255}), 0, 100, 100);
  gfx::shader_reset();
  const eng::SurfaceId app = gfx::application_surface();
  EXPECT_EQ(pixel(app, 40, 40)[0], 255);  // room (140,140): well inside
  EXPECT_EQ(pixel(app, 10, 40)[0], 0);    // room (110,140): outside
  EXPECT_EQ(pixel(app, 90, 40)[0], 0);    // right of the rectangle
  const int edge = pixel(app, 19, 40)[0];  // 3.5 units into the soft edge
  EXPECT_GT(edge, 20);
  EXPECT_LT(edge, 235);
  EXPECT_LT(pixel(app, 18, 40)[0], edge);  // fades toward the edge
}

}  // namespace
