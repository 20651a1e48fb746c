// The story and facts scenes through the real loop: played tap by tap (or
// by the tutorial's demo first) to the car wash or the round-end wipe, with
// progress, "last_na", the tutorial flag and the level events.
#include "engine/draw.h"
#include "engine/skeleton.h"
#include "paleo_fixture.h"
#include "paleontology/action_scenes.h"
#include "paleontology/action_tap_help.h"
#include "shell/backgrounds/obj_bg.h"
#include "shell/pause/obj_pause.h"
#include "shell/roundend/obj_win_end.h"
#include "shell/ui/obj_btn_close.h"
#include "shell/ui/obj_dlg.h"

namespace {

using namespace paleo_test;
using game::obj_action_controll;
using game::obj_stage_anim;

struct SceneCase {
  int stage;
  int actions;
  int tutorial_done;
};

class Scene : public PaleoTest {
 protected:
  obj_action_controll* ctl() { return obj_action_controll::get(); }
  obj_stage_anim* layer() { return eng::instance_first<obj_stage_anim>(); }
  bool waiting() {
    obj_stage_anim* l = layer();
    return l && ctl()->active == 0 && l->cnn < l->anim_kill && l->playing("idle_" + std::to_string(l->cnn));
  }
  bool over() { return drv->room() != game::rm_action_lvl || eng::instance_exists<game::obj_win_end>(); }
  // Taps in every idle until the scene has played its last action.
  int play_by_touch() {
    int taps = 0;
    for (int guard = 0; guard < 8; ++guard) {
      if (!drv->until([&] { return over() || !layer() || layer()->cnn == layer()->anim_kill || waiting(); }, 1500)) break;
      if (over() || !layer() || layer()->cnn == layer()->anim_kill) break;
      tap(512, 300);
      ++taps;
    }
    return taps;
  }
  void enter_scene(int stage, int done) {
    g().setting["na"] = stage;
    g().setting["last_na"] = stage;
    enter(game::rm_action_lvl, stage, {{"tutor_action", done}});
  }
};

class SceneVisit : public Scene, public ::testing::WithParamInterface<SceneCase> {};

TEST_P(SceneVisit, PlaysTapByTapToItsNextRoom) {
  const SceneCase c = GetParam();
  const bool facts = c.stage == 4 || c.stage == 9;
  enter_scene(c.stage, c.tutorial_done);
  ASSERT_NE(ctl(), nullptr);
  ASSERT_EQ(eng::instance_count<obj_stage_anim>(), 1);
  EXPECT_EQ(layer()->anim_kill, c.actions);
  EXPECT_TRUE(layer()->playing("action_1"));
  auto* bg = eng::instance_first<game::obj_bg>();
  ASSERT_NE(bg, nullptr);
  EXPECT_EQ(bg->sprite_index, game::cached_sprite("spr_bg_act"));
  EXPECT_TRUE(eng::gfx::sprite_is_skeletal(bg->sprite_index));

  int taps = 0;
  if (!c.tutorial_done) {
    // A child's tap before the demo is ignored; the demo's tap is the first.
    ASSERT_TRUE(drv->until([&] { return layer()->playing("idle_1"); }, 600));
    tap(512, 300);
    EXPECT_EQ(layer()->cnn, 1);
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::action_tap_help>(); }, 60));
    EXPECT_EQ(eng::instance_first<game::action_tap_help>()->mode, 1);
    ASSERT_TRUE(drv->until([&] { return layer()->cnn == 2; }, 60));
    EXPECT_EQ(ctl()->active, 0);
    taps = 1;
  }
  taps += play_by_touch();
  EXPECT_EQ(taps, c.actions - 1);

  if (facts) {
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_dlg>(); }, 600));
    auto* d = eng::instance_first<game::obj_dlg>();
    EXPECT_EQ(d->name, "dino_window");
    EXPECT_FALSE(d->ist.alive());
    EXPECT_EQ(eng::instance_count<game::obj_fireworks_anim>(), 2);
    EXPECT_FALSE(eng::instance_exists<game::obj_win_end>());  // waits for the end line
    drv->back();
    drv->frames(2);
    EXPECT_TRUE(eng::instance_exists<game::obj_dlg>());
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_win_end>(); }, 600));
    EXPECT_EQ(saved("last_na"), c.stage + 1);
    EXPECT_EQ(saved("na"), c.stage + 1);
    // The wipe goes on to stage 5's map puzzle, or after stage 9 to the menu,
    // with the crossfade.
    const game::Room next = c.stage == 4 ? game::rm_map_puzzle : game::rm_menu;
    int seen_transition = -1;
    ASSERT_TRUE(drv->until(
        [&] {
          if (drv->room() == next && seen_transition < 0) seen_transition = transition();
          return drv->room() == next;
        },
        900));
    EXPECT_EQ(seen_transition, game::kSwapFade);
    EXPECT_EQ(count_events("4_dino_window_appeared"), 1);
    EXPECT_EQ(count_events("5_fireworks_start"), 1);
    const std::string dino = c.stage == 4 ? "trex" : "tric";
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(count_sound("hst5_NA_" + dino + "_" + std::to_string(k)), 1) << k;
    EXPECT_EQ(count_sound("hst5_end_NA_" + dino), 0);
    EXPECT_EQ(count_sound("gc_end_NA_" + dino), 1);
    for (int n = 1; n < c.actions; ++n) EXPECT_EQ(count_events("3_tap_action_" + std::to_string(n)), 1) << n;
    if (c.stage == 9) {
      EXPECT_EQ(count_events("7_coming_soon_appeared"), 1);
      // The menu shows "coming soon" once after the last stage.
      ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_dlg>(); }, 120));
      EXPECT_EQ(eng::instance_first<game::obj_dlg>()->name, "coming_soon");
    }
  } else {
    int seen_transition = -1;
    ASSERT_TRUE(drv->until(
        [&] {
          if (drv->room() == game::rm_wash) seen_transition = transition();
          return drv->room() != game::rm_action_lvl;
        },
        600));
    EXPECT_EQ(drv->room(), game::rm_wash);
    EXPECT_EQ(seen_transition, game::kSwapSlide);
    EXPECT_EQ(saved("last_na"), c.stage + 1);
    EXPECT_EQ(saved("na"), c.stage + 1);
    for (int n = 1; n < c.actions; ++n) EXPECT_EQ(count_events("4_tap_action_" + std::to_string(n)), 1) << n;
    // Every queued sound played: the actions once, the idle between them.
    const std::string h = "h" + std::to_string(c.stage);
    for (int k = 1; k <= c.actions; ++k) EXPECT_EQ(count_sound(h + "_action_" + std::to_string(k)), 1) << k;
    EXPECT_EQ(count_sound(h + "_idle"), c.actions - 1);
  }
  EXPECT_EQ(saved("tutor_action"), 1);
  const auto first = events_with("2_first_tap");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["values"][2], "before_hint");
  EXPECT_EQ(count_events("103_exit_success"), 1);
  EXPECT_EQ(count_events("102_exit"), 1);
  EXPECT_EQ(event_ids().front(), "1_enter");
}

