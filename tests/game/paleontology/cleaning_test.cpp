// The cleaning room through the real loop: reached from the excavation,
// the finds brushed and sprayed by touch (or by the tutorial's demos), the
// reveal masks read back, the brushing threshold, the end of the stage.
#include <cmath>

#include "engine/audio.h"
#include "engine/draw.h"
#include "paleo_fixture.h"
#include "paleontology/cleaning.h"
#include "paleontology/cleaning_autoplay.h"
#include "paleontology/excavation.h"
#include "shell/autoplay/autoplay.h"
#include "shell/drag/obj_help_drag.h"
#include "shell/roundend/obj_win_end.h"

namespace {

using namespace paleo_test;
using game::obj_cleaning_finds_controll;
using game::obj_fossil;
using game::obj_tool;

class Cleaning : public PaleoTest {
 protected:
  obj_cleaning_finds_controll* ctl() { return obj_cleaning_finds_controll::get(); }
  obj_tool* tool() { return ctl() ? ctl()->tool() : nullptr; }
  obj_fossil* find(int i) { return ctl()->finds()[static_cast<size_t>(i)]; }

  void move(int finger, double x, double y) {
    auto [wx, wy] = drv->room_to_window(x, y);
    drv->move(finger, wx, wy);
  }

  // The tool at home, touchable, and no hint hand about.
  bool tool_ready() {
    obj_tool* t = tool();
    return t && t->mt_enable && !t->pick && !t->travelling() && !t->skin_change &&
           !eng::instance_exists<game::obj_help_drag>();
  }

  // Presses the tool where it stands, moves the finger through `points`
  // (finger positions) about 12 units a frame, and lifts it.
  void stroke(const std::vector<eng::Vec2>& points, int hold = 0) {
    obj_tool* t = tool();
    double fx = t->x, fy = t->y;
    down(0, fx, fy);
    drv->frames(1);
    for (const eng::Vec2& p : points) {
      const int steps = std::max(1, static_cast<int>(std::hypot(p.x - fx, p.y - fy) / 12));
      for (int i = 1; i <= steps; ++i) {
        move(0, fx + (p.x - fx) * i / steps, fy + (p.y - fy) * i / steps);
        drv->frames(1);
      }
      fx = p.x, fy = p.y;
    }
    drv->frames(hold);
    up(0, fx, fy);
    drv->frames(1);
  }

  // The finger positions that take the brush tip along `tips`, the tool
  // kept inside the rectangle where the brush works.
  std::vector<eng::Vec2> fingers_for_tips(const std::vector<eng::Vec2>& tips) {
    const eng::Vec2 off = tool()->tip_offset;
    std::vector<eng::Vec2> out;
    for (const eng::Vec2& p : tips)
      out.push_back({std::clamp(p.x - off.x, obj_tool::kWorkLeft + 4, obj_tool::kWorkRight - 4),
                     std::clamp(p.y - off.y, obj_tool::kWorkTop + 4, obj_tool::kWorkBottom - 4)});
    return out;
  }

  // Brushes find i row by row until it is brushed.
  void brush_by_touch(int i) {
    for (int attempt = 0; attempt < 4 && find(i)->stage == 0; ++attempt) {
      ASSERT_TRUE(drv->until([&] { return tool_ready(); }, 900));
      obj_fossil* f = find(i);
      const eng::Vec2 tl = f->top_left(0);
      const double w = eng::gfx::sprite_width(f->pics[0]), h = eng::gfx::sprite_height(f->pics[0]);
      std::vector<eng::Vec2> tips;
      bool right = true;
      for (double y = tl.y + 25; y < tl.y + h; y += 50, right = !right) {
        tips.push_back({right ? tl.x + w : tl.x, y});
        tips.push_back({right ? tl.x : tl.x + w, y});
      }
      stroke(fingers_for_tips(tips));
      drv->until([&] { return find(i)->stage != 0; }, 40);
    }
    EXPECT_EQ(find(i)->stage, 1) << "find " << i;
  }

