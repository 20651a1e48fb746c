// The revival laboratory through the real loop: from the skeleton puzzle by
// touch into the lab, the capsule and the arm, the stylus wiping the pad
// (its mask read back), the area events, the folding screen dragged across
// and the slide to the facts scene.
#include <cmath>
#include <set>

#include "engine/collision.h"
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "paleo_fixture.h"
#include "paleontology/laboratory.h"
#include "puzzles/assembly.h"
#include "shell/drag/obj_help_drag.h"

namespace {

using namespace paleo_test;
using game::obj_dino_revive;
using game::obj_dino_revive_controll;
using game::obj_revive_cover;
using game::obj_revive_pad;
using game::obj_revive_pen;

class Laboratory : public PaleoTest {
 protected:
  obj_dino_revive_controll* ctl() { return obj_dino_revive_controll::get(); }
  obj_revive_pad* pad() { return obj_revive_pad::get(); }
  obj_revive_pen* pen() { return obj_revive_pen::get(); }
  obj_dino_revive* dino() { return obj_dino_revive::get(); }
  obj_revive_cover* cover() { return obj_revive_cover::get(); }
  bool hand_out() { return eng::instance_exists<game::obj_help_drag>(); }

  void enter_lab(int stage, int tutorial_done) {
    enter(game::rm_dino_revive, stage, {{"tutor_dino_revive", tutorial_done}});
    ASSERT_NE(ctl(), nullptr);
  }
  bool stylus_out() { return pen() && !pen()->lvl_start; }
  void wait_stylus_out() { ASSERT_TRUE(drv->until([&] { return stylus_out(); }, 400)); }
  // The stylus at home and free to take.
  bool stylus_ready() {
    return stylus_out() && pen()->mt_enable && !pen()->path_running() && !pen()->pick && !pad()->pre_lock &&
           !pad()->lock && !hand_out();
  }

  // Finger 0 from (x1, y1) to (x2, y2), one move a frame; lifted unless `keep_down`.
  void stroke(double x1, double y1, double x2, double y2, int steps, bool keep_down = false) {
    down(0, x1, y1);
    drv->frames(1);
    for (int i = 1; i <= steps; ++i) {
      auto [wx, wy] = drv->room_to_window(x1 + (x2 - x1) * i / steps, y1 + (y2 - y1) * i / steps);
      drv->move(0, wx, wy);
      drv->frames(1);
    }
    if (!keep_down) {
      up(0, x2, y2);
      drv->frames(1);
    }
  }

  // Strokes the stylus from its box over the leftmost dot left until the
  // pad is clean.
  int wipe_by_touch() {
    int strokes = 0;
    for (int guard = 0; guard < 80 && ctl()->stage == 0; ++guard) {
      if (!drv->until([&] { return ctl()->stage != 0 || stylus_ready(); }, 600)) break;
      if (ctl()->stage != 0) break;
      const auto& dots = dino()->grid.dots;
      if (dots.empty()) break;
      eng::Vec2 t = dots.front();
      for (const auto& d : dots)
        if (d.x < t.x) t = d;
      stroke(pen()->x, pen()->y, t.x - obj_revive_pen::kTipDx, t.y - obj_revive_pen::kTipDy, 16);
      ++strokes;
    }
    return strokes;
  }

  // The folding screen at rest, dragged from the part in view past the
  // success line: the dinosaur wakes while the finger is still down.
  void drag_cover_across() {
    ASSERT_TRUE(drv->until([&] { return cover() && !cover()->start && cover()->mt_enable && !hand_out(); }, 900));
    const double fx = 40, fy = cover()->y;
    const double to = fx + obj_revive_cover::success_x() + 40 - cover()->x;
    stroke(fx, fy, to, fy, 20, true);
    drv->frames(2);
    EXPECT_EQ(count_events("8_folding_screen_successful"), 1);
    EXPECT_EQ(count_events("9_dino_alive"), 1);
    EXPECT_EQ(cover()->mt_enable, 0);
    EXPECT_EQ(cover()->move_back, 1);
    EXPECT_EQ(ctl()->glass_on, 0);
    up(0, to, fy);
    drv->frames(2);
    EXPECT_EQ(count_events("7_folding_screen_unsuccessful"), 0);
  }

