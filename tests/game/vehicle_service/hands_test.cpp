// The fuel station's hint hands: the dragging hand in show mode and when the
// nozzle is held, the tapping hand in show mode and in a demo that finds the
// pump not ready, and their removal switching the tools back on.
#include "station_fixture.h"

namespace {

using namespace station_test;

class Hands : public StationTest {
 protected:
  game::gas_help* drag_hand(int mode) {
    game::obj_gfuel_pistol* gun = nozzle();
    auto* h = eng::instance_create<game::gas_help>(gun->x, gun->y);
    h->mode = mode;
    h->idd = gun;
    h->tar_x = gun->pos_x;
    h->tar_y = gun->pos_y;
    return h;
  }
  game::gas_tap_help* tap_hand(int mode) {
    auto* h = eng::instance_create<game::gas_tap_help>(890, 470);
    h->idd = pump();
    h->mode = mode;
    return h;
  }
};

TEST_F(Hands, ShowModeCarriesTheNozzleToTheFillerAndItGlidesBackAt15) {
  enter(1, 1);
  game::obj_gfuel_pistol* gun = nozzle();
  const double x0 = gun->x, y0 = gun->y;
  eng::Ref<game::gas_help> h(drag_hand(0));
  drv->frames(16);
  EXPECT_EQ(gun->help_cnt, 1);
  EXPECT_EQ(gun->depth, -110);
  EXPECT_EQ(gun->md, 0);
  EXPECT_EQ(h->image_index, 1);
  ASSERT_TRUE(drv->until([&] { return !h->path_running(); }, 120));
  EXPECT_EQ(gun->busy, 0);  // shown, not inserted
  EXPECT_NEAR(gun->x, gun->pos_x, 15);
  ASSERT_TRUE(drv->until([&] { return !h.alive(); }, 30));
  ASSERT_TRUE(gun->gliding());
  const double gx = gun->x, gy = gun->y;
  drv->frames(1);
  EXPECT_NEAR(std::hypot(gun->x - gx, gun->y - gy), 15, 1e-6);
  ASSERT_TRUE(drv->until([&] { return !gun->gliding(); }, 120));
  EXPECT_EQ(gun->x, x0);
  EXPECT_EQ(gun->y, y0);
  EXPECT_EQ(pump()->cnn, 0);
}

TEST_F(Hands, AHandMadeWhileTheNozzleIsHeldRemovesEveryHandAndTheHintAlarm) {
  enter(1, 1);
  eng::Ref<game::gas_help> first(drag_hand(0));
  drag_nozzle(500, 300, 5, false);  // the press removes the hand
  EXPECT_FALSE(first.alive());
  EXPECT_EQ(nozzle()->mt_enable, 1);
  controller()->arm_hint_alarm();
  eng::Ref<game::gas_help> second(drag_hand(0));
  EXPECT_FALSE(second.alive());
  EXPECT_EQ(controller()->alarm[game::obj_fuel_controll::kHintAlarm], -1);
  const eng::Vec2 f = on_nozzle();
  up(f.x, f.y);
  drv->frames(1);
}

TEST_F(Hands, HandsMadeAfterTheChildActedGoAtOnceAndStillUnlockTheTools) {
  enter(1, 1);
  nozzle()->mt_enable = 0;
  pump()->mt_enable = 0;
  g().help_destr = 1;
  eng::Ref<game::gas_help> d(drag_hand(1));
  eng::Ref<game::gas_tap_help> t(tap_hand(1));
  EXPECT_FALSE(d.alive());
  EXPECT_FALSE(t.alive());
  EXPECT_EQ(nozzle()->mt_enable, 1);
  EXPECT_EQ(pump()->mt_enable, 1);
}

TEST_F(Hands, TappingHandShrinksPressesOnItsSecondStepAndGrowsBack) {
  enter(1, 1);
  struct Row {
    int mode;
    bool snapped;
    int taps;
  };
  // A demo before the snap is dropped by the pump; show mode never taps; a
  // demo after it is the first tap and the pump removes the hand at once.
  for (const Row& r : {Row{1, false, 0}, Row{0, true, 0}, Row{1, true, 1}}) {
    SCOPED_TRACE(std::to_string(r.mode) + (r.snapped ? " snapped" : " on the hook"));
    if (r.snapped && !nozzle()->busy) {
      insert_nozzle(kStages[0]);
      if (HasFatalFailure()) return;
    }
    g().help_destr = 0;
    const int before = pump()->cnn;
    eng::Ref<game::gas_tap_help> h(tap_hand(r.mode));
    drv->frames(1);
    EXPECT_GT(h->image_alpha, 0);
    drv->frames(28);  // the rest of the 30-frame wait but its last frame
    std::vector<double> scales;
    int pressed_at = -1;
    for (int i = 0; i < 12 && h.alive(); ++i) {
      drv->frames(1);
      if (!h.alive()) break;
      scales.push_back(h->image_xscale);
      if (pressed_at < 0 && h->busy) pressed_at = i;
    }
    EXPECT_EQ(pump()->cnn - before, r.taps);
    if (r.taps == 0) {
      const std::vector<double> want = {0.95, 0.9, 0.85, 0.8, 0.8, 0.85, 0.9, 0.95};
      ASSERT_EQ(scales.size(), want.size());
      for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(scales[k], want[k], 1e-6) << k;
      EXPECT_EQ(pressed_at, 1);
    } else {
      EXPECT_EQ(scales.size(), 1u);  // gone with the accepted tap, on the second step
    }
    EXPECT_FALSE(h.alive());
    ASSERT_TRUE(drv->until([&] { return eng::skel::animation(*pump()) == "idle"; }, 120));
  }
}

}  // namespace