  // Drags the spray onto the nearest brushed find and holds it there until
  // that find is washed (the finds it passes on the way start washing too).
  void spray_by_touch() {
    ASSERT_TRUE(drv->until([&] { return ctl()->game_phase > 1 || tool_ready(); }, 900));
    obj_fossil* target = nullptr;
    for (int i : {2, 1, 0})
      if (!target && find(i)->stage == 1 && !find(i)->lock) target = find(i);
    if (!target) return;
    eng::Ref<obj_fossil> keep(target);
    const eng::Vec2 at{target->x + obj_tool::kDiscShift, target->y};
    obj_tool* t = tool();
    down(0, t->x, t->y);
    drv->frames(1);
    const double fx = t->x, fy = t->y;
    for (int s = 1; s <= 20; ++s) {
      move(0, fx + (at.x - fx) * s / 20, fy + (at.y - fy) * s / 20);
      drv->frames(1);
    }
    drv->until([&] { return keep->stage == 2; }, 120);
    EXPECT_EQ(keep->stage, 2);
    up(0, at.x, at.y);
    drv->frames(1);
  }

  // The room's level events since the cleaning room began, in order.
  std::vector<std::string> room_events() {
    std::vector<std::string> out;
    for (const auto& e : drv->analytics()) {
      const auto& v = e["values"];
      if (v.is_array() && v.size() >= 2 && v[0] == "bone_cleaning" && v[1].is_string())
        out.push_back(v[1].get<std::string>());
    }
    return out;
  }
  int room_count(const std::string& id) {
    const auto ids = room_events();
    return static_cast<int>(std::count(ids.begin(), ids.end(), id));
  }

  // Into the cleaning room from the excavation, digging by touch.
  void dig_into_cleaning(int stage, int cleaning_tutorial_done) {
    enter(game::rm_stones_break, stage,
          {{"tutor_stones_break", 1}, {"tutor_cleaning_finds", cleaning_tutorial_done}, {"na", stage},
           {"last_na", stage}});
    auto* c = game::obj_stones_break_controll::get();
    ASSERT_NE(c, nullptr);
    for (int guard = 0; guard < 8 && drv->room() == game::rm_stones_break; ++guard) {
      drv->until(
          [&] {
            auto* s = game::obj_stones_break_controll::get();
            return !s || (s->stones_open && !eng::instance_exists<game::obj_pickaxe>() &&
                          !eng::instance_exists<game::obj_drop>());
          },
          900);
      auto* s = game::obj_stones_break_controll::get();
      if (!s || s->finished) break;
      for (game::obj_stone* st : eng::instances<game::obj_stone>())
        if (!st->broken) {
          tap(st->x, st->y);
          break;
        }
    }
    ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_cleaning_finds; }, 1200));
    ASSERT_NE(ctl(), nullptr);
  }
};

struct Visit {
  int stage;
  int tutorial_done;
};

class CleaningVisit : public Cleaning, public ::testing::WithParamInterface<Visit> {};