  std::vector<int> area_events_per_frame(int frames) {
    std::vector<int> out;
    int before = area_events();
    for (int i = 0; i < frames; ++i) {
      drv->frames(1);
      const int now = area_events();
      out.push_back(now - before);
      before = now;
    }
    return out;
  }
  int area_events() {
    return count_events("4_area_cleaned_1") + count_events("4_area_cleaned_2") + count_events("4_area_cleaned_3");
  }
};

// ---- a whole visit, from the puzzle before ------------------------------------------------------

struct Visit {
  int stage;
  int tutorial_done;
  double dino_x, dino_y;
  const char* idle_sound;
};

class LaboratoryVisit : public Laboratory, public ::testing::WithParamInterface<Visit> {
 protected:
  // The skeleton puzzle assembled by touch, piece after piece from the top of the bar.
  void assemble_skeleton() {
    using game::puzzle_piece;
    using game::puzzle_slot;
    const auto v = game::Variant::skeleton;
    for (int guard = 0; guard < 20 && drv->room() == game::rm_dino_puzzle; ++guard) {
      puzzle_piece* piece = nullptr;
      drv->until(
          [&] {
            piece = nullptr;
            if (drv->room() != game::rm_dino_puzzle) return true;
            if (eng::instance_exists<game::obj_swap_room>()) return false;
            for (puzzle_piece* p : puzzle_piece::of(v))
              if (p->gliding() || p->md) return false;
            for (puzzle_piece* p : puzzle_piece::of(v))
              if (!p->busy && p->mt_enable && p->pos == 0) piece = p;
            return piece != nullptr;
          },
          600);
      if (!piece) break;
      puzzle_slot* slot = nullptr;
      for (puzzle_slot* s : puzzle_slot::of(v))
        if (s->ind == piece->ind) slot = s;
      ASSERT_NE(slot, nullptr);
      stroke(piece->x, piece->y, slot->x, slot->y, 12);
    }
  }
};

TEST_P(LaboratoryVisit, FromThePuzzleToTheFactsSceneByTouch) {
  const Visit v = GetParam();
  enter(game::rm_dino_puzzle, v.stage, {{"tutor_dino_puzzle", 1}, {"tutor_dino_revive", v.tutorial_done}});
  assemble_skeleton();
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_dino_revive; }, 900));
  events_at_entry = drv->analytics().size();
  sounds_at_entry = drv->sounds_started().size();
  ASSERT_NE(ctl(), nullptr);
  EXPECT_EQ(ctl()->active, v.tutorial_done ? 0 : 1);
  EXPECT_DOUBLE_EQ(dino()->x, v.dino_x);
  EXPECT_DOUBLE_EQ(dino()->y, v.dino_y);
  EXPECT_GT(dino()->grid.dots_count, 20);

  // The glass comes down in 50 frames; then the arm lowers the pad on its bone.
  EXPECT_EQ(ctl()->lvl_start, 1);
  ASSERT_TRUE(drv->until([&] { return ctl()->lvl_start == 0; }, 80));
  EXPECT_DOUBLE_EQ(ctl()->glass_y, eng::room_height() / 2.0 - 48);
  auto* arm = eng::instance_first<game::obj_robo_hand>();
  ASSERT_NE(arm, nullptr);
  EXPECT_DOUBLE_EQ(arm->image_xscale, -1);
  int lowering = 0;
  for (; pad()->lvl_start && lowering < 300; ++lowering) {
    const auto bone = eng::skel::bone_position(*arm, "target_point");
    ASSERT_TRUE(bone);
    EXPECT_DOUBLE_EQ(pad()->y, bone->y);
    EXPECT_NEAR(bone->x, pad()->x, 1);  // the mirrored arm holds the pad at its centre
    EXPECT_FALSE(pen());
    drv->frames(1);
  }
  EXPECT_GT(lowering, 10);
  ASSERT_NE(pen(), nullptr);
  EXPECT_DOUBLE_EQ(pen()->y, pad()->y);
  EXPECT_EQ(dino()->contour_on, 1);
  EXPECT_EQ(pad()->lock, 1);
  wait_stylus_out();
  EXPECT_EQ(count_events("2_stilus_appeared"), 1);
  EXPECT_EQ(pad()->lock, 0);

  if (!v.tutorial_done) {
    // Nobody touches: the auto demo carries the stylus to the pad, wiping
    // on the way, and lets it go there.
    const size_t dots = dino()->grid.dots.size();
    ASSERT_TRUE(drv->until([&] { return hand_out(); }, 30));
    auto* hand = eng::instance_first<game::obj_help_drag>();
    EXPECT_EQ(hand->mode, 1);
    EXPECT_EQ(hand->idd.get(), pen());
    ASSERT_TRUE(drv->until([&] { return !hand_out(); }, 300));
    EXPECT_EQ(count_events("3_stilus_taken"), 1);
    EXPECT_EQ(dino()->slitus_released_count, 1);
    EXPECT_LT(dino()->grid.dots.size(), dots);
  }
  EXPECT_GE(wipe_by_touch(), 1);
  EXPECT_EQ(ctl()->stage, 1);
  EXPECT_EQ(count_events("3_stilus_taken"), 1);
  for (const char* id : {"4_area_cleaned_1", "4_area_cleaned_2", "4_area_cleaned_3"}) EXPECT_EQ(count_events(id), 1) << id;

  // The pad fades, the stylus goes home, the arm lifts them away and the
  // folding screen comes in.
  ASSERT_TRUE(drv->until([&] { return cover() != nullptr; }, 400));
  EXPECT_FALSE(pad());
  EXPECT_FALSE(pen());
  EXPECT_EQ(count_events("5_folding_screen_appeared"), 1);
  if (!v.tutorial_done) {
    // The first screen hint comes at once and only shows the way.
    ASSERT_TRUE(drv->until([&] { return hand_out(); }, 120));
    EXPECT_EQ(eng::instance_first<game::obj_help_drag>()->mode, 0);
    ASSERT_TRUE(drv->until([&] { return !hand_out(); }, 200));
    EXPECT_DOUBLE_EQ(cover()->x, -196);
  }
  drag_cover_across();
  EXPECT_EQ(count_sound(v.idle_sound), 1);
  EXPECT_EQ(dino()->sprite_index, dino()->spr_anim);

  int seen_transition = -1;
  ASSERT_TRUE(drv->until(
      [&] {
        if (drv->room() == game::rm_action_lvl) seen_transition = transition();
        return drv->room() != game::rm_dino_revive;
      },
      900));
  EXPECT_EQ(drv->room(), game::rm_action_lvl);
  EXPECT_EQ(seen_transition, game::kSwapSlide);
  EXPECT_EQ(saved("tutor_dino_revive"), 1);
  const auto ids = event_ids();
  ASSERT_GE(ids.size(), 2u);
  EXPECT_EQ(count_events("103_exit_success"), 1);
  EXPECT_EQ(count_events("102_exit"), 1);
  auto at = [&](const std::string& id) { return std::find(ids.begin(), ids.end(), id) - ids.begin(); };
  EXPECT_LT(at("9_dino_alive"), at("103_exit_success"));
  EXPECT_LT(at("103_exit_success"), at("102_exit"));
}

