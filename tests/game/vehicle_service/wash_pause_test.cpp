// The car wash held and let go: the pause opened in the middle of foaming
// gives back every foam particle and the gun's spray exactly as they were;
// the app sent to the background lets go of the tool in the child's hand
// (and runs every tool's release once) and the hint alarm runs again.
#include "wash_fixture.h"

#include <functional>

#include "engine/platform.h"
#include "shell/pause/obj_pause.h"

namespace {

using namespace wash_test;
namespace fx = eng::fx;

// Runs a callback at the end of every step of its room, after the motion
// (and after every other end step): what the room looks like as it is drawn.
struct EndOfStep : eng::Instance {
  std::function<void()> fn;
  void on_end_step() override {
    if (fn) fn();
  }
  void on_draw() override {}
};

class WashHeld : public WashTest {
 protected:
  WashHeld() { extra_args = {"--window", "320x180"}; }

  struct Snapshot {
    std::vector<float> x, y, vx, vy;
    std::vector<fx::ParticleInfo> spray;
    double gun_x = 0, gun_y = 0, gun_path = 0;
  };
  Snapshot snapshot() {
    Snapshot s;
    const fx::LiquidView v = fx::liquid_view();
    s.x.assign(v.x.begin(), v.x.end());
    s.y.assign(v.y.begin(), v.y.end());
    s.vx.assign(v.vx.begin(), v.vx.end());
    s.vy.assign(v.vy.begin(), v.vy.end());
    s.spray = fx::particles(gun()->ps);
    s.gun_x = gun()->x;
    s.gun_y = gun()->y;
    s.gun_path = gun()->path_position();
    return s;
  }
};

TEST_F(WashHeld, ThePauseInTheMiddleOfFoamingKeepsEveryParticle) {
  enter(1, 1);
  ASSERT_TRUE(wait_for([&] { return gun(); }));
  foam_by_touch(40, 12, false);  // still held, spraying
  ASSERT_EQ(gun()->md, 1);
  // The last frame of the car wash before the pause: as it was drawn.
  Snapshot before;
  eng::Ref<EndOfStep> probe(eng::instance_create<EndOfStep>(0, 0));
  probe->fn = [&] { before = snapshot(); };
  drv->back();
  ASSERT_TRUE(drv->until([&] { return drv->room() != game::rm_wash; }, 5));
  ASSERT_EQ(drv->room(), game::rm_pause);
  ASSERT_GT(before.x.size(), 100u);
  ASSERT_GT(before.spray.size(), 40u);
  EXPECT_EQ(fx::liquid_count(), 0);  // the pause room has none of them
  drv->frames(60);
  up(10, 10);
  drv->frames(2);
  drv->back();  // continue
  ASSERT_TRUE(drv->until([&] { return drv->room() == game::rm_wash && !eng::room_change_pending(); }, 30));
  const Snapshot after = snapshot();
  probe->fn = nullptr;
  EXPECT_EQ(after.x, before.x);
  EXPECT_EQ(after.y, before.y);
  EXPECT_EQ(after.vx, before.vx);
  EXPECT_EQ(after.vy, before.vy);
  ASSERT_EQ(after.spray.size(), before.spray.size());
  for (size_t i = 0; i < after.spray.size(); ++i) {
    EXPECT_EQ(after.spray[i].x, before.spray[i].x);
    EXPECT_EQ(after.spray[i].y, before.spray[i].y);
    EXPECT_EQ(after.spray[i].age, before.spray[i].age);
  }
  // The pause let go of the gun: it goes on gliding home from where it was.
  EXPECT_EQ(gun()->md, 0);
  EXPECT_EQ(after.gun_x, before.gun_x);
  EXPECT_EQ(after.gun_path, before.gun_path);
  drv->frames(2);
  EXPECT_GT(gun()->path_position(), before.gun_path);
}

// Which tool the child holds when the app goes to the background.
struct AwayCase {
  const char* name;
  bool gantry;
};
class WashAway : public WashHeld, public ::testing::WithParamInterface<AwayCase> {};

TEST_P(WashAway, GoingToTheBackgroundLetsGoOfTheHeldToolOnce) {
  const AwayCase& c = GetParam();
  enter(1, 1);
  ASSERT_TRUE(wait_for([&] { return gun(); }));
  game::wash_tool* tool = gun();
  double fx_ = 0, fy = 0;
  if (c.gantry) {
    foam_by_touch();
    ASSERT_TRUE(wait_for([&] { return front(); }));
    ASSERT_TRUE(drv->until([&] { return gun() == nullptr; }, 300));
    tool = front();
    fx_ = tool->x;
    fy = tool->y;
    down(fx_, fy);
    drv->frames(1);
    fx_ -= 150;
    move(fx_, fy);
    drv->frames(10);
  } else {
    fx_ = tool->x;
    fy = tool->y;
    down(fx_, fy);
    drv->frames(1);
    fx_ -= 120;
    move(fx_, fy);
    drv->frames(10);
  }
  ASSERT_EQ(tool->md, 1);
  ASSERT_EQ(tool->mt_devId_p, 0);
  EXPECT_EQ(controller()->alarm[game::obj_wash_controll::kHintAlarm], -1);  // the press cancelled it

  eng::platform::set_app_paused_by_os(true);
  drv->frames(1);
  eng::platform::set_app_paused_by_os(false);
  const uint64_t away = eng::frame_number() - 1;
  EXPECT_EQ(tool->md, 0);
  EXPECT_EQ(tool->mt_devId_p, -1);
  EXPECT_EQ(tool->released_on(), away);
  if (c.gantry) {
    EXPECT_EQ(front()->unpressed, 1);
    EXPECT_EQ(eng::skel::animation(*front()), game::kBrushIdle);
  } else {
    EXPECT_TRUE(gun()->gliding());  // home
    EXPECT_EQ(gun()->soap_s, 0u);
  }
  // The alarm runs again for the full 8 seconds.
  EXPECT_EQ(controller()->alarm[game::obj_wash_controll::kHintAlarm], game::round_controller::hint_frames() - 1);
  // The finger still down holds nothing: moving it moves no tool.
  const double x0 = tool->x;
  move(fx_ - 200, fy);
  drv->frames(c.gantry ? 10 : 1);
  if (c.gantry) EXPECT_EQ(tool->x, x0);
  up(fx_ - 200, fy);
  drv->frames(1);
}

const AwayCase kAway[] = {{"FoamGun", false}, {"BrushGantry", true}};
INSTANTIATE_TEST_SUITE_P(Wash, WashAway, ::testing::ValuesIn(kAway),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