TEST_P(CleaningVisit, BrushesAndWashesThreeFindsAndEndsTheStage) {
  const Visit v = GetParam();
  dig_into_cleaning(v.stage, v.tutorial_done);
  ASSERT_EQ(tool()->x, obj_tool::kHomeX);
  EXPECT_EQ(ctl()->active, v.tutorial_done ? 0 : 1);
  EXPECT_EQ(tool()->mt_enable, v.tutorial_done ? 1 : 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_GT(find(i)->grid.dots_count, 10);
    EXPECT_EQ(find(i)->x, ctl()->arr_x[static_cast<size_t>(i)]);
  }

  if (!v.tutorial_done) {
    // The first demo carries the brush to find 2 and brushes on the way.
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_help_drag>(); }, 900));
    auto* hand = eng::instance_first<game::obj_help_drag>();
    EXPECT_EQ(hand->mode, 1);
    EXPECT_EQ(hand->tar_x, find(2)->x);
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_help_drag>(); }, 300));
    EXPECT_EQ(find(2)->cleaning, 1);
    EXPECT_LT(find(2)->grid.remaining(), find(2)->grid.dots_count);
    EXPECT_EQ(find(0)->cleaning, 0);
    EXPECT_EQ(room_count("2_start_brush"), 1);
  }

  for (int i : {2, 1, 0}) brush_by_touch(i);
  EXPECT_GT(count_sound(obj_tool::kBrushLoop), 0);
  EXPECT_FALSE(eng::audio::asset_playing(obj_tool::kBrushLoop));
  EXPECT_EQ(room_count("3_finish_brush"), 1);
  EXPECT_EQ(ctl()->game_phase, 1);
  // The brush goes out to the right and comes back as the spray.
  ASSERT_TRUE(drv->until([&] { return tool()->stage == 1 && !tool()->travelling(); }, 300));
  EXPECT_EQ(room_count("4_water_appeared"), 1);
  EXPECT_EQ(tool()->x, obj_tool::kHomeX);

  if (!v.tutorial_done) {
    // After the phase's lines a help line and then the spray's demo on find 2.
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_help_drag>(); }, 60 * 30));
    auto* hand = eng::instance_first<game::obj_help_drag>();
    EXPECT_EQ(hand->mode, 1);
    EXPECT_EQ(hand->tar_x, find(2)->x);
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::obj_help_drag>(); }, 300));
    EXPECT_EQ(find(2)->washing, 1);
    EXPECT_EQ(count_sound("gc_wash_pul_help_1") + count_sound("gc_wash_pul_help_2"), 1);
  }

  for (int k = 0; k < 3 && ctl()->game_phase == 1; ++k) spray_by_touch();
  EXPECT_EQ(ctl()->game_phase, 2);
  EXPECT_EQ(room_count("6_finish_water"), 1);
  EXPECT_EQ(room_count("103_exit_success"), 1);

  // The tool leaves, the closing line plays, and the stage ends.
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_win_end>(); }, 60 * 20));
  EXPECT_EQ(tool(), nullptr);
  EXPECT_GT(count_sound(obj_tool::kSprayLoop), 0);
  EXPECT_FALSE(eng::audio::asset_playing(obj_tool::kSprayLoop));
  EXPECT_EQ(saved("tutor_cleaning_finds"), 1);
  EXPECT_EQ(saved("na"), v.stage + 1);
  EXPECT_EQ(saved("last_na"), v.stage + 1);
  EXPECT_EQ(count_sound("ph_art_wash_end_1") + count_sound("ph_art_wash_end_2"), 1);
  const std::vector<std::string> expected = {"1_enter",        "2_start_brush",  "3_finish_brush",
                                             "4_water_appeared", "5_start_water", "6_finish_water",
                                             "103_exit_success", "102_exit"};
  EXPECT_EQ(room_events(), expected);

  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle; }, 60 * 15));
  EXPECT_EQ(g().cur_stage, v.stage + 1);
  EXPECT_EQ(eng::instance_count<game::obj_win_end>(), 1);  // finishing over the new room
  drv->frames(5);
  EXPECT_EQ(room_count("102_exit"), 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, CleaningVisit,
                         ::testing::Values(Visit{0, 0}, Visit{0, 1}, Visit{5, 0}, Visit{5, 1}),
                         [](const auto& info) {
                           return "stage" + std::to_string(info.param.stage) +
                                  (info.param.tutorial_done ? "_second_visit" : "_tutorial");
                         });

