// The hose strip: its vertex table as data, the control points of both
// hoses, the fuel hose drawn along its curve in the station, kept while the
// room is held and freed with the room.
#include "station_fixture.h"

#include "engine/draw.h"
#include "shell/kit/kit.h"
#include "shell/pause/obj_pause.h"

namespace {

using namespace station_test;
namespace gfx = eng::gfx;

TEST(HoseStrip, VertexTableHoldsTwoVerticesAColumnAcrossTheFramesOwnRectangle) {
  const eng::Rect uv{0.25, 0.125, 0.75, 0.5};  // frame 0 of a shared page
  const auto v = game::strip_vertices(game::kHoseColumns, uv);
  ASSERT_EQ(v.size(), 80u);
  EXPECT_EQ(v[0].x, 0.00048828125);
  EXPECT_EQ(v[1].x, 0.00048828125);
  EXPECT_EQ(v[78].x, 1);
  EXPECT_EQ(v[79].x, 1);
  for (int i = 0; i < game::kHoseColumns; ++i) {
    SCOPED_TRACE(i);
    const auto& a = v[size_t(2 * i)];
    const auto& b = v[size_t(2 * i + 1)];
    if (i > 0) EXPECT_DOUBLE_EQ(a.x, i / 39.0);
    EXPECT_EQ(a.y, 0);  // first: the bottom edge of the picture
    EXPECT_EQ(b.y, 1);  // second: its top edge
    EXPECT_DOUBLE_EQ(a.u, 0.25 + 0.5 / 39 * i);
    EXPECT_EQ(a.u, b.u);
    EXPECT_EQ(a.v, 0.5);
    EXPECT_EQ(b.v, 0.125);
  }
  EXPECT_DOUBLE_EQ(v[79].u, uv.right);
}

struct PointsCase {
  double tx, ty;
  game::HosePoints want;
};

TEST(HoseStrip, FuelHosePointsFollowTheNozzle) {
  const PointsCase cases[] = {
      {695, 145, {{{741, 38}, {781, -2}, {940.5, 38}, {900, -320}}}},
      {382, 322, {{{428, 215}, {468, 175}, {784, 215}, {900, -320}}}},
      {0, 0, {{{46, -107}, {86, -147}, {593, -107}, {900, -320}}}},
  };
  for (const auto& c : cases) {
    const auto p = game::fuel_hose_points(c.tx, c.ty);
    for (int k = 0; k < 4; ++k) {
      EXPECT_DOUBLE_EQ(p[size_t(k)].x, c.want[size_t(k)].x) << c.tx << "," << c.ty << " p" << k + 1;
      EXPECT_DOUBLE_EQ(p[size_t(k)].y, c.want[size_t(k)].y) << c.tx << "," << c.ty << " p" << k + 1;
    }
  }
}

TEST(HoseStrip, FoamHoseSagsWithTheGunsHeightInRoomUnits) {
  game::reset_globals();
  auto& G = g();
  struct Case {
    double view_y, game_height, gx, gy, want_p1y, want_ys;
  };
  const Case cases[] = {
      // The reference view: c = 300 / 575.
      {0, 575, 900, 220, 300, 345 + 300.0 / 575 * 270},
      // Pushed above the view's top (c = 0) and below its bottom (c = 1).
      {0, 575, 900, -200, -120, 0.6 * 575},
      {0, 575, 900, 700, 780, 575 + 40},
      // A taller view starting above the room: the sag stays in the view.
      {-112.5, 800, 900, 220, 300, -112.5 + 480 + (300 + 112.5) / 800 * 360},
  };
  for (const auto& c : cases) {
    G.view_y = c.view_y;
    G.game_height = c.game_height;
    G.view_y_end = c.view_y + c.game_height;
    const auto p = game::wash_hose_points(c.gx, c.gy);
    EXPECT_DOUBLE_EQ(p[0].x, c.gx + 35);
    EXPECT_DOUBLE_EQ(p[0].y, c.want_p1y);
    EXPECT_NEAR(p[1].y, c.want_ys, 1e-9) << c.gy;
    EXPECT_DOUBLE_EQ(p[1].x, c.gx + 195);
    EXPECT_DOUBLE_EQ(p[2].x, (c.gx + 195 + 980) / 2 + 100);
    EXPECT_EQ(p[1].y, p[2].y);
    EXPECT_DOUBLE_EQ(p[3].x, 980);
    EXPECT_DOUBLE_EQ(p[3].y, -120);
  }
  EXPECT_NEAR(game::lecf(0, 575, 300), 0.522, 1e-3);
  game::reset_globals();
}

class Hose : public StationTest {
 protected:
  game::obj_hose* hose() { return eng::instance_first<game::obj_hose>(); }
};

TEST_F(Hose, FuelHoseRunsFromTheNozzleJustBehindItAndIsDrawnAlongItsCurve) {
  enter(1, 1);
  game::obj_hose* h = hose();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->cr_init, 1);
  EXPECT_EQ(gfx::vbuffer_vertex_count(h->strip.tc4p_v_buf), 80);
  EXPECT_DOUBLE_EQ(h->depth, nozzle()->depth + 0.1);
  const auto on_hook = h->points();
  EXPECT_DOUBLE_EQ(on_hook[0].x, 741);
  EXPECT_DOUBLE_EQ(on_hook[0].y, 38);
  EXPECT_DOUBLE_EQ(on_hook[2].x, 940.5);

