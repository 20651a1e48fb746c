// Pieces and slots: drops that return home, the snap distance and the
// nearest-slot rule, interchangeable wheels, the bar closing up around a
// held or returning piece, and the grab.
#include <cmath>
#include <tuple>

#include "puzzle_fixture.h"
#include "puzzles/packs.h"

namespace {

using namespace puzzle_test;
using game::Variant;

class Pieces : public PuzzleTest {
 protected:
  // Holds the piece by touch and moves the finger to (x, y).
  void hold_at(game::puzzle_piece* p, double x, double y) {
    down(p->x, p->y);
    drv->frames(1);
    move(x, y);
    drv->frames(1);
  }
  // Points well away from every slot of the piece's key, farthest from its
  // home first.
  std::vector<std::pair<double, double>> far_points(const game::puzzle_piece* p) {
    std::vector<std::pair<double, double>> out;
    for (auto [x, y] : {std::pair{900.0, 60.0}, {900.0, 540.0}, {520.0, 60.0}, {520.0, 540.0}, {300.0, 60.0}}) {
      bool clear = true;
      for (auto* s : slots())
        if (s->ind == p->ind && std::hypot(s->x - x, s->y - y) < 200) clear = false;
      if (clear) out.push_back({x, y});
    }
    return out;
  }
  // A point `r` from the slot, straight along an axis, for which that slot
  // is the nearest of all and which lies well inside the view.
  bool clear_point(const game::puzzle_slot* s, double r, double* px, double* py) {
    const double dirs[][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    for (auto& d : dirs) {
      const double x = s->x + d[0] * r, y = s->y + d[1] * r;
      if (x < 300 || x > 950 || y < 100 || y > 480) continue;
      bool nearest = true;
      for (auto* o : slots())
        if (o != s && std::hypot(o->x - x, o->y - y) <= r + 1) nearest = false;
      if (nearest) {
        *px = x;
        *py = y;
        return true;
      }
    }
    return false;
  }
};

TEST_F(Pieces, DroppedAwayFromItsSlotItGlidesHomeAndReArmsTheHint) {
  struct Case {
    double dx, dy;   // drop point from home
    int max_frames;  // to be home again
  };
  enter(Variant::vehicle, 1, 1);
  game::puzzle_piece* p = in_cell(1);
  ASSERT_NE(p, nullptr);
  const double hx = p->xstart, hy = p->ystart;
  std::vector<Case> cases = {{100, 0, 4}, {0, 0, 1}};
  for (auto [x, y] : far_points(p)) cases.push_back({x - hx, y - hy, 14});
  ASSERT_GE(cases.size(), 4u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
    const int returns = count_sound("snd_puzzle_return");
    drag_piece(p, hx + c.dx, hy + c.dy, 1);
    EXPECT_EQ(p->busy, 0);
    if (p->gliding()) EXPECT_EQ(controller()->alarm[game::puzzle_controller::kHintAlarm], -1);  // cancelled by the grab
    EXPECT_EQ(count_sound("snd_puzzle_return"), returns + 1);
    int frames = 1;  // the release frame moves it already
    while (p->gliding() && frames < 30) frames += drv->frames(1);
    EXPECT_LE(frames, c.max_frames);
    if (c.dx == 100) EXPECT_GE(frames, 4);
    EXPECT_DOUBLE_EQ(p->x, hx);
    EXPECT_DOUBLE_EQ(p->y, hy);
    EXPECT_EQ(p->depth, game::puzzle_piece::kBarDepth);
    EXPECT_TRUE(p->mask_index == game::bar_mask_sprite());
    // The glide's end armed the hint alarm for 8 s.
    EXPECT_NEAR(controller()->alarm[game::puzzle_controller::kHintAlarm], 8 * 60, 2);
  }
  EXPECT_EQ(count_events("2_start_detail_" + std::to_string(p->ind)), static_cast<int>(cases.size()));
  EXPECT_EQ(count_events("5_success_detail_" + std::to_string(p->ind)), 0);
}

TEST_F(Pieces, SnapsOnlyStrictlyInsideTheDistanceOfTheNearestSlotOfItsKey) {
  enter(Variant::vehicle, 1, 1);
  game::puzzle_piece* p = in_cell(0);
  ASSERT_NE(p, nullptr);
  game::puzzle_slot* own = slot_for(p);
  double x = 0, y = 0;
  ASSERT_TRUE(clear_point(own, 120, &x, &y));
  // Held as an auto demo holds it, exactly 120 away: no snap.
  p->md = 1;
  p->md_x = p->md_y = 0;
  p->mt_mouse_x = x;
  p->mt_mouse_y = y;
  drv->frames(2);
  EXPECT_EQ(p->busy, 0);
  EXPECT_DOUBLE_EQ(std::hypot(p->x - own->x, p->y - own->y), 120);
  // A little nearer: it snaps, glides in and settles at its row's depth.
  p->mt_mouse_x = own->x + (x - own->x) * 119.5 / 120;
  p->mt_mouse_y = own->y + (y - own->y) * 119.5 / 120;
  const double sx = own->x, sy = own->y;
  eng::Ref<game::puzzle_slot> slot_ref(own);
  drv->frames(1);
  EXPECT_EQ(p->busy, 1);
  EXPECT_EQ(p->md, 0);
  EXPECT_FALSE(slot_ref.alive());  // the slot goes at once
  EXPECT_EQ(g().help_destr, 1);
  EXPECT_EQ(count_sound("snd_puzzle_snap"), 1);
  ASSERT_TRUE(drv->until([&] { return !p->gliding(); }, 20));
  EXPECT_DOUBLE_EQ(p->x, sx);
  EXPECT_DOUBLE_EQ(p->y, sy);
  EXPECT_EQ(p->depth, p->tar_depth);
  EXPECT_EQ(p->tar_depth, game::pack_row_of_image("g1_yellow_truck", controller()->bar_order[0])->depth - 35);
  EXPECT_EQ(count_events("5_success_detail_" + std::to_string(p->ind)), 1);
}

TEST_F(Pieces, NeverSnapsWhenAnotherKeysSlotIsNearer) {
  struct Case {
    Variant v;
    int stage;
  };
  for (const Case& c : {Case{Variant::vehicle, 1}, Case{Variant::skeleton, 4}, Case{Variant::map, 0}}) {
    SCOPED_TRACE(static_cast<int>(c.v));
    enter(c.v, c.stage, 1);
    // Two slots of different keys close together; the piece of the first
    // stops between them, nearer the second but inside 120 of its own.
    game::puzzle_piece* piece = nullptr;
    game::puzzle_slot *own = nullptr, *other = nullptr;
    for (auto* a : slots())
      for (auto* b : slots())
        if (!piece && a->ind != b->ind && std::hypot(a->x - b->x, a->y - b->y) < 200)
          for (auto* p : pieces())
            if (p->ind == a->ind && p->pos <= 2) piece = p, own = a, other = b;
    ASSERT_NE(piece, nullptr);
    const double mx = own->x + (other->x - own->x) * 0.55, my = own->y + (other->y - own->y) * 0.55;
    ASSERT_LT(std::hypot(mx - own->x, my - own->y), 120);
    hold_at(piece, mx, my);
    drv->frames(3);
    EXPECT_EQ(piece->busy, 0);
    EXPECT_EQ(piece->md, 1);
    // On to its own slot: now it snaps, and the slot goes.
    const double ox = own->x, oy = own->y;
    move(ox, oy);
    drv->frames(2);
    EXPECT_EQ(piece->busy, 1);
    up(ox, oy);
    drv->frames(30);
    game::room_goto_ext(game::rm_menu, game::kSwapFade, true);
    drv->frames(30);
  }
}

TEST_F(Pieces, EitherWheelFitsEitherWheelSlot) {
  enter(Variant::vehicle, 1, 1);  // g1_yellow_truck: images 3 and 4 are the wheels
  std::vector<game::puzzle_piece*> wheels;
  for (auto* p : pieces())
    if (p->ind == 4) wheels.push_back(p);
  ASSERT_EQ(wheels.size(), 2u);
  std::vector<game::puzzle_slot*> wheel_slots;
  for (auto* s : slots())
    if (s->ind == 4) wheel_slots.push_back(s);
  ASSERT_EQ(wheel_slots.size(), 2u);
  // Each wheel goes to the slot the other one would take first.
  eng::Ref<game::puzzle_piece> a(wheels[0]), b(wheels[1]);
  const double s1x = wheel_slots[1]->x, s1y = wheel_slots[1]->y;
  const double s0x = wheel_slots[0]->x, s0y = wheel_slots[0]->y;
  for (auto [w, sx, sy] : {std::tuple{a, s1x, s1y}, std::tuple{b, s0x, s0y}}) {
    // Bring the wheel up to the bar's visible cells first.
    while (w->pos > 2) {
      game::puzzle_piece* top = in_cell(0);
      ASSERT_NE(top, nullptr);
      place(top);
    }
    drag_piece(w.get(), sx, sy);
    EXPECT_EQ(w->busy, 1);
    ASSERT_TRUE(drv->until([&] { return all_at_rest(); }, 60));
    EXPECT_DOUBLE_EQ(w->x, sx);
    EXPECT_DOUBLE_EQ(w->y, sy);
  }
}

TEST_F(Pieces, TheBarClosesUpAroundAHeldPieceAndAReturningOne) {
  enter(Variant::vehicle, 7, 1);  // six pieces: cells 3 to 5 start below the view
  game::puzzle_piece* top = in_cell(0);
  game::puzzle_piece* held = in_cell(1);
  game::puzzle_piece* hidden = in_cell(3);
  ASSERT_TRUE(top && held && hidden);
  EXPECT_GT(hidden->y - 66, g().view_y_end);

  // The top piece snaps; while it glides in, the child takes the next one.
  game::puzzle_slot* s = slot_for(top);
  double px = 0, py = 0;
  ASSERT_TRUE(clear_point(s, 110, &px, &py));
  hold_at(top, px, py);
  ASSERT_EQ(top->busy, 1);
  up(px, py);
  drv->frames(1);
  hold_at(held, held->x + 40, held->y + 30);
  ASSERT_EQ(held->md, 1);
  ASSERT_TRUE(drv->until([&] { return !top->gliding(); }, 20));
  // Held: its home and cell move up, it stays with the finger.
  EXPECT_EQ(held->pos, 0);
  EXPECT_DOUBLE_EQ(held->ystart, game::puzzle_piece::cell_y(0));
  EXPECT_FALSE(held->gliding());
  EXPECT_EQ(hidden->pos, 2);
  EXPECT_TRUE(hidden->gliding());
  // Let go: it returns to the new home.
  up(held->x, held->y);
  ASSERT_TRUE(drv->until([&] { return all_at_rest(); }, 40));
  EXPECT_DOUBLE_EQ(held->y, game::puzzle_piece::cell_y(0));
  EXPECT_DOUBLE_EQ(hidden->y, game::puzzle_piece::cell_y(2));  // came into view

  // A piece on its way home when the bar closes goes on to its new home.
  game::puzzle_piece* next = in_cell(0);
  game::puzzle_piece* returning = in_cell(2);
  ASSERT_TRUE(next && returning);
  s = slot_for(next);
  ASSERT_TRUE(clear_point(s, 115, &px, &py));
  hold_at(next, px, py);
  ASSERT_EQ(next->busy, 1);
  up(px, py);
  drv->frames(1);
  ASSERT_FALSE(far_points(returning).empty());
  const auto [fx, fy] = far_points(returning).front();
  hold_at(returning, fx, fy);
  up(fx, fy);
  drv->frames(1);
  ASSERT_TRUE(returning->gliding());
  ASSERT_TRUE(next->gliding()) << "the snapped piece must still be gliding for this case";
  ASSERT_TRUE(drv->until([&] { return all_at_rest(); }, 60));
  EXPECT_EQ(returning->pos, 1);
  EXPECT_DOUBLE_EQ(returning->x, returning->xstart);
  EXPECT_DOUBLE_EQ(returning->y, game::puzzle_piece::cell_y(1));
}

TEST_F(Pieces, AGrabTakesTheOwnPictureAndGrowsWithTheDistance) {
  enter(Variant::vehicle, 1, 1);
  game::puzzle_piece* p = in_cell(0);
  ASSERT_NE(p, nullptr);
  EXPECT_LT(p->bar_scale, 1.0);
  EXPECT_DOUBLE_EQ(p->spr_image_xscale, p->bar_scale);
  const double hx = p->xstart, hy = p->ystart;
  hold_at(p, hx + 65, hy);
  EXPECT_EQ(p->depth, game::puzzle_piece::kHeldDepth);
  EXPECT_FALSE(p->mask_index.valid());
  // Half way to full size at 65 units right of the cell.
  drv->frames(1);
  EXPECT_NEAR(p->spr_image_xscale, p->bar_scale + (1 - p->bar_scale) * ((p->x - hx) / 130), 1e-9);
  // A second finger on another piece does nothing while one is held.
  game::puzzle_piece* other = in_cell(1);
  auto [wx, wy] = drv->room_to_window(other->x, other->y);
  drv->down(1, wx, wy);
  drv->frames(2);
  EXPECT_EQ(other->md, 0);
  EXPECT_EQ(p->md, 1);
  drv->up(1, wx, wy);
  up(p->x, p->y);
  drv->frames(20);
  EXPECT_NEAR(p->spr_image_xscale, p->bar_scale, 1e-9);
}

}  // namespace