INSTANTIATE_TEST_SUITE_P(Stages, LaboratoryVisit,
                         ::testing::Values(Visit{4, 0, 469, 296, "h4_idle_lab"}, Visit{4, 1, 469, 296, "h4_idle_lab"},
                                           Visit{9, 0, 495, 266, game::kSndLabDinoIdle},
                                           Visit{9, 1, 495, 266, game::kSndLabDinoIdle}),
                         [](const auto& info) {
                           return "stage" + std::to_string(info.param.stage) +
                                  (info.param.tutorial_done ? "_second_visit" : "_tutorial");
                         });

// ---- the wipe mask ---------------------------------------------------------------------------

TEST_F(Laboratory, TheStylusStrokeClearsTheMaskUnderItsTipOnly) {
  enter_lab(4, 1);
  wait_stylus_out();
  auto alpha_at = [&](const std::vector<uint8_t>& px, int u, int v) {
    return px[(static_cast<size_t>(v) * obj_revive_pad::kMaskW + static_cast<size_t>(u)) * 4 + 3];
  };
  std::vector<uint8_t> before = eng::gfx::surface_pixels(pad()->mask_surf);
  ASSERT_EQ(before.size(), static_cast<size_t>(obj_revive_pad::kMaskW) * obj_revive_pad::kMaskH * 4);
  for (auto [u, v] : {std::pair{100, 146}, {450, 146}, {450, 400}}) EXPECT_EQ(alpha_at(before, u, v), 255);

  // A straight stroke to the left: the tip runs along one line of the mask.
  const double x0 = pen()->x, y0 = pen()->y, x1 = x0 - 264;
  stroke(x0, y0, x1, y0, 22, true);
  drv->frames(2);
  const eng::Vec2 from = pad()->mask_point(x0 - 264 + obj_revive_pen::kTipDx, y0 + obj_revive_pen::kTipDy);
  const std::vector<uint8_t> after = eng::gfx::surface_pixels(pad()->mask_surf);
  const int row = static_cast<int>(std::lround(from.y));
  const int left = static_cast<int>(std::lround(from.x));
  for (int u = left; u < obj_revive_pad::kMaskW; u += 25) EXPECT_EQ(alpha_at(after, u, row), 0) << u;
  // Away from the stroke the screen stays covered.
  EXPECT_EQ(alpha_at(after, left - 200, row), 255);
  EXPECT_EQ(alpha_at(after, left + 50, row + 240), 255);
  EXPECT_EQ(alpha_at(after, 5, 5), 255);
  up(0, x1, y0);
  drv->frames(1);
  EXPECT_EQ(dino()->slitus_released_count, 1);

  // A mask lost with the drawing context comes back opaque; the scanned dots stay scanned.
  const size_t dots = dino()->grid.dots.size();
  eng::gfx::lose_surfaces();
  drv->frames(1);
  ASSERT_TRUE(eng::gfx::surface_exists(pad()->mask_surf));
  const std::vector<uint8_t> remade = eng::gfx::surface_pixels(pad()->mask_surf);
  EXPECT_EQ(alpha_at(remade, left + 200, row), 255);
  EXPECT_EQ(dino()->grid.dots.size(), dots);
}