  // Held and moved: the points follow after the nozzle's own clamps.
  drag_nozzle(560, 260, 10, false);
  drv->frames(1);
  const auto p = h->points();
  EXPECT_DOUBLE_EQ(p[0].x, nozzle()->x + 46);
  EXPECT_DOUBLE_EQ(p[0].y, nozzle()->y - 107);
  // The strip is on screen at its curve's middle, in the hose's colour.
  const double mx = 0.125 * p[0].x + 0.375 * p[1].x + 0.375 * p[2].x + 0.125 * p[3].x;
  const double my = 0.125 * p[0].y + 0.375 * p[1].y + 0.375 * p[2].y + 0.125 * p[3].y;
  ASSERT_GT(my, 0);
  auto [wx, wy] = drv->room_to_window(mx, my);
  const uint32_t px = drv->screen_pixel(int(wx), int(wy));
  EXPECT_NEAR(int(px >> 16 & 255), 0x2e, 12);
  EXPECT_NEAR(int(px >> 8 & 255), 0x2e, 12);
  EXPECT_NEAR(int(px & 255), 0x33, 12);
  const eng::Vec2 f = on_nozzle();
  up(f.x, f.y);
  drv->frames(1);
}

TEST_F(Hose, HeldForThePauseTheStripWaitsAndRoomChangesLeaveNoBuffer) {
  const int before = gfx::vbuffer_live_count();
  enter(1, 1);
  EXPECT_EQ(gfx::vbuffer_live_count(), before + 1);

  // The pause holds the game room and opens its own room directly; coming
  // back finds the hose with its strip.
  eng::room_set_persistent(game::rm_gas, true);
  g().room_next_ = game::rm_pause;
  eng::room_goto(game::rm_pause);
  drv->frames(3);
  ASSERT_EQ(drv->room(), game::rm_pause);
  EXPECT_EQ(gfx::vbuffer_live_count(), before + 1);
  eng::room_goto(game::rm_gas);
  drv->frames(3);
  eng::room_set_persistent(game::rm_gas, false);
  ASSERT_NE(hose(), nullptr);
  EXPECT_EQ(hose()->cr_init, 1);
  EXPECT_TRUE(gfx::vbuffer_exists(hose()->strip.tc4p_v_buf));

  for (int i = 0; i < 50; ++i) {
    game::room_goto_ext(i % 2 == 0 ? game::rm_menu : game::rm_gas, game::kSwapFade, true);
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_swap_room>(); }, 60));
  }
  // The 50th change came back to the station: its own hose's buffer only.
  ASSERT_EQ(drv->room(), game::rm_gas);
  EXPECT_EQ(gfx::vbuffer_live_count(), before + 1);
  game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_menu; }, 60));
  drv->frames(2);
  EXPECT_EQ(gfx::vbuffer_live_count(), before);
}

TEST_F(Hose, PausedMidDragThroughThePauseMenuTheStripComesBackAsItWas) {
  enter(1, 1);
  game::obj_hose* h = hose();
  game::obj_gfuel_pistol* gun = nozzle();  // held with the room while paused
  ASSERT_NE(h, nullptr);
  // The nozzle held half-way to the vehicle, and a second finger on the
  // pause button.
  drag_nozzle(560, 260, 10, false);
  drv->frames(1);
  ASSERT_EQ(gun->md, 1);
  const game::obj_PauseBtn* btn = eng::instance_first<game::obj_PauseBtn>();
  ASSERT_NE(btn, nullptr);
  auto [bx, by] = drv->room_to_window(btn->x, btn->y);
  drv->down(1, bx, by);
  drv->frames(1);
  drv->up(1, bx, by);
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_pause && !eng::room_change_pending(); }, 30));

  // What the held room keeps: the strip's buffer, its control points and
  // where the nozzle stopped (the pause let go of it).
  const eng::VertexBufferId buf = h->strip.tc4p_v_buf;
  const auto points = h->points();
  const double nx = gun->x, ny = gun->y;
  EXPECT_EQ(gun->md, 0);
  drv->frames(60);
  EXPECT_TRUE(gfx::vbuffer_exists(buf));

  up(20, 20);  // finger 0 lifts in the pause room
  const game::obj_pBack* back = eng::instance_first<game::obj_pBack>();
  ASSERT_NE(back, nullptr);
  auto [cx, cy] = drv->room_to_window(back->x, back->y);
  drv->tap(cx, cy);
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_gas && !eng::room_change_pending(); }, 30));
  ASSERT_EQ(hose(), h);
  ASSERT_EQ(nozzle(), gun);
  EXPECT_EQ(h->cr_init, 1);
  EXPECT_EQ(h->strip.tc4p_v_buf, buf);
  EXPECT_EQ(gfx::vbuffer_vertex_count(buf), 80);
  EXPECT_DOUBLE_EQ(h->depth, nozzle()->depth + 0.1);
  EXPECT_EQ(nozzle()->x, nx);
  EXPECT_EQ(nozzle()->y, ny);
  const auto again = h->points();
  for (size_t k = 0; k < 4; ++k) {
    EXPECT_EQ(again[k].x, points[k].x) << "p" << k + 1;
    EXPECT_EQ(again[k].y, points[k].y) << "p" << k + 1;
  }
  // The room goes on: the nozzle goes home with its hose after it.
  ASSERT_TRUE(drv->until([&] { return !nozzle()->gliding(); }, 120));
  EXPECT_DOUBLE_EQ(nozzle()->x, game::obj_fuel_controll::kNozzleX);
  drv->frames(1);
  EXPECT_DOUBLE_EQ(h->points()[0].x, game::obj_fuel_controll::kNozzleX + 46);
}

}  // namespace
