// The fuel station through the real loop: the nozzle dragged into the
// filler, four pump taps, the gauge's steps and the drive-off into the next
// room; the tutorial's demo; taps and releases that count for nothing.
#include "station_fixture.h"

namespace {

using namespace station_test;

std::string name_of(const StageCase& c) { return std::string(c.vehicle) + " at stage " + std::to_string(c.stage); }

class Station : public StationTest {
 protected:
  // From the fourth tap on: the gauge's last step, the drive-off and the
  // room change, with the flag saved and the events in order.
  void expect_drive_off(const StageCase& c, int run) {
    // No hint alarm once the tank is full, through the whole drive-off.
    bool armed = false;
    ASSERT_TRUE(drv->until(
        [&] {
          if (auto* ctl = controller()) armed = armed || ctl->alarm[game::obj_fuel_controll::kHintAlarm] >= 0;
          return drv->room() != game::rm_gas;
        },
        900));
    EXPECT_FALSE(armed);
    EXPECT_EQ(drv->room(), c.next);
    game::obj_swap_room* swap = eng::instance_first<game::obj_swap_room>();
    ASSERT_NE(swap, nullptr);
    EXPECT_EQ(swap->type, game::kSwapSlide);
    EXPECT_EQ(saved_flag("tutor_gas"), 1);
    const std::vector<std::string> want = {"1_enter",       "2_hose_insert", "0_hose_hint",      "3_pump_tap_1",
                                           "3_pump_tap_2",  "3_pump_tap_3",  "3_pump_tap_4",     "103_exit_success",
                                           "102_exit"};
    EXPECT_EQ(event_ids(), want);
    const auto hint = events_with("0_hose_hint");
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0]["values"][2], std::to_string(run));
    EXPECT_EQ(hint[0]["category"], std::string("inst_0.0.34+level_") + (c.stage <= 4 ? "1" : "2"));
    const std::string d = std::string(1, c.vehicle[1]);
    EXPECT_EQ(count_sound("g" + d + "_engine_start", sounds_at_entry), 1);
  }
};

TEST_F(Station, EveryVehicleIsRefuelledByTouchAndDrivesOffIntoItsNextRoom) {
  const int run = g().run_count;
  for (const StageCase& c : kStages) {
    SCOPED_TRACE(name_of(c));
    enter(c.stage, 1);
    ASSERT_NE(controller(), nullptr);
    EXPECT_EQ(controller()->transport, c.vehicle);
    EXPECT_EQ(nozzle()->pos_x, c.fx);
    EXPECT_EQ(nozzle()->pos_y, c.fy);
    // The vehicle stands with its contour's bottom on y = 540.
    insert_nozzle(c);
    if (HasFatalFailure()) return;
    EXPECT_EQ(nozzle()->gun_inside, 1);
    EXPECT_EQ(controller()->mode, 2);
    const auto hint = events_with("0_hose_hint");
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0]["values"], nlohmann::json::array({"fuel_station", "0_hose_hint", std::to_string(run), "0"}));
    for (int n = 1; n <= 4; ++n) {
      tap_pump();
      if (HasFatalFailure()) return;
      EXPECT_EQ(pump()->cnn, n);
      EXPECT_EQ(eng::skel::animation(*gauge()), "action_" + std::to_string(n));
    }
    // The station finishes when the gauge's fourth step has played out.
    EXPECT_EQ(count_events("103_exit_success"), 0);
    ASSERT_TRUE(drv->until([&] { return eng::skel::animation(*gauge()) == "idle_4"; }, 120));
    EXPECT_EQ(nozzle()->gun_inside, 0);
    expect_drive_off(c, run);
    if (HasFatalFailure()) return;
  }
}

TEST_F(Station, TutorialDemoInsertsTheNozzleAndTapsOnceThenTheChildFinishes) {
  const StageCase& c = kStages[0];
  enter(c.stage, 0);
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(controller()->active, 1);
  EXPECT_EQ(nozzle()->mt_enable, 0);
  EXPECT_EQ(pump()->mt_enable, 0);
  // Locked: a drag moves nothing, and no hint alarm runs before the intro
  // line has ended.
  EXPECT_EQ(controller()->alarm[game::obj_fuel_controll::kHintAlarm], -1);
  const eng::Vec2 home{nozzle()->x, nozzle()->y};
  drag_nozzle(c.fx, c.fy, 10);
  EXPECT_EQ(nozzle()->x, home.x);
  EXPECT_EQ(nozzle()->md, 0);

  // Doing nothing: the intro, the auto hint line, then the demo carries the
  // nozzle into the filler and taps the pump once.
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::gas_help>(); }, 60 * 12));
  EXPECT_EQ(count_sound("ph_light_tutor_auto_1_refueling", sounds_at_entry), 1);
  ASSERT_TRUE(drv->until([&] { return nozzle()->busy == 1; }, 60 * 4));
  EXPECT_EQ(nozzle()->help_cnt, 1);
  EXPECT_EQ(count_events("2_hose_insert"), 1);
  EXPECT_EQ(events_with("0_hose_hint")[0]["values"][3], "1");
  ASSERT_TRUE(drv->until([&] { return pump()->cnn == 1; }, 60 * 3));
  EXPECT_FALSE(eng::instance_exists<game::gas_tap_help>());
  ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::gas_help>(); }, 60));
  EXPECT_EQ(nozzle()->mt_enable, 1);
  EXPECT_EQ(pump()->mt_enable, 1);
  EXPECT_EQ(controller()->active, 0);
  // The flag stays 0 until the station is finished.
  EXPECT_EQ(saved_flag("tutor_gas"), 0);
  for (int n = 2; n <= 4; ++n) {
    tap_pump();
    if (HasFatalFailure()) return;
    EXPECT_EQ(pump()->cnn, n);
  }
  ASSERT_TRUE(drv->until([&] { return drv->room() != game::rm_gas; }, 900));
  EXPECT_EQ(drv->room(), c.next);
  EXPECT_EQ(saved_flag("tutor_gas"), 1);
  EXPECT_EQ(count_events("3_pump_tap_4"), 1);
}

