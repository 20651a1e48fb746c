// The tap-to-dig level through the real loop: blocks tapped (after the
// tutorial's demo on block 2), finds flying to their slots at stage 2, the
// ending and the slide to the car wash.
#include "engine/collision.h"
#include "paleo_fixture.h"
#include "paleontology/action_click.h"
#include "paleontology/action_tap_help.h"

namespace {

using namespace paleo_test;
using game::obj_action_click;
using game::obj_action_click_collectable;
using game::obj_action_click_controll;
using game::obj_action_clic_anim;

// One visit to the dig: the stage to enter (2 or 7) and the value stored in "tutor_action_click"
// beforehand, where 0 brings the tutorial's demo.
struct DigCase {
  int stage;
  int tutorial_done;
};

class Dig : public PaleoTest {
 protected:
  obj_action_click_controll* ctl() { return obj_action_click_controll::get(); }
  std::vector<obj_action_click*> blocks() { return eng::instances<obj_action_click>(); }
  // Gives the first block that takes touches, or null while none does, so dig_by_touch can use it
  // both as a wait condition and as the next target.
  obj_action_click* touchable() {
    for (obj_action_click* b : blocks())
      if (b->mt_enable) return b;
    return nullptr;
  }
  void enter_dig(int stage, int done) {
    g().setting["na"] = stage;
    g().setting["last_na"] = stage;
    enter(game::rm_action_click_lvl, stage, {{"tutor_action_click", done}});
  }
  // Taps a touchable block whenever there is one, until the ending.
  int dig_by_touch() {
    // Returns the number of taps sent, which the caller compares with the dig sounds and tap
    // events. The guard ends the loop after 12 rounds even if the ending never comes.
    int taps = 0;
    for (int guard = 0; guard < 12; ++guard) {
      // The room is tested first, so the controller is no longer asked for its state once the room
      // has changed.
      if (!drv->until([&] { return drv->room() != game::rm_action_click_lvl || ctl()->ended || touchable(); }, 900))
        break;
      if (drv->room() != game::rm_action_click_lvl || ctl()->ended) break;
      const eng::Vec2 at = touchable()->box_centre();
      tap(at.x, at.y);
      ++taps;
    }
    return taps;
  }
};

class DigVisit : public Dig, public ::testing::WithParamInterface<DigCase> {};

TEST_P(DigVisit, DigsByTouchToTheCarWash) {
  const DigCase c = GetParam();
  enter_dig(c.stage, c.tutorial_done);
  ASSERT_NE(ctl(), nullptr);
  ASSERT_EQ(blocks().size(), 6u);
  for (obj_action_click* b : blocks()) EXPECT_EQ(b->mt_enable, 0);
  EXPECT_EQ(ctl()->col_cnt, c.stage == 2 ? 4 : 2);
  EXPECT_EQ(eng::instance_count<obj_action_click_collectable>(), ctl()->col_cnt);
  // The blocks stand apart: each one's own box holds its centre and no other
  // block's pose covers it there.
  for (obj_action_click* b : blocks()) {
    const eng::Vec2 at = b->box_centre();
    // Six blocks make 36 pairs, and only the six that pair a block with itself may hit.
    for (obj_action_click* o : blocks())
      EXPECT_EQ(eng::collision::point_hits(*o, at.x, at.y, true), o == b) << b->numb << " " << o->numb;
  }

  int taps = 0;
  if (!c.tutorial_done) {
    // Held by reference because frames run between here and the last look at this block.
    eng::Ref<obj_action_click> second(blocks()[1]);
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::action_tap_help>(); }, 600));
    EXPECT_EQ(eng::instance_first<game::action_tap_help>()->mode, 1);
    EXPECT_EQ(eng::instance_first<game::action_tap_help>()->idd, second->id());
    // The hand performs its tap 42 frames after it is made, so 60 frames are enough for the
    // controller to become active again for touches.
    ASSERT_TRUE(drv->until([&] { return ctl()->active == 0; }, 60));
    EXPECT_NE(second->image_speed, 0);  // crumbling, though no block took touches yet
    EXPECT_EQ(count_events("4_tap_action_1"), 1);
    // The demo's tap counts as the first, so the first touch after it is number 2 in the events
    // and the total includes it.
    taps = 1;
  }
  taps += dig_by_touch();
  ASSERT_TRUE(ctl()->ended);
  if (c.stage == 2) {
    // Every find lands in its slot, full size.
    ASSERT_TRUE(drv->until(
        [&] {
          // Positions are compared only once no find is still on its path; a find in flight would
          // fail the checks below.
          for (auto* f : eng::instances<obj_action_click_collectable>())
            if (f->path_running()) return false;
          return true;
        },
        300));
    for (auto* f : eng::instances<obj_action_click_collectable>()) {
      // Slots lie 50 apart: numb 0 lands at 156, numb 3 at 306.
      EXPECT_EQ(f->x, 156 + 50.0 * f->numb);
      EXPECT_EQ(f->y, 295);
      EXPECT_EQ(f->image_xscale, 1);
    }
  } else {
    // At stage 7 the finds do not fly, so each must still have its starting x.
    for (auto* f : eng::instances<obj_action_click_collectable>()) EXPECT_EQ(f->x, f->xstart);
  }
  EXPECT_EQ(ctl()->alarm[obj_action_click_controll::kHintAlarm], -1);
  int seen_transition = -1;
  ASSERT_TRUE(drv->until(
      [&] {
        // Sampled inside the wait, on the first check that sees the new room, because the wait
        // ends there.
        if (drv->room() == game::rm_wash) seen_transition = transition();
        return drv->room() != game::rm_action_click_lvl;
      },
      900));
  EXPECT_EQ(drv->room(), game::rm_wash);
  EXPECT_EQ(seen_transition, game::kSwapSlide);
  EXPECT_EQ(saved("last_na"), c.stage + 1);
  EXPECT_EQ(saved("na"), c.stage + 1);
  EXPECT_EQ(saved("tutor_action_click"), 1);
  EXPECT_EQ(count_events("103_exit_success"), 1);
  EXPECT_EQ(count_events("102_exit"), 1);
  EXPECT_EQ(count_sound(c.stage == 2 ? game::kSndDigEnd2 : game::kSndDigEnd7), 1);
  EXPECT_EQ(count_sound(c.stage == 2 ? game::kSndDigEnd7 : game::kSndDigEnd2), 0);
  EXPECT_EQ(count_sound(game::kSndDig), taps);
  // Each number from 1 to the total must occur exactly once, so a skipped or repeated count fails
  // here.
  for (int n = 1; n <= taps; ++n) EXPECT_EQ(count_events("4_tap_action_" + std::to_string(n)), 1) << n;
  const auto first = events_with("2_first_tap");
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0]["values"][2], "before_hint");
  // The first sound at the start, the idle one looped; block taps and the
  // ending take no more from the queue.
  const std::string h = "h" + std::to_string(c.stage);
  EXPECT_EQ(count_sound(h + "_action_1"), 1);
  EXPECT_EQ(count_sound(h + "_idle"), 1);
  EXPECT_EQ(count_sound(h + "_action_2"), 0);
  EXPECT_EQ(count_sound(h + "_action_3"), 0);
}