TEST_F(Cleaning, AStrokeRevealsTheFindUnderItAndNowhereElse) {
  enter(game::rm_cleaning_finds, 0, {{"tutor_cleaning_finds", 1}});
  ASSERT_TRUE(drv->until([&] { return tool_ready(); }, 60));
  obj_fossil* f = find(1);
  const eng::Vec2 tl = f->top_left(1);
  // The tip along the find's lower rows, over its middle part.
  const double y = f->y + 60, x0 = f->x - 40, x1 = f->x + 40;
  const std::vector<eng::Vec2> dots_before = f->grid.dots;
  // The tool comes from below the finds, so nothing else is touched.
  std::vector<eng::Vec2> fingers = {{tool()->x, obj_tool::kWorkBottom - 10}};
  const eng::Vec2 low = fingers_for_tips({{x0, y}})[0];
  fingers.push_back({low.x, obj_tool::kWorkBottom - 10});
  for (const eng::Vec2& p : fingers_for_tips({{x0, y}, {x1, y}})) fingers.push_back(p);
  obj_tool* t = tool();
  down(0, t->x, t->y);
  drv->frames(1);
  double fx = t->x, fy = t->y;
  for (const eng::Vec2& p : fingers) {
    for (int i = 1; i <= 20; ++i) {
      move(0, fx + (p.x - fx) * i / 20, fy + (p.y - fy) * i / 20);
      drv->frames(1);
    }
    fx = p.x, fy = p.y;
  }
  drv->frames(2);  // the tip has caught up with the finger
  ASSERT_EQ(f->cleaning, 1);
  ASSERT_EQ(f->timer, 0);
  const std::vector<uint8_t> px = eng::gfx::surface_pixels(f->mask_surf);
  ASSERT_EQ(px.size(), 320u * 320u * 4u);
  auto alpha = [&](double rx, double ry) {
    const int lx = static_cast<int>(rx - tl.x), ly = static_cast<int>(ry - tl.y);
    return static_cast<int>(px[(static_cast<size_t>(ly) * 320 + static_cast<size_t>(lx)) * 4 + 3]);
  };
  // Under the stroke the mask is opaque; above it, below its right part and
  // past its ends it is untouched.
  for (double x = x0; x <= x1; x += 20) EXPECT_GT(alpha(x, y), 200) << x;
  EXPECT_EQ(alpha(f->x, y - 80), 0);
  EXPECT_EQ(alpha(x0, y - 80), 0);
  EXPECT_EQ(alpha(x0 - 75, y), 0);
  EXPECT_EQ(alpha(x1 + 75, y), 0);
  // The other finds were not touched.
  for (int i : {0, 2}) {
    EXPECT_EQ(find(i)->cleaning, 0);
    EXPECT_EQ(find(i)->grid.remaining(), find(i)->grid.dots_count);
  }
  // The dots gone are those near the tip's way, and only those.
  auto left = [&](const eng::Vec2& d) {
    return std::any_of(f->grid.dots.begin(), f->grid.dots.end(),
                       [&](const eng::Vec2& e) { return e.x == d.x && e.y == d.y; });
  };
  for (const eng::Vec2& d : dots_before) {
    const double dx = d.x < x0 ? x0 - d.x : (d.x > x1 ? d.x - x1 : 0);
    const double to_stroke = std::hypot(dx, d.y - y);
    const bool on_way_up = std::abs(d.x - x0) < 70 && d.y > y;
    if (to_stroke < 50) EXPECT_FALSE(left(d)) << d.x << "," << d.y;
    else if (to_stroke > 70 && !on_way_up) EXPECT_TRUE(left(d)) << d.x << "," << d.y;
  }
  EXPECT_LT(f->grid.remaining(), f->grid.dots_count);

  // On screen the brushed picture shows under the stroke, the dirty one beside it.
  auto pixel = [&](double rx, double ry) {
    auto [wx, wy] = drv->room_to_window(rx, ry);
    return drv->screen_pixel(static_cast<int>(wx), static_cast<int>(wy));
  };
  auto red = [](uint32_t argb) { return static_cast<int>((argb >> 16) & 0xff); };
  EXPECT_GT(red(pixel(f->x, y)), 0xc0);       // brushed: #d2bc90
  EXPECT_LT(red(pixel(f->x, y - 80)), 0x90);  // dirty: #7a5a3a
  up(0, fx, fy);
  drv->frames(1);
}

TEST_F(Cleaning, TheCleanDiscGrowsByItselfAndPausesOnAReleaseOverTheFind) {
  enter(game::rm_cleaning_finds, 0, {{"tutor_cleaning_finds", 1}});
  for (int i : {2, 1, 0}) brush_by_touch(i);
  ASSERT_TRUE(drv->until([&] { return tool()->stage == 1 && tool_ready(); }, 400));
  EXPECT_EQ(room_count("4_water_appeared"), 1);
  obj_fossil* f2 = find(2);
  obj_fossil* f1 = find(1);
  ASSERT_TRUE(drv->until([&] { return !f1->lock && !f2->lock; }, 120));

  // A touch on find 2, then away below the finds: its disc goes on growing
  // to 220 by 4 a frame and the find is washed.
  stroke({{f2->x + obj_tool::kDiscShift, f2->y}, {f2->x + obj_tool::kDiscShift, 545}});
  ASSERT_EQ(f2->washing, 1);
  const double r = f2->circle_size;
  EXPECT_GT(r, 0);
  drv->frames(1);
  EXPECT_EQ(f2->circle_size, r + obj_fossil::kDiscGrowth);
  ASSERT_TRUE(drv->until([&] { return f2->stage == 2; }, 80));
  EXPECT_EQ(f2->circle_size, obj_fossil::kDiscMax);
  EXPECT_EQ(room_count("5_start_water"), 1);

  // Let go over find 1: its disc stops; the next touch washes it at once.
  ASSERT_TRUE(drv->until([&] { return tool_ready(); }, 200));
  stroke({{f1->x + obj_tool::kDiscShift, f1->y}});
  ASSERT_EQ(f1->washing, 1);
  EXPECT_EQ(f1->wash_stop, 1);
  const double paused = f1->circle_size;
  EXPECT_LT(paused, obj_fossil::kDiscMax);
  drv->frames(30);
  EXPECT_EQ(f1->circle_size, paused);
  EXPECT_EQ(f1->stage, 1);
  ASSERT_TRUE(drv->until([&] { return tool_ready(); }, 200));
  obj_tool* t = tool();
  down(0, t->x, t->y);
  drv->frames(1);
  const double fx = t->x, fy = t->y;
  const eng::Vec2 at{f1->x + obj_tool::kDiscShift, f1->y};
  for (int s = 1; s <= 20 && f1->washing && f1->wash_check == 0; ++s) {
    move(0, fx + (at.x - fx) * s / 20, fy + (at.y - fy) * s / 20);
    drv->frames(1);
  }
  drv->frames(2);
  EXPECT_EQ(f1->stage, 2);
  EXPECT_LT(f1->circle_size, obj_fossil::kDiscMax);
  up(0, at.x, at.y);
  drv->frames(1);
  EXPECT_EQ(room_count("6_finish_water"), 0);
}