namespace {

using namespace station_test;

// A wash tool as the car wash's hand sees it.
struct FakeWashTool : game::service_tool {
  Kind k;
  std::string sound_name;
  int tidied = 0;
  game::SoundRef tidied_sound = 0;
  FakeWashTool(Kind kind, std::string s) : k(kind), sound_name(std::move(s)) {}
  Kind kind() const override { return k; }
  std::string demo_sound() const override { return sound_name; }
  void help_removed(game::SoundRef s) override {
    ++tidied;
    tidied_sound = s;
  }
  void on_draw() override {}
};

class WashHand : public StationTest {
 protected:
  game::wash_help* hand(FakeWashTool* t, int moded, double dx) {
    auto* h = eng::instance_create<game::wash_help>(t->x, t->y);
    h->moded = moded;
    h->idd = t;
    h->tar_x = t->x + dx;
    h->tar_y = t->y;
    return h;
  }
};

TEST_F(WashHand, ShowModeCarriesTheGunAndBringsItBackWhereTheHintBegan) {
  enter(1, 1);
  auto* gun = eng::instance_create<FakeWashTool>(800, 300, game::service_tool::Kind::foam_gun, "snd_fuel_pump");
  auto* brush = eng::instance_create<FakeWashTool>(300, 300, game::service_tool::Kind::brush, "");
  gun->mt_enable = brush->mt_enable = 0;
  const size_t sounds = drv->sounds_started().size();
  eng::Ref<game::wash_help> h(hand(gun, 0, -100));
  EXPECT_EQ(h->mode, 0);
  ASSERT_TRUE(drv->until([&] { return !h.alive(); }, 120));
  EXPECT_EQ(gun->help_cnt, 1);
  EXPECT_EQ(count_sound("snd_fuel_pump", sounds), 0);  // only an auto demo plays the tool's sound
  EXPECT_EQ(gun->mt_enable, 1);  // every wash tool switched back on
  EXPECT_EQ(brush->mt_enable, 1);
  EXPECT_EQ(gun->tidied, 1);
  ASSERT_TRUE(gun->gliding());
  ASSERT_TRUE(drv->until([&] { return !gun->gliding(); }, 60));
  EXPECT_EQ(gun->x, 800);
  EXPECT_EQ(gun->y, 300);

  // In an auto demo the hand only writes the gun's touch position and marks
  // it held; the gun's sound plays once and goes to the tool's tidying.
  eng::Ref<game::wash_help> demo(hand(gun, 1, -100));
  drv->frames(16);
  EXPECT_EQ(gun->md, 1);
  EXPECT_EQ(count_sound("snd_fuel_pump", sounds), 1);
  EXPECT_EQ(gun->x, 800);  // not carried
  EXPECT_LT(gun->mt_mouse_x, 800);
  // A busy gun is not brought back.
  gun->busy = 1;
  ASSERT_TRUE(drv->until([&] { return !demo.alive(); }, 120));
  EXPECT_EQ(gun->md, 0);
  EXPECT_FALSE(gun->gliding());
  EXPECT_NE(gun->tidied_sound, 0u);
}

TEST_F(WashHand, AHandMadeWhileTheGunIsHeldOrBusyRemovesEveryHand) {
  enter(1, 1);
  auto* gun = eng::instance_create<FakeWashTool>(800, 300, game::service_tool::Kind::foam_gun, "");
  eng::Ref<game::wash_help> first(hand(gun, 0, -100));
  gun->busy = 1;
  eng::Ref<game::wash_help> second(hand(gun, 0, -100));
  EXPECT_FALSE(first.alive());
  EXPECT_FALSE(second.alive());
  gun->busy = 0;
  gun->md = 1;
  eng::Ref<game::wash_help> third(hand(gun, 0, -100));
  EXPECT_FALSE(third.alive());
}

}  // namespace
