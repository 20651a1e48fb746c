// The car wash's hint cycle: the alarm that arms itself again every 8
// seconds, the line by phase with the tutorial done, the show-mode hand on
// the gun, the one-second retry while the gun glides home, the silence while
// the gantry is held, and no alarm once the wash is done.
#include "wash_fixture.h"

namespace {

using namespace wash_test;

class WashHints : public WashTest {
 protected:
  WashHints() { extra_args = {"--window", "320x180"}; }
  int hint_alarm() { return controller()->alarm[game::obj_wash_controll::kHintAlarm]; }
  int retry_alarm() { return controller()->alarm[game::obj_wash_controll::kRetryAlarm]; }
  int lines(const std::string& prefix, int n) {
    int c = 0;
    for (int k = 1; k <= n; ++k) c += count_sound(prefix + std::to_string(k), sounds_at_entry);
    return c;
  }
};

TEST_F(WashHints, TheAlarmRunsOnItsOwnAndShowsTheGunsMove) {
  enter(3, 1);
  const int full = game::round_controller::hint_frames();
  // Armed by the gun's creation outside the tutorial (the slide in took some).
  EXPECT_GT(hint_alarm(), full - 60);
  EXPECT_LE(hint_alarm(), full);
  const double x0 = gun()->x;
  ASSERT_TRUE(drv->until([&] { return lines("ph_light_tutor_1_wash_", 4) == 1; }, full + 2));
  EXPECT_GT(hint_alarm(), full - 3);  // it armed itself again at once
  // The line's end makes a show-mode hand that carries the gun 100 units to
  // the left and lets it glide back.
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::wash_help>(); }, 300));
  game::wash_help* h = eng::instance_first<game::wash_help>();
  EXPECT_EQ(h->moded, 0);
  EXPECT_EQ(h->tar_x, h->x - 100);
  double leftmost = gun()->x;
  ASSERT_TRUE(drv->until(
      [&] {
        leftmost = std::min(leftmost, gun()->x);
        return !eng::instance_exists<game::wash_help>();
      },
      200));
  EXPECT_LT(leftmost, x0 - 80);
  EXPECT_EQ(gun()->help_cnt, 1);
  EXPECT_EQ(gun()->md, 0);
  ASSERT_TRUE(drv->until([&] { return !gun()->gliding(); }, 200));
  EXPECT_NEAR(gun()->x, x0, 6);  // back where the hint began (the bob aside)
  EXPECT_EQ(count_sound("ph_light_tutor_auto_1_wash", sounds_at_entry), 0);  // no demo
}

TEST_F(WashHints, AHintThatFindsTheGunGlidingHomeRetriesASecondLater) {
  enter(1, 1);
  ASSERT_TRUE(wait_for([&] { return gun(); }));
  const double gx = gun()->x, gy = gun()->y;
  down(gx, gy);
  drv->frames(1);
  move(gx - 300, gy + 100);
  drv->frames(3);
  up(gx - 300, gy + 100);
  drv->frames(1);
  ASSERT_TRUE(gun()->gliding());
  g().help_destr = 0;
  controller()->user_event(game::round_controller::kHintRequest);
  EXPECT_FALSE(eng::instance_exists<game::wash_help>());
  EXPECT_EQ(retry_alarm(), eng::kFps);
  ASSERT_TRUE(drv->until([&] { return !gun()->gliding(); }, 60));
  // The retry finds the gun at rest and shows its move.
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::wash_help>(); }, eng::kFps + 1));
}

TEST_F(WashHints, HoldingTheGantryKeepsTheHintsQuietAndTheWashDoneStopsThem) {
  enter(1, 1);
  ASSERT_TRUE(wait_for([&] { return gun(); }));
  foam_by_touch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(wait_for([&] { return front(); }));
  const double y = front()->y;
  down(front()->x, y);
  drv->frames(1);
  ASSERT_EQ(front()->md, 1);
  EXPECT_EQ(hint_alarm(), -1);  // the press cancelled it
  // Armed again while held (as the app going away would): it fires, arms
  // itself again and says nothing.
  controller()->arm_hint_alarm_in(2);
  const size_t sounds = drv->sounds_started().size();
  drv->frames(3);
  EXPECT_GT(hint_alarm(), game::round_controller::hint_frames() - 3);
  EXPECT_EQ(lines("ph_light_tutor_2_wash_", 2), 0);
  EXPECT_EQ(drv->sounds_started().size(), sounds);
  up(front()->x, y);
  drv->frames(1);

  brush_by_touch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(drv->until([&] { return front() == nullptr; }, 300));
  // The ending: no alarm, no retry, no hint line through the drive-off.
  EXPECT_EQ(hint_alarm(), -1);
  EXPECT_EQ(retry_alarm(), -1);
  controller()->user_event(game::round_controller::kHintRequest);
  EXPECT_FALSE(eng::instance_exists<game::wash_help>());
  const int before = lines("ph_light_tutor_2_wash_", 2) + lines("ph_continue_", 4);
  ASSERT_TRUE(drv->until([&] { return vehicle() == nullptr; }, 600));
  EXPECT_EQ(lines("ph_light_tutor_2_wash_", 2) + lines("ph_continue_", 4), before);
}

}  // namespace