struct Threshold {
  int start, left;
  bool flash;
};

class CleaningThreshold : public Cleaning, public ::testing::WithParamInterface<Threshold> {};

TEST_P(CleaningThreshold, TheFlashStartsBelowThirtyPercent) {
  const Threshold c = GetParam();
  enter(game::rm_cleaning_finds, 0, {{"tutor_cleaning_finds", 1}});
  drv->frames(2);
  obj_fossil* f = find(0);
  // A grid of `start` dots of which `left` remain, far from any tip.
  f->grid.dots_count = c.start;
  f->grid.dots.assign(static_cast<size_t>(c.left), eng::Vec2{-5000, -5000});
  f->cleaning = 1;
  drv->frames(1);
  EXPECT_EQ(f->timer > 0, c.flash);
  if (!c.flash) return;
  // The flash runs 30 frames whatever happens; the find is brushed once.
  f->grid.dots.clear();
  drv->until([&] { return f->stage == 1; }, 40);
  EXPECT_EQ(f->timer, obj_fossil::kFlashFrames);
  EXPECT_EQ(f->lock, 1);
  EXPECT_EQ(ctl()->cnt, 1);
  drv->frames(30);
  EXPECT_EQ(ctl()->cnt, 1);
  // Unlocked a second later with a clear mask, still counted once.
  drv->until([&] { return f->lock == 0; }, 40);
  EXPECT_EQ(eng::gfx::surface_pixel(f->mask_surf, 160, 160) >> 24, 0u);
  drv->frames(10);
  EXPECT_EQ(ctl()->cnt, 1);
  EXPECT_EQ(room_count("3_finish_brush"), 0);
}

INSTANTIATE_TEST_SUITE_P(Shares, CleaningThreshold,
                         ::testing::Values(Threshold{10, 3, false}, Threshold{10, 2, true}, Threshold{20, 6, false},
                                           Threshold{20, 5, true}, Threshold{7, 3, false}, Threshold{7, 2, true},
                                           Threshold{40, 40, false}),
                         [](const auto& info) {
                           return std::to_string(info.param.left) + "_of_" + std::to_string(info.param.start);
                         });

}  // namespace

namespace {

class CleaningBot : public paleo_test::PaleoTest, public ::testing::WithParamInterface<int> {};

TEST_P(CleaningBot, ThePlayingBotsPlayerCleansTheFindsToTheNextStage) {
  const int tutorial_done = GetParam();
  enter(game::rm_cleaning_finds, 5, {{"tutor_cleaning_finds", tutorial_done}, {"na", 5}, {"last_na", 5}});
  // The player acts as the bot has it act: once a frame while its hand is
  // idle and nothing holds input, only through touches.
  game::autoplay::Hand hand(3);
  game::cleaning_player player;
  for (int f = 0; f < player.frame_budget() && drv->room() == game::rm_cleaning_finds; ++f) {
    if (!hand.busy() && !game::autoplay::input_held()) player.act(hand);
    hand.step();
    drv->frames(1);
  }
  hand.cancel();
  hand.step();
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_puzzle; }, 60 * 15));
  EXPECT_EQ(saved("tutor_cleaning_finds"), 1);
  EXPECT_EQ(saved("na"), 6);
  for (const char* id : {"2_start_brush", "3_finish_brush", "4_water_appeared", "5_start_water", "6_finish_water",
                         "103_exit_success", "102_exit"})
    EXPECT_EQ(count_events(id), 1) << id;
}

INSTANTIATE_TEST_SUITE_P(Visits, CleaningBot, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "second_visit" : "tutorial"; });

}  // namespace
