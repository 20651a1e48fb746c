// Scene placement and the endings that leave the puzzle rooms.
#include <cmath>

#include "engine/draw.h"
#include "engine/skeleton.h"
#include "puzzle_fixture.h"
#include "puzzles/packs.h"

namespace {

using namespace puzzle_test;
using game::Variant;

class Scenes : public PuzzleTest {
 protected:
  game::puzzle_scene* scene() { return controller()->scene.get(); }
  int transition_type() {
    auto* s = eng::instance_first<game::obj_swap_room>();
    return s ? s->type : -1;
  }
};

TEST_F(Scenes, StandWhereTheirPuzzleAndStagePutThemInsideTheClampBox) {
  struct Case {
    Variant v;
    int stage;
    double x0, y0;  // creation point
    bool probed;    // moved to (630, 500) and anchored by the probe
  };
  const Case cases[] = {{Variant::skeleton, 4, 469, 296, false}, {Variant::skeleton, 9, 495, 266, false},
                        {Variant::egg, 9, 495, 266, false},      {Variant::map, 0, 530, 250, true},
                        {Variant::map, 5, 530, 310, true},       {Variant::vehicle, 7, 512, 288, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.v)) + " stage " + std::to_string(c.stage));
    enter(c.v, c.stage, 1);
    game::puzzle_scene* s = scene();
    ASSERT_NE(s, nullptr);
    const eng::SpriteId contour = game::cached_sprite("spr_contour");
    const double w = eng::gfx::sprite_width(contour), h = eng::gfx::sprite_height(contour);
    const double bx = c.probed ? 630 : c.x0, by = c.probed ? 500 : c.y0;
    EXPECT_DOUBLE_EQ(s->x, std::min(bx, 950 - w / 2));
    EXPECT_DOUBLE_EQ(s->y, std::min(by, 495 - h / 2));
    EXPECT_EQ(s->depth, 1);
    if (c.v == Variant::map) {
      // Only the contour is probed: it lands centred at (512, 288).
      EXPECT_NEAR(s->xx, 512 + (s->x - c.x0), 1);
      EXPECT_NEAR(s->yy, 288 + (s->y - c.y0), 1);
    } else if (!c.probed) {
      EXPECT_EQ(s->xx, s->x);
      EXPECT_EQ(s->yy, s->y);
    }
    // Every slot lies at the anchor plus its row's offset.
    for (int i = 0; i < game::get_parts_num(controller()->pack); ++i) {
      const auto row = *game::pack_row_of_image(controller()->pack, i);
      bool found = false;
      for (auto* el : slots())
        if (el->x == s->xx + row.dx && el->y == s->yy + row.dy && el->depth == row.depth - 45) found = true;
      EXPECT_TRUE(found) << "slot of image " << i;
    }
  }
}

TEST_F(Scenes, AContourPushedLeftOfItsCreationPointStaysOverTheScene) {
  // A contour wider than any of the current pictures: centred at 630 its
  // box crosses 950, so the scene lands left of where it was created.
  g().cur_stage = 1;
  std::vector<uint8_t> px(1000 * 200 * 4, 255);
  const eng::SpriteId wide = eng::gfx::sprite_from_pixels(px, 1000, 200, 500, 100);
  struct Case {
    Variant v;
    double x0, y0;
    double contour_x_from_scene;  // where the contour belongs relative to the scene
  };
  // The vehicle's contour sits over the vehicle; the map's keeps the 18 units
  // between the probe point and its creation point.
  const Case cases[] = {{Variant::vehicle, 512, 288, 0}, {Variant::map, 530, 250, -18}};
  for (const Case& c : cases) {
    g().sprites["spr_contour"] = wide;
    game::puzzle_scene* s =
        c.v == Variant::vehicle
            ? static_cast<game::puzzle_scene*>(eng::instance_create<game::obj_puzle_ts>(c.x0, c.y0, "g1_yellow_truck"))
            : eng::instance_create<game::obj_map_puzzle>(c.x0, c.y0, "map_na_1");
    EXPECT_DOUBLE_EQ(s->x, 450);
    EXPECT_LT(s->x, c.x0);
    EXPECT_NEAR(s->xx, s->x + c.contour_x_from_scene, 1);
    s->destroy();
  }
  g().sprites.erase("spr_contour");
  eng::gfx::sprite_delete(wide);
}