// ---- presses, locks and hints --------------------------------------------------------------------

TEST_F(Laboratory, PressesWaitForTheSlideOutAndThePadDrivesTheStylus) {
  enter_lab(4, 1);
  ASSERT_TRUE(drv->until([&] { return pen() && pen()->x >= 780; }, 400));
  ASSERT_EQ(pen()->lvl_start, 1);
  tap(pen()->x + 30, pen()->y);  // the part of the stylus right of the pad
  tap(400, 300);                 // the pad
  EXPECT_EQ(pen()->pick, 0);
  EXPECT_EQ(pad()->touched, 0);
  EXPECT_EQ(count_events("3_stilus_taken"), 0);

  wait_stylus_out();
  const double x0 = pen()->x, y0 = pen()->y;
  down(0, 400, 300);
  drv->frames(1);
  EXPECT_EQ(pad()->touched, 1);
  EXPECT_EQ(pen()->pick, 1);
  EXPECT_EQ(pen()->sprite_index, pen()->spr_held);
  // A quarter of the way a step, toward 30 right of and 70 below the finger.
  EXPECT_NEAR(pen()->x, x0 + (430 - x0) / 4, 1e-6);
  EXPECT_NEAR(pen()->y, y0 + (370 - y0) / 4, 1e-6);
  drv->frames(40);
  EXPECT_NEAR(pen()->x, 430, 1);
  EXPECT_NEAR(pen()->y, 370, 1);
  EXPECT_EQ(count_events("3_stilus_taken"), 1);
  up(0, 400, 300);
  drv->frames(1);
  EXPECT_EQ(pad()->touched, 0);
  EXPECT_EQ(dino()->slitus_released_count, 1);
  // Until the stylus is home the pad takes no press.
  ASSERT_TRUE(pen()->path_running());
  tap(400, 300);
  EXPECT_EQ(pad()->touched, 0);
  EXPECT_EQ(pen()->pick, 0);
  ASSERT_TRUE(drv->until([&] { return !pen()->path_running(); }, 120));
  drv->frames(1);
  EXPECT_EQ(pad()->pre_lock, 0);
  EXPECT_DOUBLE_EQ(pen()->x, x0);
  EXPECT_DOUBLE_EQ(pen()->y, y0);
  EXPECT_EQ(pen()->mt_enable, 1);
  EXPECT_EQ(count_events("3_stilus_taken"), 1);
}