INSTANTIATE_TEST_SUITE_P(Stages, SceneVisit,
                         ::testing::Values(SceneCase{1, 3, 1}, SceneCase{1, 3, 0}, SceneCase{3, 3, 1},
                                           SceneCase{3, 3, 0}, SceneCase{6, 4, 1}, SceneCase{6, 4, 0},
                                           SceneCase{8, 3, 1}, SceneCase{8, 3, 0}, SceneCase{4, 4, 1},
                                           SceneCase{4, 4, 0}, SceneCase{9, 4, 1}, SceneCase{9, 4, 0}),
                         [](const auto& info) {
                           return "stage" + std::to_string(info.param.stage) +
                                  (info.param.tutorial_done ? "_second_visit" : "_tutorial");
                         });

TEST_F(Scene, TapsDuringAnActionAndExtraFingersAdvanceNothing) {
  enter_scene(1, 1);
  drv->frames(5);
  tap(512, 300);  // during "action_1"
  EXPECT_EQ(layer()->cnn, 1);
  ASSERT_TRUE(drv->until([&] { return waiting(); }, 600));
  EXPECT_EQ(ctl()->metric_click_cnt, 0);
  // Two fingers in one frame: one step.
  down(0, 300, 300);
  down(1, 700, 300);
  drv->frames(1);
  up(0, 300, 300);
  up(1, 700, 300);
  drv->frames(1);
  EXPECT_EQ(layer()->cnn, 2);
  EXPECT_EQ(ctl()->metric_click_cnt, 1);
  EXPECT_EQ(count_events("4_tap_action_1"), 1);
  EXPECT_EQ(count_events("4_tap_action_2"), 0);
}

TEST_F(Scene, AFingerGoingDownOnThePauseButtonAdvancesNothing) {
  enter_scene(6, 1);
  auto* pause = eng::instance_first<game::obj_PauseBtn>();
  ASSERT_NE(pause, nullptr);
  const double px = pause->x, py = pause->y;
  ASSERT_TRUE(drv->until([&] { return waiting(); }, 600));
  // Finger 0 goes down on the scene and stays there: one step.
  down(0, 300, 300);
  drv->frames(1);
  EXPECT_EQ(layer()->cnn, 2);
  ASSERT_TRUE(drv->until([&] { return waiting(); }, 600));
  // A second finger on the pause button: the scene stays, although the
  // first finger rests outside the button.
  down(1, px, py);
  drv->frames(1);
  EXPECT_EQ(layer()->cnn, 2);
  EXPECT_EQ(count_events("4_tap_action_2"), 0);
  up(1, px, py);
  up(0, 300, 300);
  drv->frames(1);
  EXPECT_EQ(layer()->cnn, 2);
}

TEST_F(Scene, AHelpLineAfterTheChildTappedMakesNoHand) {
  enter_scene(3, 1);
  ASSERT_TRUE(drv->until([&] { return waiting(); }, 600));
  // Let the hint alarm run out: the help line starts.
  ASSERT_TRUE(drv->until([&] { return count_sound("ph_help_continue_video") == 1; }, 60 * 9));
  tap(512, 300);
  drv->frames(60 * 4);
  EXPECT_FALSE(eng::instance_exists<game::action_tap_help>());
  const auto first = events_with("2_first_tap");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["values"][2], "before_hint");
}

}  // namespace