TEST_F(Scenes, TheVehicleSinksWithItsLiftThenDrivesOffToTheFuelStation) {
  enter(Variant::vehicle, 3, 1);  // the crane: drawn at 0.9
  auto* s = dynamic_cast<game::obj_puzle_ts*>(scene());
  ASSERT_NE(s, nullptr);
  EXPECT_DOUBLE_EQ(s->image_xscale, 0.9);
  for (auto* p : pieces()) EXPECT_DOUBLE_EQ(p->image_xscale, 0.9);
  for (auto* el : slots()) EXPECT_DOUBLE_EQ(el->image_xscale, 0.9);
  finish_by_input();
  if (HasFatalFailure()) return;
  const double y0 = s->y;

  // 15 frames after the last piece settled the lift starts down.
  int waited = 0;
  while (!s->bol && waited < 30) waited += drv->frames(1);
  EXPECT_NEAR(waited, 15, 1);
  EXPECT_EQ(s->draw_contour, 0);
  EXPECT_EQ(controller()->bar_hide, 1);
  EXPECT_EQ(count_sound("gc_platform_down"), 1);
  int lowering = 1;  // the frame that started it moved everything once
  while (s->bol && lowering < 60) lowering += drv->frames(1);
  EXPECT_EQ(lowering, 26);
  EXPECT_DOUBLE_EQ(s->lift_y - 486, 65);
  EXPECT_DOUBLE_EQ(s->y - y0, 65);
  EXPECT_EQ(controller()->bar_width, 0);  // shrunk to nothing meanwhile

  // The assembled vehicle replaces the pieces and drives off.
  EXPECT_TRUE(pieces().empty());
  EXPECT_EQ(s->driving, 1);
  EXPECT_EQ(eng::skel::animation(*s), "action");
  EXPECT_EQ(count_sound("g3_engine_start"), 1);
  const eng::SpriteId contour = game::cached_sprite("spr_contour");
  ASSERT_TRUE(contour);
  ASSERT_TRUE(drv->until([&] { return drv->room() != game::rm_puzzle; }, 400));
  EXPECT_EQ(drv->room(), game::rm_gas);
  EXPECT_EQ(transition_type(), game::kSwapSlide);
  // The cache was cleared: the puzzle's contour is gone (the station loads
  // its own under the same name).
  EXPECT_FALSE(eng::gfx::sprite_exists(contour));
  EXPECT_NE(game::cached_sprite("spr_contour"), contour);
  EXPECT_EQ(count_events("102_exit"), 1);
}

TEST_F(Scenes, TheLiftSinksIntoTheFloorAtY562) {
  enter(Variant::vehicle, 1, 1);
  auto* s = dynamic_cast<game::obj_puzle_ts*>(scene());
  ASSERT_NE(s, nullptr);
  // A column of the lift that no piece will cover.
  auto pixel = [&](double rx, double ry) {
    auto [wx, wy] = drv->room_to_window(rx, ry);
    return drv->screen_pixel(static_cast<int>(wx), static_cast<int>(wy));
  };
  const double above = 556, below = 568;
  drv->frames(1);
  std::vector<std::pair<double, std::pair<uint32_t, uint32_t>>> columns;
  for (double x = 360; x <= 860; x += 20) columns.push_back({x, {pixel(x, above), pixel(x, below)}});
  finish_by_input();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(drv->until([&] { return s->bol && s->lift_y >= 486 + 55; }, 60));
  int checked = 0;
  for (const auto& [x, before] : columns) {
    bool covered = false;
    for (auto* p : pieces()) {
      const double hw = eng::gfx::sprite_width(p->sprite_index) / 2.0 + 2;
      if (std::fabs(p->x - x) < hw && p->y + eng::gfx::sprite_height(p->sprite_index) / 2.0 + 2 > above) covered = true;
    }
    if (covered) continue;
    ++checked;
    EXPECT_NE(pixel(x, above), before.first) << x;   // the lift has come down here
    EXPECT_EQ(pixel(x, below), before.second) << x;  // but shows nothing below the floor line
  }
  EXPECT_GT(checked, 3);
}

TEST_F(Scenes, TheOtherScenesWaitWithTheSettledPiecesThenLeave) {
  struct Case {
    Variant v;
    int stage;
    int frames;  // from completion to the room change
    game::Room next;
    int transition;
    bool bar_shrinks;
  };
  const Case cases[] = {{Variant::skeleton, 9, 180, game::rm_dino_revive, game::kSwapFade, true},
                        {Variant::egg, 9, 1, game::rm_dino_puzzle, game::kSwapFade, false},
                        {Variant::map, 5, 180, game::rm_stones_break, game::kSwapSlide, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.v));
    enter(c.v, c.stage, 1);
    finish_by_input();
    if (HasFatalFailure()) return;
    const int n = static_cast<int>(pieces().size());
    eng::Ref<game::puzzle_scene> sc(scene());
    eng::Ref<game::puzzle_controller> ctl(controller());
    // The egg's scene may be gone in the completion frame already.
    ASSERT_TRUE(drv->until([&] { return !sc.alive() || sc->draw_contour == 0; }, 30));
    EXPECT_TRUE(slots().empty());
    if (ctl) EXPECT_EQ(ctl->bar_hide, c.bar_shrinks ? 1 : 0);
    int waited = 0;
    while (drv->room() == room_of(c.v).room && waited < 400) {
      EXPECT_EQ(static_cast<int>(pieces().size()), n);
      waited += drv->frames(1);
    }
    EXPECT_NEAR(waited, c.frames, 1);
    EXPECT_EQ(drv->room(), c.next);
    EXPECT_EQ(transition_type(), c.transition);
    drv->frames(30);
  }
}

}  // namespace