TEST_F(Station, TapsBeforeTheSnapOrDuringThePumpsActionCountForNothing) {
  const StageCase& c = kStages[0];
  enter(c.stage, 1);
  const size_t sounds = drv->sounds_started().size();
  const eng::Vec2 p = on_pump();
  tap(p.x, p.y);
  tap(p.x, p.y);
  EXPECT_EQ(pump()->cnn, 0);
  EXPECT_EQ(eng::skel::animation(*pump()), "idle");
  EXPECT_EQ(eng::skel::animation(*gauge()), "idle_0");
  EXPECT_EQ(count_sound("snd_fuel_pump", sounds), 0);
  EXPECT_EQ(count_events("3_pump_tap_1"), 0);

  insert_nozzle(c);
  if (HasFatalFailure()) return;
  tap(p.x, p.y);
  EXPECT_EQ(pump()->cnn, 1);
  EXPECT_EQ(eng::skel::animation(*pump()), "action");
  tap(p.x, p.y);  // still in "action": dropped
  EXPECT_EQ(pump()->cnn, 1);
  EXPECT_EQ(count_sound("snd_fuel_pump", sounds), 1);
  // A tap while the gauge still plays its first step starts the second.
  tap_pump();
  EXPECT_EQ(pump()->cnn, 2);
  EXPECT_EQ(eng::skel::animation(*gauge()), "action_2");
}

TEST_F(Station, AReleaseFarFromTheFillerGlidesHomeAndReArmsTheHint) {
  const StageCase& c = kStages[0];
  enter(c.stage, 1);
  game::obj_gfuel_pistol* gun = nozzle();
  // Held 75 units from the filler: no snap; let go, it glides home at 30.
  drag_nozzle(c.fx + 75, c.fy, 20, false);
  EXPECT_EQ(gun->md, 1);
  EXPECT_EQ(gun->busy, 0);
  EXPECT_EQ(controller()->alarm[game::obj_fuel_controll::kHintAlarm], -1);  // cancelled at the press
  EXPECT_EQ(controller()->helper_off, 1);
  const eng::Vec2 f = on_nozzle();
  up(f.x, f.y);
  drv->frames(1);
  EXPECT_TRUE(gun->gliding());
  const double x0 = gun->x, y0 = gun->y;
  drv->frames(1);
  EXPECT_NEAR(std::hypot(gun->x - x0, gun->y - y0), 30, 1e-6);
  // A press while it glides home is ignored.
  const eng::Vec2 on = on_nozzle();
  down(on.x, on.y);
  drv->frames(1);
  up(on.x, on.y);
  EXPECT_EQ(gun->md, 0);
  const size_t sounds = drv->sounds_started().size();
  ASSERT_TRUE(drv->until([&] { return !gun->gliding(); }, 60));
  EXPECT_EQ(gun->x, game::obj_fuel_controll::kNozzleX);
  EXPECT_EQ(gun->y, game::obj_fuel_controll::kNozzleY);
  EXPECT_EQ(count_sound("snd_fuel_nozzle", sounds), 1);
  EXPECT_GE(controller()->alarm[game::obj_fuel_controll::kHintAlarm], 8 * 60 - 2);

  // 74 units away it snaps while still held; outside the tutorial no hint
  // follows, and the hint alarm is armed when the nozzle is in.
  drag_nozzle(c.fx + 74, c.fy, 20, false);
  EXPECT_EQ(gun->busy, 1);
  EXPECT_EQ(gun->md, 0);
  EXPECT_EQ(g().help_destr, 1);
  EXPECT_EQ(controller()->active, 0);
  up(c.fx, c.fy);
  ASSERT_TRUE(drv->until([&] { return !gun->gliding(); }, 60));
  EXPECT_FALSE(eng::instance_exists<game::gas_tap_help>());
  EXPECT_EQ(controller()->alarm[game::obj_fuel_controll::kHintAlarm], 8 * 60);
}

class StationDense : public Station {
 protected:
  StationDense() { extra_args = {"--dpi", "320x240"}; }
};

TEST_F(StationDense, HeldNozzleKeepsBelowTheAdBoxMeasuredByTheDensityAcrossAndDown) {
  enter(1, 1);
  ASSERT_EQ(g().ad, 1);
  game::obj_gfuel_pistol* gun = nozzle();
  // 320 x 50 density-independent pixels: 640 across at 320 dpi, 75 down at 240.
  EXPECT_DOUBLE_EQ(gun->b_width, 640);
  EXPECT_DOUBLE_EQ(gun->b_height, 75);
  auto let_go = [&] {
    const eng::Vec2 f = on_nozzle();
    up(f.x, f.y);
    drv->frames(1);
    ASSERT_TRUE(drv->until([&] { return !gun->gliding(); }, 120));
  };
  drag_nozzle(560, 60, 12, false);
  drv->frames(1);
  EXPECT_GE(eng::collision::bbox(*gun).top, g().view_y + 75 - 1e-6);
  let_go();
  // Right of the box it may go higher.
  drag_nozzle(900, 60, 12, false);
  drv->frames(1);
  const eng::Rect b = eng::collision::bbox(*gun);
  ASSERT_GE(b.left, g().view_x + 640);
  EXPECT_LT(b.top, g().view_y + 75);
  let_go();
}

}  // namespace