TEST_F(Laboratory, AnIdleSecondVisitGetsAHelpLineAndAShowOnlyHand) {
  enter_lab(4, 1);
  wait_stylus_out();
  const size_t dots = dino()->grid.dots.size();
  ASSERT_TRUE(drv->until([&] { return hand_out(); }, 60 * 20));
  EXPECT_EQ(count_sound("ph_live_stilus_help_1") + count_sound("ph_live_stilus_help_2"), 1);
  auto* hand = eng::instance_first<game::obj_help_drag>();
  EXPECT_EQ(hand->mode, 0);
  EXPECT_EQ(hand->idd.get(), pen());
  EXPECT_EQ(pad()->mt_enable, 0);
  EXPECT_EQ(pen()->mt_enable, 0);
  ASSERT_TRUE(drv->until([&] { return !hand_out(); }, 300));
  EXPECT_DOUBLE_EQ(pen()->x, pen()->pen_stx);
  EXPECT_DOUBLE_EQ(pen()->y, pen()->pen_sty);
  EXPECT_EQ(pad()->mt_enable, 1);
  EXPECT_EQ(pen()->mt_enable, 1);
  EXPECT_EQ(dino()->grid.dots.size(), dots);  // shown, not scanned
  EXPECT_EQ(count_events("3_stilus_taken"), 0);
}

// ---- the area events ---------------------------------------------------------------------------

struct AreaCase {
  int start, left;
  std::vector<std::string> sent;
};

class LaboratoryArea : public Laboratory, public ::testing::WithParamInterface<AreaCase> {};

TEST_P(LaboratoryArea, EventsAtSeventyFortyAndTenPercentOneAFrame) {
  const AreaCase c = GetParam();
  enter_lab(4, 1);
  wait_stylus_out();
  // A grid of `start` dots far from the erase point, then all but `left` gone at once.
  dino()->grid.dots.assign(static_cast<size_t>(c.start), eng::Vec2{-2000, -2000});
  dino()->grid.dots_count = c.start;
  dino()->slitus_released_count = 3;
  drv->frames(2);
  EXPECT_EQ(area_events(), 0);
  dino()->grid.dots.resize(static_cast<size_t>(c.left));
  for (int n : area_events_per_frame(6)) EXPECT_LE(n, 1);
  std::vector<std::string> sent;
  for (const char* id : {"4_area_cleaned_1", "4_area_cleaned_2", "4_area_cleaned_3"})
    for (const auto& e : events_with(id)) {
      sent.push_back(id);
      EXPECT_EQ(e["values"].back(), 3) << id;  // the releases so far, after the run count
    }
  EXPECT_EQ(sent, c.sent);
}

INSTANTIATE_TEST_SUITE_P(
    Shares, LaboratoryArea,
    ::testing::Values(AreaCase{10, 8, {}}, AreaCase{10, 7, {"4_area_cleaned_1"}}, AreaCase{20, 15, {}},
                      AreaCase{20, 14, {"4_area_cleaned_1"}}, AreaCase{10, 5, {"4_area_cleaned_1"}},
                      AreaCase{10, 4, {"4_area_cleaned_1", "4_area_cleaned_2"}},
                      AreaCase{10, 2, {"4_area_cleaned_1", "4_area_cleaned_2"}},
                      AreaCase{10, 1, {"4_area_cleaned_1", "4_area_cleaned_2", "4_area_cleaned_3"}},
                      AreaCase{10, 0, {"4_area_cleaned_1", "4_area_cleaned_2", "4_area_cleaned_3"}}),
    [](const auto& info) { return std::to_string(info.param.left) + "_of_" + std::to_string(info.param.start); });

// ---- completion ---------------------------------------------------------------------------------

TEST_F(Laboratory, AnEmptyGridCompletesOnceAndNeverBeforeTheStylusIsOut) {
  enter_lab(4, 1);
  // As from a picture without solid pixels.
  dino()->grid.dots.clear();
  dino()->grid.dots_count = 0;
  while (!stylus_out()) {
    ASSERT_EQ(ctl()->stage, 0);
    ASSERT_EQ(pad()->clean_check, 1);
    ASSERT_LT(drv->frames(1), 2);
    ASSERT_LT(eng::frame_number(), 100000u);
  }
  ASSERT_TRUE(drv->until([&] { return ctl()->stage != 0; }, 5));
  EXPECT_EQ(ctl()->stage, 1);
  EXPECT_EQ(pen()->end_phase, 1);
  ASSERT_TRUE(drv->until([&] { return cover() != nullptr; }, 400));
  drv->frames(60);
  EXPECT_EQ(ctl()->stage, 1);
  EXPECT_EQ(count_events("5_folding_screen_appeared"), 1);
  EXPECT_EQ(area_events(), 0);
}

