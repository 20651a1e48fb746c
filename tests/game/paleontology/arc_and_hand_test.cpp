// The arc flight of a find, as a table, and the tap hint hand's frame
// schedule, both in the running game.
#include <cmath>

#include "paleo_fixture.h"
#include "paleontology/action_tap_help.h"
#include "paleontology/common.h"

namespace {

using namespace paleo_test;

struct ArcCase {
  double sx, sy, tx, ty, coef;
};
// The five stones to the paleontologist, the four tap-to-dig finds to their
// slots, and a target to the right of its start.
const ArcCase kArcs[] = {
    {280, 220, 90, 454, 1.19},  {424, 486, 90, 454, 1.334}, {850, 270, 90, 454, 1.5},
    {734, 488, 90, 454, 1.5},   {550, 190, 90, 454, 1.46},  {160, 500, 156, 295, 1.5},
    {380, 390, 206, 295, 1.174}, {620, 390, 256, 295, 1.364}, {846, 512, 306, 295, 1.5},
    {100, 300, 700, 300, 1.5},
};

// Frames a mover needs on the path by the rule: speed v times the factor at
// the distance covered so far, the factor changing linearly between points.
int expected_frames(const eng::Path& p, double v) {
  std::vector<double> at = {0};
  for (size_t k = 1; k < p.points.size(); ++k)
    at.push_back(at.back() + std::hypot(p.points[k].x - p.points[k - 1].x, p.points[k].y - p.points[k - 1].y));
  const double len = at.back();
  auto factor = [&](double s) {
    for (size_t k = 1; k < at.size(); ++k)
      if (s <= at[k]) {
        const double f = at[k] > at[k - 1] ? (s - at[k - 1]) / (at[k] - at[k - 1]) : 1;
        return (p.points[k - 1].speed + (p.points[k].speed - p.points[k - 1].speed) * f) / 100;
      }
    return p.points.back().speed / 100;
  };
  int frames = 0;
  for (double s = 0; s < len - 1e-9 * len; ++frames) s += v * factor(s);
  return frames;
}

class Probe : public eng::Instance {
 public:
  void on_draw() override {}
  void on_path_end() override {
    arrived = eng::frame_number();
    ax = x, ay = y;
  }
  uint64_t arrived = 0;
  double ax = 0, ay = 0;
};

class Arc : public PaleoTest {};

TEST_F(Arc, PointsSpeedsAndArrival) {
  const double kFactors[] = {80, 80, 44, 44, 70, 90, 100};
  const double kLift[] = {0, 40, 80, 100, 80, 40, 0};
  for (const ArcCase& c : kArcs) {
    SCOPED_TRACE(std::to_string(c.sx) + "," + std::to_string(c.sy));
    const game::ArcFlight a = game::arc_flight(c.sx, c.sy, c.tx, c.ty);
    EXPECT_NEAR(a.coef, c.coef, 1e-9);
    EXPECT_NEAR(a.speed, 24 * c.coef, 1e-9);
    ASSERT_EQ(a.path.points.size(), 7u);
    for (int k = 0; k < 7; ++k) {
      const double f = k / 6.0;
      EXPECT_NEAR(a.path.points[k].x, c.sx - f * (c.sx - c.tx), 1e-9) << k;
      EXPECT_NEAR(a.path.points[k].y, c.sy - f * (c.sy - c.ty) - kLift[k] * c.coef, 1e-9) << k;
      EXPECT_EQ(a.path.points[k].speed, kFactors[k]) << k;
    }
    EXPECT_EQ(a.path.points[6].x, c.tx);
    EXPECT_EQ(a.path.points[6].y, c.ty);

    auto* p = eng::instance_create<Probe>(c.sx, c.sy);
    eng::Ref<Probe> ref(p);
    const uint64_t start = eng::frame_number();
    game::start_arc_flight(*p, c.tx, c.ty);
    ASSERT_TRUE(drv->until([&] { return ref->arrived != 0; }, 600));
    EXPECT_EQ(ref->ax, c.tx);
    EXPECT_EQ(ref->ay, c.ty);
    // Counted in frames run, the frame of arrival included.
    EXPECT_EQ(static_cast<int>(ref->arrived - start) + 1, expected_frames(a.path, a.speed));
    ref->destroy();
  }
  // The worked example: from stone 1, points and speeds in pixels a frame.
  const game::ArcFlight a = game::arc_flight(280, 220, 90, 454);
  const double ys[] = {220, 211.4, 202.8, 218, 280.8, 367.4, 454};
  const double vs[] = {22.848, 22.848, 12.566, 12.566, 19.992, 25.704, 28.56};
  for (int k = 0; k < 7; ++k) {
    EXPECT_NEAR(a.path.points[k].y, ys[k], 0.01);
    EXPECT_NEAR(a.speed * a.path.points[k].speed / 100, vs[k], 0.001);
  }
}

// A target that counts the demo's performed taps.
class Target : public eng::Instance {
 public:
  void on_draw() override {}
};
class Owner : public eng::Instance, public game::TapDemoOwner {
 public:
  void on_draw() override {}
  void demo_tap(eng::Instance* target) override {
    ++taps;
    last = target;
    frame = eng::frame_number();
  }
  int taps = 0;
  eng::Instance* last = nullptr;
  uint64_t frame = 0;
};

class Hand : public PaleoTest {};

// Makes one hand in its first step, as the controllers do within a frame.
class Maker : public eng::Instance {
 public:
  void on_draw() override {}
  void on_step() override {
    if (hand || !target) return;
    made = eng::frame_number();
    hand = eng::Ref<game::action_tap_help>(game::make_tap_help(400, 300, target, mode));
  }
  eng::Instance* target = nullptr;
  int mode = 0;
  uint64_t made = 0;
  eng::Ref<game::action_tap_help> hand;
};

TEST_F(Hand, FrameScheduleAndTheDemoTap) {
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    auto* owner = eng::instance_create<Owner>(0, 0);
    auto* target = eng::instance_create<Target>(400, 300);
    auto* maker = eng::instance_create<Maker>(0, 0);
    maker->target = target;
    maker->mode = mode;
    eng::Ref<Maker> mk(maker);
    drv->frames(1);
    ASSERT_TRUE(mk->hand.alive());
    EXPECT_EQ(mk->hand->depth, -400);
    // Values after the drawing of frame f (frame 0: the frame of creation).
    std::vector<double> scales = {mk->hand->image_xscale}, alphas = {mk->hand->image_alpha};
    int pressed_at = -1;
    while (mk->hand.alive()) {
      drv->frames(1);
      if (!mk->hand.alive()) break;
      scales.push_back(mk->hand->image_xscale);
      alphas.push_back(mk->hand->image_alpha);
      if (pressed_at < 0 && mk->hand->busy) pressed_at = static_cast<int>(scales.size()) - 1;
      ASSERT_LT(scales.size(), 100u);
    }
    EXPECT_EQ(static_cast<int>(eng::frame_number() - 1 - mk->made), 42);  // removed on frame 42
    ASSERT_EQ(scales.size(), 42u);  // shown on frames 0 to 42
    for (int f = 0; f <= 29; ++f) EXPECT_NEAR(scales[f], 1.0, 1e-9) << f;
    EXPECT_NEAR(scales[30], 0.95, 1e-9);
    EXPECT_NEAR(scales[31], 0.9, 1e-9);
    EXPECT_EQ(pressed_at, 31);
    EXPECT_NEAR(scales[33], 0.8, 1e-9);
    EXPECT_NEAR(scales[34], 0.8, 1e-9);  // unchanged
    EXPECT_NEAR(scales[35], 0.825, 1e-9);
    EXPECT_NEAR(scales[41], 0.975, 1e-9);
    EXPECT_LT(alphas[18], 1.0);
    EXPECT_NEAR(alphas[19], 1.0, 1e-9);  // drawn opaque from frame 20 on
    EXPECT_EQ(owner->taps, mode == 1 ? 1 : 0);
    if (mode == 1) {
      EXPECT_EQ(owner->last, target);
      EXPECT_EQ(static_cast<int>(owner->frame - mk->made), 42);
    }
    owner->destroy();
    target->destroy();
    mk->destroy();
  }
}

TEST_F(Hand, ADemoWhoseTargetHasGoneStillEndsTheDemoWithoutATarget) {
  auto* owner = eng::instance_create<Owner>(0, 0);
  eng::Ref<Owner> o(owner);
  auto* target = eng::instance_create<Target>(400, 300);
  game::make_tap_help(400, 300, target, 1);
  target->destroy();
  drv->frames(50);
  EXPECT_EQ(o->taps, 1);
  EXPECT_EQ(o->last, nullptr);
}

}  // namespace
