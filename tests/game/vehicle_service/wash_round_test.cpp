// The car wash through the real loop, played by touch: foam to 84 %, the
// scrub and the rinse, the roll-off, sparkles, the drive-off, the wipe and
// the next stage's first room; with the tutorial done and with it pending
// (its two demos first).
#include "wash_fixture.h"

#include "shell/roundend/obj_win_end.h"

namespace {

using namespace wash_test;

struct PlayCase {
  WashCase wash;
  int tutor;
};

std::string name_of(const PlayCase& c) {
  return std::string(c.wash.vehicle) + "_stage_" + std::to_string(c.wash.stage) + (c.tutor ? "" : "_tutorial");
}

class WashPlay : public WashTest, public ::testing::WithParamInterface<PlayCase> {
 protected:
  WashPlay() { extra_args = {"--window", "320x180"}; }
};

int first_room_of(int stage) {
  if (stage == 4) return game::rm_dino_puzzle;
  if (stage == 5) return game::rm_map_puzzle;
  if (stage == 9) return game::rm_egg_puzzle;
  return game::rm_puzzle;
}

TEST_P(WashPlay, TheVehicleIsWashedByTouchAndTheNextStageOpens) {
  const PlayCase& c = GetParam();
  enter(c.wash.stage, c.tutor);
  ASSERT_NE(controller(), nullptr);
  EXPECT_EQ(controller()->transport, c.wash.vehicle);
  EXPECT_EQ(controller()->active, c.tutor ? 0 : 1);
  EXPECT_EQ(gun()->mt_enable, c.tutor ? 1 : 0);
  const std::string d(1, c.wash.vehicle[1]);
  EXPECT_EQ(count_sound("ph_lets_wash" + d + "_1", sounds_at_entry) + count_sound("ph_lets_wash" + d + "_2", sounds_at_entry), 1);
  // The vehicle's contour box ends on y = 495; the grids lie on it.
  ASSERT_FALSE(vehicle()->llist.empty());
  ASSERT_FALSE(vehicle()->llist_big.empty());

  if (!c.tutor) {
    // The intro, 10 frames, the demo line, then the hand sprays by itself.
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::wash_help>(); }, 900));
    EXPECT_EQ(count_sound("ph_light_tutor_auto_1_wash", sounds_at_entry), 1);
    ASSERT_TRUE(drv->until([&] { return gun()->md == 1; }, 60));
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::wash_help>(); }, 300));
    EXPECT_GT(vehicle()->foamed_share(), 0);
    EXPECT_EQ(controller()->active, 0);
  }
  ASSERT_TRUE(wait_for([&] { return gun(); }));
  foam_by_touch();
  if (HasFatalFailure()) return;
  ASSERT_TRUE(front() != nullptr);
  EXPECT_GE(vehicle()->foamed_share(), 0.84);
  EXPECT_EQ(controller()->mode, 2);
  ASSERT_TRUE(drv->until([&] { return gun() == nullptr; }, 300)) << "the gun never left";
  EXPECT_FALSE(eng::instance_exists<game::obj_hose_wash>());

  if (!c.tutor) {
    // The gantry arrives locked; a second later its demo scrubs 200 units.
    EXPECT_EQ(front()->mt_enable, 0);
    ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::wash_help>(); }, 300));
    ASSERT_TRUE(drv->until([&] { return !eng::instance_exists<game::wash_help>(); }, 300));
    EXPECT_EQ(count_sound("ph_light_tutor_auto_2_wash", sounds_at_entry), 1);
    EXPECT_LT(vehicle()->dirt_x, game::obj_shetka::kArriveX - 150);
  }
  brush_by_touch();
  if (HasFatalFailure()) return;
  EXPECT_EQ(vehicle()->dirt_x, 0);

  // The roll-off, the ending, sparkles, the drive-off 40 frames later.
  ASSERT_TRUE(drv->until([&] { return front() == nullptr; }, 300));
  EXPECT_EQ(saved_flag("tutor_wash"), 1);
  EXPECT_GT(eng::instance_count<game::obj_star_wash>(), 0);
  ASSERT_TRUE(drv->until([&] { return vehicle() == nullptr || vehicle()->driving; }, 60));
  EXPECT_EQ(count_sound("g" + d + "_engine_start", sounds_at_entry), 1);
  ASSERT_TRUE(drv->until([&] { return eng::instance_exists<game::obj_win_end>(); }, 600));
  const std::vector<std::string> want = {"1_enter",      "2_start_soap", "0_hint_soap",      "3_end_soap",
                                         "4_start_brush", "0_hint_brush", "5_end_brush",      "6_start_wash",
                                         "0_hint_wash",  "7_end_wash",   "103_exit_success", "102_exit"};
  EXPECT_EQ(event_ids(), want);
  const auto started = events_with("6_start_wash");
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0]["values"][2], "1");  // let go once between the passes

  ASSERT_TRUE(drv->until([&] { return drv->room() == first_room_of(c.wash.stage + 1); }, 1200));
  EXPECT_GE(saved_flag("na"), c.wash.stage + 1);
}

std::vector<PlayCase> cases() {
  std::vector<PlayCase> out;
  for (const WashCase& w : kStages) out.push_back({w, 1});
  out.push_back({kStages[0], 0});
  out.push_back({kStages[4], 0});
  return out;
}

INSTANTIATE_TEST_SUITE_P(Wash, WashPlay, ::testing::ValuesIn(cases()),
                         [](const auto& info) { return name_of(info.param); });

}  // namespace