TEST_F(Laboratory, TheLastDotTakesTheStylusOutOfTheFinger) {
  enter_lab(4, 1);
  wait_stylus_out();
  // One dot left, on the stroke's way.
  const double x0 = pen()->x, y0 = pen()->y;
  dino()->grid.dots = {eng::Vec2{x0 - 200 + obj_revive_pen::kTipDx, y0 + obj_revive_pen::kTipDy}};
  stroke(x0, y0, x0 - 300, y0, 20, true);
  EXPECT_EQ(ctl()->stage, 1);
  EXPECT_EQ(pen()->md, 0);
  EXPECT_EQ(pen()->mt_enable, 0);
  EXPECT_EQ(pad()->clean_check, 0);
  up(0, x0 - 300, y0);
  drv->frames(3);
  EXPECT_EQ(dino()->slitus_released_count, 0);
  EXPECT_EQ(ctl()->stage, 1);
}

// ---- the folding screen --------------------------------------------------------------------------

class LaboratoryScreen : public Laboratory {
 protected:
  void to_screen_phase() {
    enter_lab(4, 1);
    wait_stylus_out();
    dino()->grid.dots.clear();
    ASSERT_TRUE(drv->until([&] { return cover() && !cover()->start; }, 600));
  }
};

TEST_F(LaboratoryScreen, SlidesInAndWigglesOnce) {
  to_screen_phase();
  EXPECT_DOUBLE_EQ(cover()->x, -196);
  EXPECT_EQ(cover()->mt_enable, 1);
  // Counted from the frame whose alarm starts the wiggle.
  ASSERT_TRUE(drv->until([&] { return cover()->alarm[obj_revive_cover::kWiggleAlarm] == 1; }, 200));
  std::vector<double> xs;
  double lo = cover()->x, hi = cover()->x;
  for (int i = 0; i < 60; ++i) {
    drv->frames(1);
    xs.push_back(cover()->x);
    lo = std::min(lo, cover()->x);
    hi = std::max(hi, cover()->x);
  }
  EXPECT_DOUBLE_EQ(xs.back(), -202);
  EXPECT_DOUBLE_EQ(lo, -232);
  EXPECT_DOUBLE_EQ(hi, -172);  // the turn at -166 and the step back happen in one step
  size_t last_move = 0;
  for (size_t i = 1; i < xs.size(); ++i)
    if (xs[i] != xs[i - 1]) last_move = i;
  EXPECT_EQ(last_move + 1, 31u);  // steps of the wiggle
}

struct Release {
  double x;
  bool unsuccessful;
};

class LaboratoryRelease : public LaboratoryScreen, public ::testing::WithParamInterface<Release> {};

TEST_P(LaboratoryRelease, AShortReleaseStaysWhereItWasLetGo) {
  const Release r = GetParam();
  to_screen_phase();
  const double fx = 40, fy = cover()->y, x0 = cover()->x;
  stroke(fx, fy, fx + r.x - x0, fy, 10);
  EXPECT_DOUBLE_EQ(cover()->x, r.x);
  EXPECT_EQ(count_events("7_folding_screen_unsuccessful"), r.unsuccessful ? 1 : 0);
  EXPECT_EQ(count_events("8_folding_screen_successful"), 0);
  drv->frames(200);  // no wiggle after a press
  EXPECT_DOUBLE_EQ(cover()->x, r.x);
}

INSTANTIATE_TEST_SUITE_P(Lines, LaboratoryRelease, ::testing::Values(Release{295, false}, Release{296, true}, Release{0, false}),
                         [](const auto& info) { return "x" + std::to_string(static_cast<int>(info.param.x)); });

TEST_F(LaboratoryScreen, TheDragKeepsTheRightEdgeInView) {
  to_screen_phase();
  const double fx = 300, fy = cover()->y;
  stroke(fx, fy, 0, fy, 10, true);
  EXPECT_NEAR(eng::collision::bbox(*cover()).right, g().view_x + 380, 0.001);
  EXPECT_DOUBLE_EQ(cover()->y, fy);
  up(0, 0, fy);
  drv->frames(1);
}

}  // namespace