INSTANTIATE_TEST_SUITE_P(Stages, DigVisit,
                         ::testing::Values(DigCase{2, 1}, DigCase{2, 0}, DigCase{7, 1}, DigCase{7, 0}),
                         [](const auto& info) {
                           return "stage" + std::to_string(info.param.stage) +
                                  (info.param.tutorial_done ? "_second_visit" : "_tutorial");
                         });

TEST_F(Dig, TheHintAimsAtTheSecondBlockLeftAndAtTheLastOne) {
  enter_dig(7, 1);
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::action_tap_help>(); }, 60 * 13));
  auto* hand = eng::instance_first<game::action_tap_help>();
  // Mode 0 only points and performs no tap, so the blocks are still untouched afterwards.
  EXPECT_EQ(hand->mode, 0);
  EXPECT_EQ(hand->idd, blocks()[1]->id());
  const eng::Vec2 at = blocks()[1]->box_centre();
  EXPECT_NEAR(hand->x, at.x, 1e-9);
  EXPECT_NEAR(hand->y, at.y, 1e-9);
  // The first hand must be gone, or the later wait would be met at once by the old one.
  ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::action_tap_help>(); }, 60));
  // Five blocks gone by hand (no ending: block 5 stays), one left.
  for (obj_action_click* b : blocks())
    if (b->numb != 5) b->destroy();
  drv->frames(1);
  ASSERT_EQ(blocks().size(), 1u);
  // Brings the next hint forward instead of waiting out its usual delay.
  ctl()->alarm[obj_action_click_controll::kHintAlarm] = 1;
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::action_tap_help>(); }, 60 * 4));
  // With one block left there is no second to aim at, so the hint must fall back to the remaining
  // one.
  EXPECT_EQ(eng::instance_first<game::action_tap_help>()->idd, blocks()[0]->id());
}

}  // namespace
